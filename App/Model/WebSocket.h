#pragma once
// Recorded WebSocket traffic: channels (one upgraded connection each) holding numbered messages, and the
// rows of the WebSocket history, one message with its channel's context.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "App/Model/Flag.h"
#include "App/Model/HTTP.h"
#include "App/Model/RowColumn.h"
#include "App/Model/UUIDMap.h"
#include "Platform/Colors/SystemColor.h"
#include "Platform/Foundation/Coding.h"

namespace tarn {

// Which way a message went. Stored as a payload-less tagged union: {"incoming": {}} or {"outgoing": {}}.
enum class Direction { incoming, outgoing };

inline constexpr std::array allDirections{Direction::incoming, Direction::outgoing};

// "Incoming" or "Outgoing".
std::string_view title(Direction direction);

}  // namespace tarn

template <> struct foundation::EnumCases<tarn::Direction> {
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{tarn::Direction::incoming, std::string_view("incoming")},
        std::pair{tarn::Direction::outgoing, std::string_view("outgoing")},
    };
};

namespace tarn::WebSocket {

// One complete message; `data` is its payload without frame headers, `contentLength` its byte count.
struct Message {
    Direction direction = Direction::incoming;
    foundation::Data data;
    std::int64_t contentLength = 0;
    foundation::Date date;

    void encode(foundation::KeyedEncoder& e) const;
    static Message decode(const foundation::KeyedDecoder& d);
};

// One numbered message of a channel; equal and hashed by `uuid` alone.
struct Entry {
    foundation::UUID uuid;
    std::int64_t number = 0;
    Message message;
    std::optional<Flag> flag;
    std::optional<std::string> notes;

    void encode(foundation::KeyedEncoder& e) const;
    static Entry decode(const foundation::KeyedDecoder& d);
    friend bool operator==(const Entry& a, const Entry& b) { return a.uuid == b.uuid; }
};

// The engine's metrics of one connection, key for key; `closeDate` is absent while it is open.
struct Metrics {
    std::optional<std::string> localAddress{};
    std::optional<std::int64_t> localPort{};
    std::optional<std::string> remoteAddress{};
    std::optional<std::int64_t> remotePort{};
    foundation::Date openDate{};
    std::optional<foundation::Date> closeDate{};

    void encode(foundation::KeyedEncoder& e) const;
    static Metrics decode(const foundation::KeyedDecoder& d);
};

// One upgraded connection with its messages, each filed under its own uuid.
struct ChannelEntry;

struct Channel {
    foundation::UUID uuid;
    std::int64_t number = 0;
    HTTP::Target target;
    std::string uri;
    Metrics metrics;
    UUIDMap<Entry> entries;

    void encode(foundation::KeyedEncoder& e) const;
    static Channel decode(const foundation::KeyedDecoder& d);

    // The row of one of this channel's messages; none when the channel does not hold it.
    std::optional<ChannelEntry> channelEntry(const foundation::UUID& entryUUID) const;
};

// A row of the WebSocket history: one entry with its channel's target, URI and metrics. Equal and hashed
// by the entry's uuid, so a row keeps its identity when its flag, notes or metrics change.
struct ChannelEntry {
    HTTP::Target target;
    std::string uri;
    Metrics metrics;
    Entry entry;

    void encode(foundation::KeyedEncoder& e) const;
    static ChannelEntry decode(const foundation::KeyedDecoder& d);
    friend bool operator==(const ChannelEntry& a, const ChannelEntry& b) { return a.entry.uuid == b.entry.uuid; }

    // The row's identity in the column table.
    const foundation::UUID& rowIdentity() const { return entry.uuid; }
    // Whether this row's message was recorded strictly nearer to `date` than the other row's.
    bool isCloser(foundation::Date date, const ChannelEntry& other) const;
    // The cell text of a column, or none for a column this row does not show.
    std::optional<std::string> text(RowColumn column) const;
    // The cell's text colour, or none for the table's default.
    std::optional<colors::SystemColor> color(RowColumn column) const;
    // The same for the table's own column kinds (see RowColumn.h).
    template <class Kind> std::optional<std::string> text(Kind kind) const {
        const auto column = rowColumn(kind);
        return column ? text(*column) : std::nullopt;
    }
    template <class Kind> std::optional<colors::SystemColor> color(Kind kind) const {
        const auto column = rowColumn(kind);
        return column ? color(*column) : std::nullopt;
    }
};

// One row per message of every channel, with its channel's target, URI and metrics; in no promised order.
std::vector<ChannelEntry> channelEntries(const UUIDMap<Channel>& channels);
// The number of messages of each channel, one count per channel.
std::vector<std::int64_t> entryCounts(const UUIDMap<Channel>& channels);
// The row of a message, from the first channel (in the map's order) that holds it; none when none does.
std::optional<ChannelEntry> channelEntry(const UUIDMap<Channel>& channels, const foundation::UUID& entryUUID);

}  // namespace tarn::WebSocket

template <> struct std::hash<tarn::WebSocket::Entry> {
    std::size_t operator()(const tarn::WebSocket::Entry& e) const noexcept { return std::hash<foundation::UUID>{}(e.uuid); }
};
template <> struct std::hash<tarn::WebSocket::ChannelEntry> {
    std::size_t operator()(const tarn::WebSocket::ChannelEntry& e) const noexcept {
        return std::hash<foundation::UUID>{}(e.entry.uuid);
    }
};
