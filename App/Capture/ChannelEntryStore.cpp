#include "App/Capture/ChannelEntryStore.h"

#include <algorithm>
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
    if (!recordMessage(channelUUID, direction, data, date)) return std::nullopt;
    return channel(channelUUID);
}

std::optional<WebSocket::Entry> ChannelEntryStore::recordMessage(const foundation::UUID& channelUUID, Direction direction,
                                                                 const foundation::Data& data, foundation::Date date) {
    auto found = channels_.find(channelUUID);
    if (found == channels_.end()) return std::nullopt;
    ++entryCounter_;
    WebSocket::Entry entry;
    entry.number = entryCounter_;
    entry.message = {direction, data, static_cast<std::int64_t>(data.size()), date};
    found->second.entries[entry.uuid] = entry;
    updateFiltered(row(found->second, entry));
    return entry;
}

std::optional<WebSocket::Channel> ChannelEntryStore::channel(const foundation::UUID& uuid) const {
    auto found = channels_.find(uuid);
    if (found == channels_.end()) return std::nullopt;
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
    if (auto* existing = filteredEntries_.find(entryUUID)) {
        auto closed = **existing;
        closed.metrics.closeDate = date;
        existing->entry = std::make_shared<const WebSocket::ChannelEntry>(std::move(closed));
    }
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
    for (const auto& entryUUID : uuids) {
        const auto position = filteredEntries_.position(entryUUID);
        filteredEntries_.remove(entryUUID);
        rowRemoved(position);
    }
}

void ChannelEntryStore::rowRemoved(std::optional<std::size_t> position) {
    if (position && *position < sortedCount_) --sortedCount_;
}

void ChannelEntryStore::clear() {
    std::erase_if(channels_, [](const auto& pair) { return pair.second.metrics.closeDate.has_value(); });
    for (auto& [uuid, channel] : channels_) channel.entries.clear();
    filteredEntries_.clear();
    sortedCount_ = 0;
}

void ChannelEntryStore::setFilter(Filter filter) {
    filter_ = std::move(filter);
    refilter();
}

void ChannelEntryStore::setSortOrders(std::vector<Column::SortOrder> sortOrders) {
    sortOrders_ = std::move(sortOrders);
    needsSort_ = true;
    sortedCount_ = 0;
}

void ChannelEntryStore::refilter() {
    std::vector<OrderedMap<foundation::UUID, Row>::Pair> pairs;
    for (auto& passing : WebSocket::filtered(allRows(), filter_)) {
        const foundation::UUID uuid = passing.entry.uuid;
        pairs.emplace_back(uuid, Row{std::make_shared<const WebSocket::ChannelEntry>(std::move(passing))});
    }
    filteredEntries_.assign(std::move(pairs));
    needsSort_ = true;
    sortedCount_ = 0;
}

void ChannelEntryStore::updateFiltered(const WebSocket::ChannelEntry& candidate) {
    const auto position = filteredEntries_.position(candidate.entry.uuid);
    if (WebSocket::passes(candidate, filter_)) {
        // A row replaced in place may have to move: sort everything again.
        if (position && *position < sortedCount_) sortedCount_ = 0;
        filteredEntries_.set(candidate.entry.uuid, Row{std::make_shared<const WebSocket::ChannelEntry>(candidate)});
        needsSort_ = true;
    } else {
        filteredEntries_.remove(candidate.entry.uuid);
        rowRemoved(position);
    }
}

bool ChannelEntryStore::less(const WebSocket::ChannelEntry& a, const WebSocket::ChannelEntry& b) const {
    for (const auto& sortOrder : sortOrders_)
        if (const auto decided = WebSocket::areInIncreasingOrder(a, b, sortOrder)) return *decided;
    // Rows rebuilt from the channels come in no order of their own: ties go by recording order, so rows do not
    // move when a change elsewhere rebuilds them.
    return a.entry.number < b.entry.number;
}

// A stable sort of the unsorted tail merged into the sorted head, which comes first on ties: the same order as a
// stable sort of all rows.
void ChannelEntryStore::sortIfNeeded() {
    if (!needsSort_) return;
    needsSort_ = false;
    if (sortedCount_ >= filteredEntries_.size()) return;
    using Pair = OrderedMap<foundation::UUID, Row>::Pair;
    std::vector<Pair> pairs = filteredEntries_.pairs();
    const auto byRow = [this](const Pair& a, const Pair& b) { return less(*a.second, *b.second); };
    const auto tail = pairs.begin() + static_cast<std::ptrdiff_t>(std::min(sortedCount_, pairs.size()));
    std::stable_sort(tail, pairs.end(), byRow);
    if (tail != pairs.begin() && tail != pairs.end() && byRow(*tail, *std::prev(tail)))
        std::inplace_merge(pairs.begin(), tail, pairs.end(), byRow);
    filteredEntries_.assign(std::move(pairs));
    sortedCount_ = filteredEntries_.size();
}

auto ChannelEntryStore::sortedRows() -> std::vector<Row> {
    sortIfNeeded();
    std::vector<Row> rows;
    rows.reserve(filteredEntries_.size());
    for (const auto& [uuid, r] : filteredEntries_.pairs()) rows.push_back(r);
    return rows;
}

std::vector<WebSocket::ChannelEntry> ChannelEntryStore::sortedEntries() {
    std::vector<WebSocket::ChannelEntry> entries;
    for (const Row& row : sortedRows()) entries.push_back(*row);
    return entries;
}

std::optional<WebSocket::ChannelEntry> ChannelEntryStore::entry(std::size_t position) {
    sortIfNeeded();
    if (position >= filteredEntries_.size()) return std::nullopt;
    return *filteredEntries_.pairs()[position].second;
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
