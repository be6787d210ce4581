#pragma once
// The proxy's log items since the document opened, and those whose level is switched on. Not stored in the
// document. Used inside an Actor; its owner announces "updatedLog" on the main queue after each change.
// A long capture keeps only the newest `capacity` items: appending past it drops the oldest.

#include <cstddef>
#include <deque>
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
    bool error_;
    bool info_;
    bool debug_;
};

}  // namespace tarn
