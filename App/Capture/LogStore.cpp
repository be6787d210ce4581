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
        if (!uuids_.insert(item.uuid).second) continue;
        items_.push_back(item);
        if (isShown(item.level)) filtered_.push_back(item);
    }
    // `filtered_` is a subsequence of `items_`: an item dropped from the front of one leaves the other's front.
    while (items_.size() > capacity) {
        if (!filtered_.empty() && filtered_.front().uuid == items_.front().uuid) filtered_.pop_front();
        uuids_.erase(items_.front().uuid);
        items_.pop_front();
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
