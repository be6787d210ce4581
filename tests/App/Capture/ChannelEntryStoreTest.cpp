// The channel store's rows in order while messages arrive in batches, are removed and change; its clearing,
// which keeps open channels recording; and the message recorded nearest to a date.

#include "App/Capture/ChannelEntryStore.h"

#include <gtest/gtest.h>

#include "CaptureTesting.h"

namespace tarn {
namespace {

using foundation::UUID;
using Order = Column::SortOrder::Order;

std::vector<std::int64_t> numbers(ChannelEntryStore& store) {
    std::vector<std::int64_t> shown;
    for (const auto& row : store.sortedEntries()) shown.push_back(row.entry.number);
    return shown;
}

// New rows are merged into the sorted ones; rows that tie on every sort order stay in recording order, also after
// a change rebuilds the rows; the second sort order decides within the first.
TEST(ChannelEntryStoreTest, RowsStaySortedAcrossBatchesRemovalsAndChanges) {
    ChannelEntryStore store({}, Filter{}, {{Column::Kind::host, Order::ascending}, {Column::Kind::flag, Order::descending}});
    const UUID b, a;
    store.addChannel(b, {"b.test", 443, true}, "/", {});
    store.addChannel(a, {"A.test", 443, true}, "/", {});
    auto add = [&](const UUID& channel) { store.addMessage(channel, Direction::incoming, test::bytes("x"), {}); };
    add(b), add(a), add(b);
    EXPECT_EQ(numbers(store), (std::vector<std::int64_t>{2, 1, 3}));
    add(a), add(b), add(a);
    EXPECT_EQ(numbers(store), (std::vector<std::int64_t>{2, 4, 6, 1, 3, 5})) << "new ties after the old";

    std::vector<UUID> byNumber(7);
    for (const auto& row : store.sortedEntries()) byNumber[static_cast<std::size_t>(row.entry.number)] = row.entry.uuid;
    store.removeEntries({byNumber[4], byNumber[1]});
    add(b);
    EXPECT_EQ(numbers(store), (std::vector<std::int64_t>{2, 6, 3, 5, 7}));
    store.setFlag(Flag::red, {byNumber[5]});
    add(a);
    EXPECT_EQ(numbers(store), (std::vector<std::int64_t>{2, 6, 8, 5, 3, 7})) << "flagged first within its host";
    store.closeChannel(b, foundation::Date{1});
    EXPECT_EQ(store.entry(3)->metrics.closeDate, foundation::Date{1});
    add(b);
    EXPECT_EQ(numbers(store), (std::vector<std::int64_t>{2, 6, 8, 5, 3, 7, 9}));
}

// Clearing removes every message and the closed channels; an open channel keeps recording, numbered on.
TEST(ChannelEntryStoreTest, ClearingKeepsOpenChannelsRecording) {
    ChannelEntryStore store({}, Filter{}, {});
    const UUID open, closed;
    store.addChannel(open, test::target(), "/open", {});
    store.addChannel(closed, test::target(), "/closed", {});
    store.addMessage(open, Direction::incoming, test::bytes("1"), {});
    store.addMessage(closed, Direction::incoming, test::bytes("2"), {});
    store.closeChannel(closed, foundation::Date{3});
    store.clear();
    ASSERT_EQ(store.channels().size(), 1u);
    EXPECT_TRUE(store.channels().at(open).entries.empty());
    EXPECT_TRUE(store.sortedEntries().empty());
    EXPECT_TRUE(store.hosts().empty());
    EXPECT_FALSE(store.addMessage(closed, Direction::incoming, test::bytes("late"), {}));
    ASSERT_TRUE(store.addMessage(open, Direction::incoming, test::bytes("later"), {}));
    EXPECT_EQ(numbers(store), std::vector<std::int64_t>{3});
}

// The nearest message among all, filtered or not; the first met wins a tie; none without messages.
TEST(ChannelEntryStoreTest, TheMessageNearestADate) {
    Filter outgoingOnly;
    outgoingOnly.directions = {Direction::outgoing};
    ChannelEntryStore store({}, outgoingOnly, {});
    EXPECT_FALSE(store.nearestEntry(foundation::Date{5}));
    const UUID channel;
    store.addChannel(channel, test::target(), "/", {});
    store.addMessage(channel, Direction::incoming, test::bytes("hidden"), foundation::Date{10});
    store.addMessage(channel, Direction::outgoing, test::bytes("shown"), foundation::Date{20});
    EXPECT_EQ(store.nearestEntry(foundation::Date{12})->entry.message.data, test::bytes("hidden"));
    const auto tie = store.nearestEntry(foundation::Date{15});
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->entry.uuid, WebSocket::channelEntries(store.channels()).front().entry.uuid);
}

}  // namespace
}  // namespace tarn
