#include "App/Capture/ChannelEntryStore.h"

#include <cmath>

#include "App/Rules/ChannelEntryFiltering.h"

namespace tarn {

namespace {

WebSocket::ChannelEntry row(const WebSocket::Channel& channel, const WebSocket::Entry& entry) {
    return {channel.target, channel.uri, channel.metrics, entry};
}

}  // namespace

ChannelEntryStore::ChannelEntryStore(UUIDMap<WebSocket::Channel> channels, Filter filter,
                                     std::vector<Column::SortOrder> sortOrders)
    : channels_(std::move(channels)), sortOrders_(std::move(sortOrders)), filter_(std::move(filter)) {
    for (const auto& [uuid, channel] : channels_) {
        channelCounter_ = std::max(channelCounter_, channel.number);
        for (const auto& [entryUUID, entry] : channel.entries) entryCounter_ = std::max(entryCounter_, entry.number);
    }
    refilter();
}

std::vector<WebSocket::ChannelEntry> ChannelEntryStore::allRows() const {
    std::vector<WebSocket::ChannelEntry> rows;
    for (const auto& [uuid, channel] : channels_)
        for (const auto& [entryUUID, entry] : channel.entries) rows.push_back(row(channel, entry));
    return rows;
}

WebSocket::Channel ChannelEntryStore::addChannel(const foundation::UUID& uuid, const HTTP::Target& target,
                                                 const std::string& uri, const WebSocket::Metrics& metrics) {
    ++channelCounter_;
    WebSocket::Channel channel{uuid, channelCounter_, target, uri, metrics, {}};
    channels_[uuid] = channel;
    return channel;
}

std::optional<WebSocket::Channel> ChannelEntryStore::addMessage(const foundation::UUID& channelUUID, Direction direction,
                                                                const foundation::Data& data, foundation::Date date) {
    auto found = channels_.find(channelUUID);
    if (found == channels_.end()) return std::nullopt;
    ++entryCounter_;
    WebSocket::Entry entry;
    entry.number = entryCounter_;
    entry.message = {direction, data, static_cast<std::int64_t>(data.size()), date};
    found->second.entries[entry.uuid] = entry;
    updateFiltered(row(found->second, entry));
    return found->second;
}

std::optional<WebSocket::Channel> ChannelEntryStore::closeChannel(const foundation::UUID& uuid, foundation::Date date) {
    auto found = channels_.find(uuid);
    if (found == channels_.end()) return std::nullopt;
    found->second.metrics.closeDate = date;
    for (const auto& [entryUUID, entry] : found->second.entries) updateClosedChannel(entryUUID, date);
    return found->second;
}

void ChannelEntryStore::updateClosedChannel(const foundation::UUID& entryUUID, foundation::Date date) {
    if (auto* existing = filteredEntries_.find(entryUUID)) existing->metrics.closeDate = date;
}

void ChannelEntryStore::setNotes(const std::optional<std::string>& notes, const std::vector<foundation::UUID>& uuids) {
    for (auto& [uuid, channel] : channels_)
        for (const auto& entryUUID : uuids) {
            auto found = channel.entries.find(entryUUID);
            if (found != channel.entries.end()) found->second.notes = notes;
        }
    refilter();
}

void ChannelEntryStore::setFlag(std::optional<Flag> flag, const std::vector<foundation::UUID>& uuids) {
    std::size_t alreadyFlagged = 0;
    for (const auto& entryUUID : uuids) {
        for (const auto& [uuid, channel] : channels_) {
            auto found = channel.entries.find(entryUUID);
            if (found == channel.entries.end()) continue;
            if (found->second.flag == flag) ++alreadyFlagged;
            break;
        }
    }
    const std::optional<Flag> newFlag = alreadyFlagged == uuids.size() ? std::nullopt : flag;
    for (auto& [uuid, channel] : channels_)
        for (const auto& entryUUID : uuids) {
            auto found = channel.entries.find(entryUUID);
            if (found != channel.entries.end()) found->second.flag = newFlag;
        }
    refilter();
}

void ChannelEntryStore::removeEntries(const std::vector<foundation::UUID>& uuids) {
    for (auto& [uuid, channel] : channels_)
        for (const auto& entryUUID : uuids) channel.entries.erase(entryUUID);
    for (const auto& entryUUID : uuids) filteredEntries_.remove(entryUUID);
}

void ChannelEntryStore::clear() {
    std::erase_if(channels_, [](const auto& pair) { return pair.second.metrics.closeDate.has_value(); });
    for (auto& [uuid, channel] : channels_) channel.entries.clear();
    filteredEntries_.clear();
}

void ChannelEntryStore::setFilter(Filter filter) {
    filter_ = std::move(filter);
    refilter();
}

void ChannelEntryStore::setSortOrders(std::vector<Column::SortOrder> sortOrders) {
    sortOrders_ = std::move(sortOrders);
    needsSort_ = true;
}

void ChannelEntryStore::refilter() {
    std::vector<OrderedMap<foundation::UUID, WebSocket::ChannelEntry>::Pair> pairs;
    for (auto& passing : WebSocket::filtered(allRows(), filter_)) pairs.emplace_back(passing.entry.uuid, std::move(passing));
    filteredEntries_.assign(std::move(pairs));
    needsSort_ = true;
}

void ChannelEntryStore::updateFiltered(const WebSocket::ChannelEntry& candidate) {
    if (WebSocket::passes(candidate, filter_)) {
        filteredEntries_.set(candidate.entry.uuid, candidate);
        needsSort_ = true;
    } else {
        filteredEntries_.remove(candidate.entry.uuid);
    }
}

void ChannelEntryStore::sortIfNeeded() {
    if (!needsSort_) return;
    filteredEntries_.stableSort([this](const WebSocket::ChannelEntry& a, const WebSocket::ChannelEntry& b) {
        for (const auto& sortOrder : sortOrders_)
            if (const auto decided = WebSocket::areInIncreasingOrder(a, b, sortOrder)) return *decided;
        return false;
    });
    needsSort_ = false;
}

std::vector<WebSocket::ChannelEntry> ChannelEntryStore::sortedEntries() {
    sortIfNeeded();
    std::vector<WebSocket::ChannelEntry> rows;
    for (const auto& [uuid, r] : filteredEntries_.pairs()) rows.push_back(r);
    return rows;
}

std::optional<WebSocket::ChannelEntry> ChannelEntryStore::entry(std::size_t position) {
    sortIfNeeded();
    if (position >= filteredEntries_.size()) return std::nullopt;
    return filteredEntries_.pairs()[position].second;
}

std::optional<std::size_t> ChannelEntryStore::index(const foundation::UUID& uuid) {
    sortIfNeeded();
    return filteredEntries_.position(uuid);
}

std::optional<WebSocket::ChannelEntry> ChannelEntryStore::nearestEntry(foundation::Date date) const {
    const WebSocket::Channel* nearestChannel = nullptr;
    const WebSocket::Entry* nearest = nullptr;
    double distance = 0;
    for (const auto& [uuid, channel] : channels_)
        for (const auto& [entryUUID, entry] : channel.entries) {
            const double candidate = std::abs(entry.message.date.timeIntervalSince(date));
            if (nearest && !(candidate < distance)) continue;
            nearestChannel = &channel;
            nearest = &entry;
            distance = candidate;
        }
    if (!nearest) return std::nullopt;
    return row(*nearestChannel, *nearest);
}

std::set<std::string> ChannelEntryStore::hosts() const {
    std::set<std::string> hosts;
    for (const auto& [uuid, channel] : channels_)
        if (!channel.entries.empty()) hosts.insert(channel.target.host);
    return hosts;
}

}  // namespace tarn
