#include "App/Model/WebSocket.h"

#include <cmath>

#include "App/Model/Text.h"

namespace tarn {

std::string_view title(Direction direction) {
    switch (direction) {
        case Direction::incoming: return "Incoming";
        case Direction::outgoing: return "Outgoing";
    }
    return {};
}

}  // namespace tarn

namespace tarn::WebSocket {

using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

void Message::encode(KeyedEncoder& e) const {
    e.encode("direction", direction);
    e.encode("data", data);
    e.encode("contentLength", contentLength);
    e.encode("date", date);
}

Message Message::decode(const KeyedDecoder& d) {
    return {d.decode<Direction>("direction"), d.decode<foundation::Data>("data"),
            d.decode<std::int64_t>("contentLength"), d.decode<foundation::Date>("date")};
}

void Entry::encode(KeyedEncoder& e) const {
    e.encode("uuid", uuid);
    e.encode("number", number);
    e.encode("message", message);
    e.encodeIfPresent("flag", flag);
    e.encodeIfPresent("notes", notes);
}

Entry Entry::decode(const KeyedDecoder& d) {
    return {d.decode<foundation::UUID>("uuid"), d.decode<std::int64_t>("number"), d.decode<Message>("message"),
            d.decodeIfPresent<Flag>("flag"), d.decodeIfPresent<std::string>("notes")};
}

void Metrics::encode(KeyedEncoder& e) const {
    e.encodeIfPresent("localAddress", localAddress);
    e.encodeIfPresent("localPort", localPort);
    e.encodeIfPresent("remoteAddress", remoteAddress);
    e.encodeIfPresent("remotePort", remotePort);
    e.encode("openDate", openDate);
    e.encodeIfPresent("closeDate", closeDate);
}

Metrics Metrics::decode(const KeyedDecoder& d) {
    return {d.decodeIfPresent<std::string>("localAddress"), d.decodeIfPresent<std::int64_t>("localPort"),
            d.decodeIfPresent<std::string>("remoteAddress"), d.decodeIfPresent<std::int64_t>("remotePort"),
            d.decode<foundation::Date>("openDate"),         d.decodeIfPresent<foundation::Date>("closeDate")};
}

void Channel::encode(KeyedEncoder& e) const {
    e.encode("uuid", uuid);
    e.encode("number", number);
    e.encode("target", target);
    e.encode("uri", uri);
    e.encode("metrics", metrics);
    e.encode("entries", entries);
}

Channel Channel::decode(const KeyedDecoder& d) {
    return {d.decode<foundation::UUID>("uuid"), d.decode<std::int64_t>("number"), d.decode<HTTP::Target>("target"),
            d.decode<std::string>("uri"),       d.decode<Metrics>("metrics"),    d.decode<UUIDMap<Entry>>("entries")};
}

std::optional<ChannelEntry> Channel::channelEntry(const foundation::UUID& entryUUID) const {
    const auto found = entries.find(entryUUID);
    if (found == entries.end()) return std::nullopt;
    return ChannelEntry{target, uri, metrics, found->second};
}

void ChannelEntry::encode(KeyedEncoder& e) const {
    e.encode("target", target);
    e.encode("uri", uri);
    e.encode("metrics", metrics);
    e.encode("entry", entry);
}

ChannelEntry ChannelEntry::decode(const KeyedDecoder& d) {
    return {d.decode<HTTP::Target>("target"), d.decode<std::string>("uri"), d.decode<Metrics>("metrics"),
            d.decode<Entry>("entry")};
}

bool ChannelEntry::isCloser(foundation::Date date, const ChannelEntry& other) const {
    return std::abs(entry.message.date.timeIntervalSince(date)) < std::abs(other.entry.message.date.timeIntervalSince(date));
}

std::optional<std::string> ChannelEntry::text(RowColumn column) const {
    switch (column) {
        case RowColumn::id: return "#" + std::to_string(entry.number);
        case RowColumn::flag:
            if (entry.flag) return std::string(flagMark);
            return std::nullopt;
        case RowColumn::host: return target.host;
        case RowColumn::url: return uri;
        case RowColumn::contentLength: return std::to_string(entry.message.contentLength);
        case RowColumn::requestStartDate: return historyDateFormatter().string(entry.message.date);
        case RowColumn::remoteAddress: return metrics.remoteAddress;
        case RowColumn::remotePort: return std::to_string(target.port);
        case RowColumn::isTLS: return target.isSSL ? std::string(checkMark) : std::string();
        case RowColumn::notes:
            if (entry.notes) return joiningLines(*entry.notes);
            return std::nullopt;
        case RowColumn::direction: return std::string(title(entry.message.direction));
        case RowColumn::message: return decodeUTF8Lossy(entry.message.data);
        case RowColumn::httpMethod:
        case RowColumn::statusCode:
        case RowColumn::family:
        case RowColumn::hasParameters:
        case RowColumn::responseInterval:
        case RowColumn::httpVersion: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<colors::SystemColor> ChannelEntry::color(RowColumn column) const {
    switch (column) {
        case RowColumn::flag:
            if (entry.flag) return tarn::color(*entry.flag);
            return std::nullopt;
        case RowColumn::direction:
            return entry.message.direction == Direction::outgoing ? colors::systemCyan : colors::systemOrange;
        default: return std::nullopt;
    }
}

std::vector<ChannelEntry> channelEntries(const UUIDMap<Channel>& channels) {
    std::vector<ChannelEntry> rows;
    for (const auto& [uuid, channel] : channels)
        for (const auto& [entryUUID, entry] : channel.entries)
            rows.push_back({channel.target, channel.uri, channel.metrics, entry});
    return rows;
}

std::vector<std::int64_t> entryCounts(const UUIDMap<Channel>& channels) {
    std::vector<std::int64_t> counts;
    counts.reserve(channels.size());
    for (const auto& [uuid, channel] : channels) counts.push_back(static_cast<std::int64_t>(channel.entries.size()));
    return counts;
}

std::optional<ChannelEntry> channelEntry(const UUIDMap<Channel>& channels, const foundation::UUID& entryUUID) {
    for (const auto& [uuid, channel] : channels)
        if (auto found = channel.channelEntry(entryUUID)) return found;
    return std::nullopt;
}

}  // namespace tarn::WebSocket
