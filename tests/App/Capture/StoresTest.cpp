#include <gtest/gtest.h>

#include "App/Capture/ChannelEntryStore.h"
#include "App/Capture/EntryStore.h"
#include "App/Capture/LogStore.h"
#include "CaptureTesting.h"

namespace tarn {
namespace {

using foundation::UUID;

Entry storedEntry(std::int64_t number) {
    Entry entry;
    entry.number = number;
    entry.transaction.request = test::getRequest("/" + std::to_string(number));
    entry.transaction.target = test::target();
    return entry;
}

UUIDMap<Entry> storedEntries(std::initializer_list<std::int64_t> numbers) {
    UUIDMap<Entry> entries;
    for (auto number : numbers) {
        auto entry = storedEntry(number);
        entries[entry.uuid] = entry;
    }
    return entries;
}

std::vector<Column::SortOrder> byNumberAscending() { return {{Column::Kind::id, Column::SortOrder::Order::ascending}}; }

TEST(EntryStoreTest, NumbersContinueAfterTheHighestStoredAndSurviveRefusalsAndClearing) {
    EntryStore store(storedEntries({3, 41, 7}), Filter{}, {}, byNumberAscending());
    const UUID first;
    EXPECT_EQ(store.addRequest(first, test::target(), test::getRequest("/a"), {}).number, 42);
    EXPECT_THROW(store.addRequest(first, test::target(), test::getRequest("/b"), {}), EntryStore::OutOfOrder);
    EXPECT_EQ(store.entry(first)->transaction.request.uri, "/a");
    EXPECT_EQ(store.addRequest(UUID(), test::target(), test::getRequest("/c"), {}).number, 43);
    store.clear();
    EXPECT_EQ(store.addRequest(UUID(), test::target(), test::getRequest("/d"), {}).number, 44);
    EXPECT_EQ(EntryStore(UUIDMap<Entry>{}, Filter{}, {}, {}).addRequest(UUID(), test::target(), test::getRequest("/"), {}).number, 1);
}

TEST(EntryStoreTest, ResponsesCompleteKnownEntriesOnly) {
    EntryStore store({}, Filter{}, {}, {});
    const UUID uuid;
    store.addRequest(uuid, test::target(), test::getRequest("/"), {});
    EXPECT_FALSE(store.update(UUID(), test::okResponse(), {}));
    HTTP::Metrics metrics;
    metrics.countOfResponseBodyBytesReceived = 9;
    auto second = test::okResponse();
    second.status = 404;
    store.update(uuid, test::okResponse(), {});
    const auto updated = store.update(uuid, second, metrics);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->transaction.response->status, 404);
    EXPECT_EQ(updated->transaction.metrics.countOfResponseBodyBytesReceived, 9);
}

// The intake's road: the store answers the version it holds (the project shares it, nothing is copied), and a
// message it refuses is left whole, so that the intake can still discard the body file it names.
TEST(EntryStoreTest, RecordAndCompleteAnswerTheStoredVersionAndLeaveARefusedMessage) {
    EntryStore store({}, Filter{}, {}, {});
    const UUID uuid;
    auto request = test::getRequest("/a");
    const auto recorded = store.record(uuid, test::target(), std::move(request), {});
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->transaction.request.uri, "/a");

    auto again = test::getRequest("/again");
    EXPECT_THROW(store.record(uuid, test::target(), std::move(again), {}), EntryStore::OutOfOrder);
    EXPECT_EQ(again.uri, "/again") << "a refused request is not taken";

    auto stray = test::okResponse();
    stray.body = HTTP::Body::file(UUID(), Family::text, 12);
    const auto strayBody = stray.body;
    EXPECT_EQ(store.complete(UUID(), std::move(stray), {}), nullptr);
    EXPECT_EQ(stray.body, strayBody) << "a response without its request keeps its body";

    const auto completed = store.complete(uuid, test::okResponse(), {});
    ASSERT_TRUE(completed);
    EXPECT_NE(completed, recorded) << "a response makes a new version";
    EXPECT_EQ(store.sortedRows().rows.at(0).entry, completed.get()) << "the row shows the version answered";
    EXPECT_EQ(recorded->transaction.response, std::nullopt) << "the version answered before is unchanged";
}

// The intake stores an exchange that came whole in one reply at once: the entry is the one a record and then a
// complete leave (number, flag by the request, the response's metrics, its row), and a refused pair is left whole.
TEST(EntryStoreTest, ARequestStoredWithItsResponseIsWhatRecordThenCompleteLeave) {
    Rewrite rule = Rewrite::newRule("api");
    rule.isEnabled = true;
    rule.match = {Rewrite::Scheme::any, "*", "/api", Rewrite::Method::any};
    rule.flag = Flag::green;
    const auto earlier = storedEntries({5});
    EntryStore stepwise(earlier, Filter{}, {rule}, byNumberAscending());
    EntryStore atOnce(earlier, Filter{}, {rule}, byNumberAscending());
    HTTP::Metrics requestMetrics, responseMetrics;
    requestMetrics.localPort = 1;
    responseMetrics.localPort = 2;
    responseMetrics.countOfResponseBodyBytesReceived = 7;
    const UUID uuid;
    auto request = test::getRequest("/api/items");
    request.headers = {{"Host", "example.test"}};
    auto response = test::okResponse(HTTP::Body::inlineData(foundation::Data{'o', 'k'}, Family::text, 2));
    stepwise.record(uuid, test::target(), HTTP::Request(request), requestMetrics);
    const auto expected = stepwise.complete(uuid, HTTP::Response(response), responseMetrics);
    const auto stored = atOnce.recordCompleted(uuid, test::target(), HTTP::Request(request), HTTP::Response(response),
                                               responseMetrics);
    ASSERT_TRUE(expected && stored);
    EXPECT_EQ(stored->number, 6);
    EXPECT_EQ(stored->flag, Flag::green);
    EXPECT_EQ(foundation::encode(*stored), foundation::encode(*expected));
    ASSERT_EQ(atOnce.sortedRows().rows.size(), 2u);
    EXPECT_EQ(atOnce.sortedRows().rows.at(1).entry, stored.get());

    auto again = test::getRequest("/again");
    auto answer = test::okResponse(HTTP::Body::file(UUID(), Family::text, 12));
    const auto answerBody = answer.body;
    EXPECT_THROW(atOnce.recordCompleted(uuid, test::target(), std::move(again), std::move(answer), {}),
                 EntryStore::OutOfOrder);
    EXPECT_EQ(again.uri, "/again") << "a refused request is not taken";
    EXPECT_EQ(answer.body, answerBody) << "nor its response, whose body file the intake still discards";
    EXPECT_EQ(atOnce.entry(uuid)->transaction.request.uri, "/api/items");
}

// The flag marks exactly the exchanges the engine's rule matched: the same tests, on the request as recorded
// (its Host header with the port, the method and URI as sent). A rule for 127.0.0.1 used to flag an exchange
// to 127.0.0.1:8000 that the engine left alone, and one for 127.0.0.1:* to leave unflagged one it changed.
TEST(EntryStoreTest, NewEntriesTakeTheFlagOfTheFirstRuleTheEngineMatched) {
    auto rule = [](Rewrite::Scheme scheme, Rewrite::Method method, std::string host, std::optional<std::string> uri,
                   std::optional<Flag> flag) {
        Rewrite r = Rewrite::newRule("rule");
        r.isEnabled = true;
        r.match = {scheme, std::move(host), std::move(uri), method};
        r.flag = flag;
        return r;
    };
    struct Case {
        const char* name;
        std::vector<Rewrite> rules;
        HTTP::Target target;
        std::string hostHeader;
        std::string method;
        std::string uri;
        std::optional<Flag> expected;
    };
    const auto any = Rewrite::Scheme::any;
    const auto anyMethod = Rewrite::Method::any;
    const HTTP::Target local{"127.0.0.1", 8000, false};
    const std::vector<Case> cases{
        {"first match decides, even without a flag",
         {rule(any, anyMethod, "*", std::nullopt, std::nullopt), rule(any, anyMethod, "*", std::nullopt, Flag::red)},
         test::target(), "example.test", "GET", "/", std::nullopt},
        {"https rule skips plain http", {rule(Rewrite::Scheme::https, anyMethod, "*", std::nullopt, Flag::red)},
         test::target(), "example.test", "GET", "/", std::nullopt},
        {"a host without its port does not match a Host with one", {rule(any, anyMethod, "127.0.0.1", std::nullopt, Flag::red)},
         local, "127.0.0.1:8000", "GET", "/", std::nullopt},
        {"a host pattern with a port matches", {rule(any, anyMethod, "127.0.0.1:*", std::nullopt, Flag::red)}, local,
         "127.0.0.1:8000", "GET", "/", Flag::red},
        {"the method's name is compared exactly", {rule(any, Rewrite::Method::get, "*", std::nullopt, Flag::blue)},
         test::target(), "example.test", "get", "/", std::nullopt},
        {"host wildcard counts letter case", {rule(any, anyMethod, "Img*", std::nullopt, Flag::red)}, test::target("img1"),
         "img1", "GET", "/", std::nullopt},
        {"uri prefix counts letter case", {rule(any, anyMethod, "*", "/API", Flag::green)}, test::target(), "example.test",
         "GET", "/api/items", std::nullopt},
        {"uri prefix", {rule(any, anyMethod, "*", "/api", Flag::green)}, test::target(), "example.test", "GET", "/api/items",
         Flag::green},
        {"empty uri prefix is any uri", {rule(any, anyMethod, "*", "", Flag::green)}, test::target(), "example.test", "GET",
         "/x", Flag::green},
    };
    for (const auto& c : cases) {
        EntryStore store({}, Filter{}, c.rules, {});
        auto request = test::getRequest(c.uri);
        request.method = c.method;
        request.headers = {{"Host", c.hostHeader}};
        EXPECT_EQ(store.addRequest(UUID(), c.target, request, {}).flag, c.expected) << c.name;
    }
    EntryStore store({}, Filter{}, {rule(any, anyMethod, "*", std::nullopt, Flag::red)}, {});
    auto headless = test::getRequest("/");
    headless.headers.clear();
    EXPECT_EQ(store.addRequest(UUID(), test::target(), headless, {}).flag, std::nullopt)
        << "a request without a Host header never matches";
}

TEST(EntryStoreTest, FlagTogglesOnlyWhenEveryListedEntryHasIt) {
    auto entries = storedEntries({1, 2, 3});
    std::vector<UUID> uuids;
    for (auto& [uuid, entry] : entries) uuids.push_back(uuid);
    entries[uuids[0]].flag = entries[uuids[1]].flag = Flag::red;
    EntryStore store(entries, Filter{}, {}, {});
    store.setFlag(Flag::red, uuids);
    for (const auto& uuid : uuids) EXPECT_EQ(store.entry(uuid)->flag, Flag::red);
    store.setFlag(Flag::red, uuids);
    for (const auto& uuid : uuids) EXPECT_EQ(store.entry(uuid)->flag, std::nullopt);
    store.setFlag(Flag::red, {uuids[0]});
    store.setFlag(Flag::red, {uuids[0], UUID()});
    EXPECT_EQ(store.entry(uuids[0])->flag, Flag::red);
}

TEST(EntryStoreTest, RowsAreSortedLazilyAndReadsStayInRange) {
    EntryStore store(storedEntries({5, 1, 3}), Filter{}, {}, byNumberAscending());
    std::vector<std::int64_t> numbers;
    for (const auto& entry : store.sortedEntries()) numbers.push_back(entry.number);
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 3, 5}));
    EXPECT_FALSE(store.entry(std::int64_t{3}));
    EXPECT_FALSE(store.entry(std::int64_t{-1}));
    EXPECT_EQ(store.entry(std::int64_t{0})->number, 1);
}

// Rows merged into the sorted ones batch by batch, and rows put out of place by a response, end where one
// sort of everything puts them: by the sort orders, ties in recording order.
// Rows read between batches, and rows never read while thousands arrive (a capture with no window: the
// unsorted rows are merged as they pile up).
TEST(EntryStoreTest, RowsAddedAndChangedBetweenReadsKeepTheDisplayOrder) {
    const std::vector<Column::SortOrder> byStatusThenHost{{Column::Kind::statusCode, Column::SortOrder::Order::descending},
                                                         {Column::Kind::host, Column::SortOrder::Order::ascending}};
    struct Case {
        int perBatch;
        bool readEachBatch;
    };
    for (const Case c : {Case{300, true}, Case{1500, false}}) {
        SCOPED_TRACE(c.perBatch);
        EntryStore store({}, Filter{}, {}, byStatusThenHost);
        std::vector<UUID> uuids;
        for (int batch = 0; batch < 4; ++batch) {
            for (int i = 0; i < c.perBatch; ++i) {
                uuids.emplace_back();
                store.addRequest(uuids.back(), test::target("h" + std::to_string((batch * 7 + i) % 13)), test::getRequest("/"), {});
            }
            // Responses to requests of this batch and of earlier, already sorted ones.
            for (int i = 0; i < c.perBatch / 3; ++i) {
                auto response = test::okResponse();
                response.status = 100 * (1 + (i + batch) % 5);
                store.update(uuids[static_cast<std::size_t>((i * 37 + batch * 11) % static_cast<int>(uuids.size()))], response, {});
            }
            if (c.readEachBatch) store.sortedRows();
        }
        std::vector<std::int64_t> expected;
        auto entries = store.sortedEntries();
        ASSERT_EQ(entries.size(), uuids.size());
        UUIDMap<Entry> all;
        for (const auto& entry : entries) all[entry.uuid] = entry;
        for (const auto& entry : EntryStore(all, Filter{}, {}, byStatusThenHost).sortedEntries()) expected.push_back(entry.number);
        std::vector<std::int64_t> numbers;
        for (const auto& row : store.sortedRows().rows) numbers.push_back(row.entry->number);
        EXPECT_EQ(numbers, expected);
        EXPECT_EQ(store.index(uuids[5]), std::find(numbers.begin(), numbers.end(), 6) - numbers.begin());
    }
}

// A read hands out entries without copying them: what it handed out stays as it was read while the reader
// keeps it, whatever changes, removals or clearing come after.
TEST(EntryStoreTest, ReadRowsKeepTheirEntriesAsReadWhileHeld) {
    EntryStore store(storedEntries({1, 2, 3}), Filter{}, {}, byNumberAscending());
    auto rows = store.sortedRows();
    ASSERT_EQ(rows.rows.size(), 3u);
    const UUID first = rows.rows[0].uuid, second = rows.rows[1].uuid;
    store.setNotes("seen", {first});
    store.update(second, test::okResponse(), {});
    store.removeEntries({rows.rows[2].uuid});
    auto later = store.sortedRows();
    store.clear();
    EXPECT_EQ(rows.rows[0].entry->notes, std::nullopt);
    EXPECT_FALSE(rows.rows[1].entry->transaction.response);
    EXPECT_EQ(rows.rows[2].entry->number, 3);
    ASSERT_EQ(later.rows.size(), 2u);
    EXPECT_EQ(later.rows[0].entry->notes, "seen");
    EXPECT_EQ(later.rows[1].entry->transaction.response->status, 200);
}

TEST(EntryStoreTest, NearestEntryPrefersDatedEntries) {
    auto entries = storedEntries({1, 2});
    auto dated = entries.begin()->first;
    entries[dated].transaction.metrics.requestStartDate = foundation::Date{1000};
    EntryStore store(entries, Filter{}, {}, {});
    EXPECT_EQ(store.nearestEntry(foundation::Date{5000})->uuid, dated);
    EXPECT_FALSE(EntryStore({}, Filter{}, {}, {}).nearestEntry(foundation::Date{}));
}

TEST(ChannelEntryStoreTest, NumbersRunAcrossChannelsAndContinueAfterStoredOnes) {
    WebSocket::Channel stored;
    stored.number = 7;
    WebSocket::Entry message;
    message.number = 42;
    stored.entries[message.uuid] = message;
    ChannelEntryStore store({{stored.uuid, stored}}, Filter{}, {});
    const UUID a, b;
    EXPECT_EQ(store.addChannel(a, test::target(), "/a", {}).number, 8);
    EXPECT_EQ(store.addChannel(b, test::target(), "/b", {}).number, 9);
    EXPECT_FALSE(store.addMessage(UUID(), Direction::incoming, test::bytes("x"), {}));
    auto numberOfLast = [](const WebSocket::Channel& channel) {
        std::int64_t highest = 0;
        for (const auto& [uuid, entry] : channel.entries) highest = std::max(highest, entry.number);
        return highest;
    };
    EXPECT_EQ(numberOfLast(*store.addMessage(a, Direction::incoming, test::bytes("1"), {})), 43);
    EXPECT_EQ(numberOfLast(*store.addMessage(b, Direction::outgoing, test::bytes("2"), {})), 44);
    store.clear();
    EXPECT_EQ(store.addChannel(UUID(), test::target(), "/c", {}).number, 10);
}

TEST(ChannelEntryStoreTest, CloseSetsTheDateInTheChannelAndItsRows) {
    ChannelEntryStore store({}, Filter{}, {});
    const UUID channel;
    store.addChannel(channel, test::target(), "/", {});
    store.addMessage(channel, Direction::incoming, test::bytes("hello"), {});
    const auto closed = store.closeChannel(channel, foundation::Date{77});
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->metrics.closeDate, foundation::Date{77});
    ASSERT_EQ(store.sortedEntries().size(), 1u);
    EXPECT_EQ(store.sortedEntries()[0].metrics.closeDate, foundation::Date{77});
    EXPECT_EQ(store.sortedEntries()[0].entry.message.contentLength, 5);
    EXPECT_FALSE(store.closeChannel(UUID(), {}));
}

TEST(LogStoreTest, LevelsFilterWithoutLosingItems) {
    LogStore store(true, true, false);
    LogItem debug, info;
    debug.level = LogLevel::debug;
    info.level = LogLevel::info;
    store.append({debug, info});
    ASSERT_EQ(store.filtered().size(), 1u);
    EXPECT_EQ(store.filtered()[0].uuid, info.uuid);
    store.setFilter(true, true, true);
    ASSERT_EQ(store.filtered().size(), 2u);
    EXPECT_EQ(store.filtered()[0].uuid, debug.uuid);
    store.setFilter(true, true, false);
    store.setFilter(true, true, true);
    EXPECT_EQ(store.filtered().size(), 2u);
    store.clear();
    EXPECT_TRUE(store.items().empty());
}

}  // namespace
}  // namespace tarn
