#include "App/Capture/LogStore.h"

namespace tarn {

bool LogStore::isShown(LogLevel level) const {
    switch (level) {
    case LogLevel::error: return error_;
    case LogLevel::info: return info_;
    case LogLevel::debug: return debug_;
    }
    return false;
}

void LogStore::append(const std::vector<LogItem>& items) {
    for (const auto& item : items) {
        // An item the tunnel reports again is the same item: lists keyed by UUID must not see it twice.
        if (!uuids_.insert(item.uuid).second) continue;
        items_.push_back(item);
        if (isShown(item.level)) filtered_.push_back(item);
    }
}

void LogStore::setFilter(bool error, bool info, bool debug) {
    error_ = error;
    info_ = info;
    debug_ = debug;
    filtered_.clear();
    for (const auto& item : items_)
        if (isShown(item.level)) filtered_.push_back(item);
}

void LogStore::clear() {
    items_.clear();
    filtered_.clear();
    uuids_.clear();
}

}  // namespace tarn
