#pragma once
// What the app says to a person using a screen reader about changes away from where they are reading: the
// proxy's state, exchanges taken in or deleted, the filter's count, a response or an error, a result. Said
// through the platform's announcement, politely, after what is being read.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tarn {

void announce(const std::string& text);

// "1 exchange", "12 exchanges".
std::string countText(std::size_t count, std::string_view one, std::string_view many);

// Counts said at most once per interval, so that a busy capture does not talk over everything else: the first
// is said at once, the ones added within the interval after it are summed up and said as it ends.
class ThrottledCount {
public:
    ThrottledCount(std::function<std::string(std::size_t)> text, double interval);
    void add(std::size_t count);

private:
    struct State;
    static void sayPendingLater(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state_;
};

}  // namespace tarn
