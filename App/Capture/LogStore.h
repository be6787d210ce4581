#pragma once
// The proxy's log items since the document opened, and those whose level is switched on. Not stored in the
// document. Used inside an Actor; its owner announces "updatedLog" on the main queue after each change.
// A long capture keeps only the newest `capacity` items: appending past it drops the oldest. An item the tunnel
// reports again (the same UUID) is kept once.

#include <cstddef>
#include <deque>
#include <unordered_set>
#include <vector>

#include "App/Model/LogItem.h"

namespace tarn {

class LogStore {
public:
    static constexpr std::size_t capacity = 10000;

    LogStore(bool error, bool info, bool debug) : error_(error), info_(info), debug_(debug) {}

    void append(const std::vector<LogItem>& items);
    void setFilter(bool error, bool info, bool debug);
    void clear();

    const std::deque<LogItem>& items() const { return items_; }
    const std::deque<LogItem>& filtered() const { return filtered_; }

private:
    bool isShown(LogLevel level) const;

    std::deque<LogItem> items_;
    std::deque<LogItem> filtered_;
    // The UUIDs of `items_`: lists keyed by UUID (the console's) must not see one twice.
    std::unordered_set<foundation::UUID> uuids_;
    bool error_;
    bool info_;
    bool debug_;
};

}  // namespace tarn
