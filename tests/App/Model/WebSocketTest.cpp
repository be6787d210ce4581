#include "App/Model/WebSocket.h"

#include <gtest/gtest.h>

#include "RulesStandIns.h"

namespace tarn::WebSocket {
namespace {

using foundation::Object;
using foundation::Value;
using Kind = test::Column::Kind;

ChannelEntry row(Direction direction, foundation::Data data) {
    ChannelEntry r;
    r.target = {"socket.example", 8443, true};
    r.uri = "/live";
    r.metrics.remoteAddress = "10.1.2.3";
    r.metrics.remotePort = 443;
    r.entry.number = 12;
    r.entry.message = {direction, data, static_cast<std::int64_t>(data.size()),
                       foundation::Date::fromUnix(1709296215)};
    return r;
}

TEST(WebSocketTest, RowTextsAndColours) {
    ChannelEntry out = row(Direction::outgoing, {'h', 'i', 0xFF});
    out.entry.flag = Flag::blue;
    out.entry.notes = "a\r\nb";
    const ChannelEntry in = row(Direction::incoming, {});
    struct Case {
        Kind kind;
        std::optional<std::string> outgoingText;
        std::optional<std::string> incomingText;
    };
    const Case cases[] = {
        {Kind::id, "#12", "#12"},
        {Kind::flag, "\u25CF", std::nullopt},
        {Kind::host, "socket.example", "socket.example"},
        {Kind::url, "/live", "/live"},
        {Kind::contentLength, "3", "0"},
        {Kind::requestStartDate, "Mar 1, 2024, 12:30:15", "Mar 1, 2024, 12:30:15"},
        {Kind::remoteAddress, "10.1.2.3", "10.1.2.3"},
        {Kind::remotePort, "8443", "8443"},
        {Kind::isTLS, "\u2714\uFE0E", "\u2714\uFE0E"},
        {Kind::notes, "a  b", std::nullopt},
        {Kind::direction, "Outgoing", "Incoming"},
        {Kind::message, "hi\uFFFD", ""},
        {Kind::statusCode, std::nullopt, std::nullopt},
        {Kind::httpMethod, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(out.text(c.kind), c.outgoingText);
        EXPECT_EQ(in.text(c.kind), c.incomingText);
    }
    EXPECT_EQ(out.color(Kind::flag), colors::systemBlue);
    EXPECT_EQ(in.color(Kind::flag), std::nullopt);
    EXPECT_EQ(out.color(Kind::direction), colors::systemCyan);
    EXPECT_EQ(in.color(Kind::direction), colors::systemOrange);
    // The message bytes stay as recorded.
    EXPECT_EQ(out.entry.message.data, (foundation::Data{'h', 'i', 0xFF}));
}

TEST(WebSocketTest, RowsKeepTheirIdentityWhenMarksChange) {
    const ChannelEntry before = row(Direction::incoming, {'x'});
    ChannelEntry after = before;
    after.entry.flag = Flag::red;
    after.entry.notes = "changed";
    after.metrics.closeDate = foundation::Date{5};
    EXPECT_EQ(before, after);
    EXPECT_EQ(std::hash<ChannelEntry>{}(before), std::hash<ChannelEntry>{}(after));
}

TEST(WebSocketTest, EntriesAreAnAlternatingList) {
    Channel channel;
    channel.uri = "/live";
    const Value empty = foundation::encode(channel);
    EXPECT_EQ(*empty.get<Object>()->find("entries"), Value(foundation::Array{}));

    Entry entry;
    entry.number = 1;
    channel.entries[entry.uuid] = entry;
    const Value encoded = foundation::encode(channel);
    const auto& list = *encoded.get<Object>()->find("entries")->get<foundation::Array>();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], Value(entry.uuid.uuidString()));

    // A later pair with the same key replaces the earlier one.
    Object doubled = *encoded.get<Object>();
    Entry replacement = entry;
    replacement.number = 2;
    doubled.set("entries", foundation::Array{list[0], list[1], Value(entry.uuid.uuidString()),
                                             foundation::encode(replacement)});
    const Channel back = foundation::decode<Channel>(doubled);
    ASSERT_EQ(back.entries.size(), 1u);
    EXPECT_EQ(back.entries.begin()->second.number, 2);
}

TEST(WebSocketTest, DirectionPassesOverKeysThatNameNoCase) {
    EXPECT_EQ(foundation::decode<Direction>(Object{{"outgoing", Object{}}, {"sideways", Object{}}}), Direction::outgoing);
    EXPECT_THROW(foundation::decode<Direction>(Object{{"sideways", Object{}}}), foundation::DecodingError);
    EXPECT_EQ(foundation::encode(Direction::incoming), Value(Object{{"incoming", Object{}}}));
}

TEST(WebSocketTest, MetricsOfAnOpenConnection) {
    const Metrics m = foundation::decode<Metrics>(Object{{"openDate", foundation::Date{3}}, {"extra", 1}});
    EXPECT_FALSE(m.closeDate);
    EXPECT_FALSE(foundation::encode(m).get<Object>()->contains("closeDate"));
}

// Every message of every channel becomes a row with its channel's context; a channel without messages counts 0.
TEST(WebSocketTest, ChannelsFlattenIntoRowsAndCounts) {
    EXPECT_TRUE(channelEntries({}).empty());
    EXPECT_TRUE(entryCounts({}).empty());

    Channel live, quiet;
    live.target = {"socket.example", 8443, true};
    live.uri = "/live";
    live.metrics.remoteAddress = "10.1.2.3";
    for (int i = 0; i < 2; ++i) {
        Entry entry;
        entry.number = i + 1;
        live.entries.emplace(entry.uuid, entry);
    }
    quiet.uri = "/quiet";
    const UUIDMap<Channel> channels{{live.uuid, live}, {quiet.uuid, quiet}};

    const auto rows = channelEntries(channels);
    ASSERT_EQ(rows.size(), 2u);
    for (const ChannelEntry& r : rows) {
        EXPECT_EQ(r.uri, "/live");
        EXPECT_EQ(r.target, live.target);
        EXPECT_EQ(r.metrics.remoteAddress, "10.1.2.3");
        EXPECT_TRUE(live.entries.contains(r.entry.uuid));
    }
    auto counts = entryCounts(channels);
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<std::int64_t>{0, 2}));
}

// A message is found in whichever channel holds it, with that channel's context; nearness to a date is strict,
// so of two messages equally far the one asked first stays the nearest.
TEST(WebSocketTest, MessagesAreFoundByUUIDAndComparedByTheirDistanceInTime) {
    Channel first, second;
    first.uri = "/first";
    second.uri = "/second";
    second.target = {"socket.example", 8080, false};
    Entry early, late;
    early.message.date = foundation::Date{10};
    late.message.date = foundation::Date{20};
    second.entries.emplace(late.uuid, late);
    first.entries.emplace(early.uuid, early);
    const UUIDMap<Channel> channels{{first.uuid, first}, {second.uuid, second}};

    EXPECT_FALSE(first.channelEntry(late.uuid));
    const auto found = channelEntry(channels, late.uuid);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->uri, "/second");
    EXPECT_EQ(found->target, second.target);
    EXPECT_FALSE(channelEntry(channels, foundation::UUID()));

    const ChannelEntry a = *first.channelEntry(early.uuid), b = *found;
    EXPECT_TRUE(b.isCloser(foundation::Date{16}, a));
    EXPECT_FALSE(a.isCloser(foundation::Date{15}, b));
    EXPECT_FALSE(b.isCloser(foundation::Date{15}, a));
}

}  // namespace
}  // namespace tarn::WebSocket
