#pragma once
// The proxy's log items since the document opened, and those whose level is switched on. Not stored in the
// document. Used inside an Actor; its owner announces "updatedLog" on the main queue after each change.

#include <set>
#include <vector>

#include "App/Model/LogItem.h"

namespace tarn {

class LogStore {
public:
    LogStore(bool error, bool info, bool debug) : error_(error), info_(info), debug_(debug) {}

    void append(const std::vector<LogItem>& items);
    void setFilter(bool error, bool info, bool debug);
    void clear();

    const std::vector<LogItem>& items() const { return items_; }
    const std::vector<LogItem>& filtered() const { return filtered_; }

private:
    bool isShown(LogLevel level) const;

    std::vector<LogItem> items_;
    std::set<foundation::UUID> uuids_;
    std::vector<LogItem> filtered_;
    bool error_;
    bool info_;
    bool debug_;
};

}  // namespace tarn
