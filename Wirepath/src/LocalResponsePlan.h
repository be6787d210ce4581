#pragma once
// The request editor's decision, per request it passes on, whether the local responder answers it, and
// with what. One decision per exchange, taken once on the client side and read back on the upstream side
// in the same order, so an options update between the two cannot set them apart.
// Both handlers of a connection share one plan; they run on the connection's one event loop.

#include <deque>
#include <optional>

#include "wirepath/Rewrite.h"

namespace wirepath {

class LocalResponsePlan {
public:
    // The next request goes to the origin (nothing) or is answered with `response`.
    void plan(std::optional<Rewrite::Request::Response> response) { decisions_.push_back(std::move(response)); }
    // The decision for the request head now going out; a head nobody planned for goes to the origin.
    std::optional<Rewrite::Request::Response> next() {
        if (decisions_.empty()) return std::nullopt;
        auto decision = std::move(decisions_.front());
        decisions_.pop_front();
        return decision;
    }

private:
    std::deque<std::optional<Rewrite::Request::Response>> decisions_;
};

}  // namespace wirepath
