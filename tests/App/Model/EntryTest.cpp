#include "App/Model/Entry.h"

#include <gtest/gtest.h>

#include "App/Model/UUIDMap.h"
#include "RulesStandIns.h"

namespace tarn {
namespace {

using test::Column;
using test::Filter;
using test::Rule;
using Kind = Column::Kind;
using Order = Column::SortOrder::Order;

HTTP::Request request(std::string method, std::string uri, HTTP::Body body = {}) {
    return {std::move(uri), std::move(method), HTTP::Version::http11, {{"Host", "example.com"}}, std::move(body), {}};
}

HTTP::Response response(std::int64_t status, HTTP::Body body = {}, std::optional<Family> family = {}) {
    return {status, HTTP::Version::http11, {{"Content-Type", "application/json"}}, std::move(body), family};
}

Entry entry(std::int64_t number, HTTP::Request req, std::optional<HTTP::Response> res,
            HTTP::Target target = {"example.com", 80, false}) {
    Entry e;
    e.number = number;
    e.transaction = {std::move(req), std::move(res), std::move(target), {}};
    return e;
}

// #1 waits for its response; #2 is a flagged, annotated HTTPS exchange with every metric.
Entry pending() { return entry(1, request("GET", "/index"), std::nullopt); }

Entry complete() {
    Entry e = entry(2, request("POST", "/submit", HTTP::Body::inlineData({'a', '=', '1'}, Family::form)),
                    response(404, HTTP::Body::inlineData(foundation::Data(1234, 'x'), Family::json)),
                    {"api.example.com", 443, true});
    e.flag = Flag::red;
    e.notes = "first\r\nsecond";
    auto& m = e.transaction.metrics;
    m.requestStartDate = foundation::Date::fromUnix(1709296215);  // 2024-03-01 12:30:15 UTC
    m.remoteAddress = "10.0.0.9";
    m.responseInterval = 0.0456;
    m.networkProtocolName = "http/1.1";
    return e;
}

TEST(EntryTest, ColumnTextsAndColours) {
    struct Case {
        Kind kind;
        std::optional<std::string> pendingText;
        std::optional<std::string> completeText;
    };
    const std::string check = "\u2714\uFE0E";
    const Case cases[] = {
        {Kind::id, "#1", "#2"},
        {Kind::flag, std::nullopt, "\u25CF"},
        {Kind::host, "example.com", "api.example.com"},
        {Kind::httpMethod, "GET", "POST"},
        {Kind::url, "/index", "/submit"},
        {Kind::statusCode, std::nullopt, "404"},
        {Kind::contentLength, std::nullopt, "1234"},
        {Kind::family, std::nullopt, "json"},
        {Kind::hasParameters, "", check},
        {Kind::requestStartDate, std::nullopt, "Mar 1, 2024, 12:30:15"},
        {Kind::remoteAddress, std::nullopt, "10.0.0.9"},
        {Kind::remotePort, "80", "443"},
        {Kind::isTLS, "", check},
        {Kind::responseInterval, std::nullopt, "45 ms"},
        {Kind::httpVersion, std::nullopt, "http/1.1"},
        {Kind::notes, std::nullopt, "first  second"},
        {Kind::direction, std::nullopt, std::nullopt},
        {Kind::message, std::nullopt, std::nullopt},
        {Kind::name, std::nullopt, std::nullopt},
    };
    const Entry a = pending(), b = complete();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(a.text(c.kind), c.pendingText);
        EXPECT_EQ(b.text(c.kind), c.completeText);
    }
    EXPECT_EQ(a.color(Kind::statusCode), colors::label);
    EXPECT_EQ(b.color(Kind::statusCode), colors::systemOrange);
    EXPECT_EQ(a.color(Kind::flag), std::nullopt);
    EXPECT_EQ(b.color(Kind::flag), colors::systemRed);
    EXPECT_EQ(b.color(Kind::host), std::nullopt);
}

TEST(EntryTest, FamilyColumnShowsTheMessageFamilyOfAnEmptyBodyButSortsItAsEmpty) {
    const Entry empty = entry(3, request("GET", "/"), response(200, HTTP::Body::none(), Family::json));
    const Entry html = entry(4, request("GET", "/"), response(200, HTTP::Body::inlineData({'<'}, Family::html)));
    EXPECT_EQ(empty.text(Kind::family), "json");
    EXPECT_EQ(Entry::areInIncreasingOrder(empty, html, Column::SortOrder{Kind::family, Order::ascending}), true);
}

TEST(EntryTest, RulesTestTheTextOfTheirPart) {
    const Entry a = pending(), b = complete();
    struct Case {
        std::string_view name;
        Rule::Part part;
        Rule::Position position;
        std::string value;
        bool pendingMatches;
        bool completeMatches;
    };
    const Case cases[] = {
        {"method", Rule::Part::method, Rule::Position::equal, "post", false, true},
        {"status of no response is empty", Rule::Part::status, Rule::Position::equal, "", true, false},
        {"request head", Rule::Part::requestHeader, Rule::Position::contain, "host: example.com", true, true},
        {"request body", Rule::Part::requestBody, Rule::Position::suffix, "\r\n\r\na=1", false, true},
        {"response head", Rule::Part::responseHeader, Rule::Position::prefix, "HTTP/1.1 404 NOT FOUND", false, true},
        {"notes", Rule::Part::notes, Rule::Position::contain, "second", false, true},
        {"socket messages are never an entry's", Rule::Part::socketMessage, Rule::Position::notContain, "x", false,
         false},
        {"any part", Rule::Part::any, Rule::Position::contain, "api.example", false, true},
        // One of the ten parts lacks the value, so notContain holds at once.
        {"any part, negated", Rule::Part::any, Rule::Position::notContain, "GET", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rule rule;
        rule.part = c.part;
        rule.position = c.position;
        rule.value = c.value;
        EXPECT_EQ(a.matches(rule), c.pendingMatches);
        EXPECT_EQ(b.matches(rule), c.completeMatches);
    }
}

// A search on any part reads fewer texts when heads are ASCII (they lie inside the raw messages); it must find
// what each part holds either way.
TEST(EntryTest, AnyPartContainmentFindsTheTextOfEachPart) {
    Entry ascii = complete();
    Entry accented = complete();
    accented.transaction.request.headers.push_back({"X-Name", "Zoë"});
    accented.transaction.response->headers.push_back({"X-Name", "Zoë"});
    accented.transaction.request.body = HTTP::Body::file(foundation::UUID(), Family::other, 9);
    struct Case {
        std::string_view value;
        bool inASCII, inAccented;
    };
    const Case cases[] = {
        {"post", true, true},          {"/SUBMIT", true, true},           {"host: example", true, true},
        {"api.example.com", true, true}, {"404", true, true},             {"not found", true, true},
        {"application/json", true, true}, {"xxxx", true, true},           {"SECOND", true, true},
        {"zoë", false, true},
        // The file body is not read.
        {"a=1", true, false},
        // Across the blank line between head and body.
        {"example.com\r\n\r\na=", true, false}, {"json\r\n\r\nxx", true, false}, {"zoë\r\n\r\nxx", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Rule rule;
        rule.value = std::string(c.value);
        EXPECT_EQ(ascii.matches(rule), c.inASCII);
        EXPECT_EQ(accented.matches(rule), c.inAccented);
    }
}

TEST(EntryTest, RequestBodyRuleSeesOnlyTheHeadOfAFileBody) {
    const Entry e = entry(5, request("PUT", "/upload", HTTP::Body::file(foundation::UUID(), Family::media, 9)),
                          std::nullopt);
    Rule rule;
    rule.part = Rule::Part::requestBody;
    rule.position = Rule::Position::suffix;
    rule.value = "Host: example.com";
    EXPECT_TRUE(e.matches(rule));
}

std::vector<std::int64_t> numbers(const std::vector<Entry>& entries) {
    std::vector<std::int64_t> out;
    for (const Entry& e : entries) out.push_back(e.number);
    return out;
}

// #1 pending plain; #2 404 HTTPS flagged red; #3 200 on api.example.com with a json request; #4 299 plain;
// #5 a 300 on EXAMPLE.COM with a green flag.
std::vector<Entry> history() {
    Entry e3 = entry(3, request("POST", "/api", HTTP::Body::inlineData({'{', '}'}, Family::json)),
                     response(200, HTTP::Body::inlineData({'o', 'k'}, Family::text)), {"api.example.com", 80, false});
    Entry e4 = entry(4, request("GET", "/odd"), response(299));
    Entry e5 = entry(5, request("GET", "/moved"), response(300, HTTP::Body::none(), Family::html),
                     {"EXAMPLE.COM", 80, false});
    e5.flag = Flag::green;
    return {pending(), complete(), e3, e4, e5};
}

TEST(EntryTest, FilterStepsKeepOrderAndSkipAbsentCriteria) {
    using test::EnabledItem;
    using test::Statuses;
    struct Case {
        std::string_view name;
        Filter filter;
        std::vector<std::int64_t> kept;
    };
    Rule disabled;
    disabled.isEnabled = false;
    disabled.value = "nothing matches this";
    Rule onPost;
    onPost.part = Rule::Part::method;
    onPost.position = Rule::Position::equal;
    onPost.value = "post";
    const Case cases[] = {
        {"no criteria", {}, {1, 2, 3, 4, 5}},
        {"empty search text", {.searchText = ""}, {1, 2, 3, 4, 5}},
        {"search text", {.searchText = "/api"}, {3}},
        {"spaces are searched for", {.searchText = "   "}, {}},
        {"rules off", {.rules = {onPost}}, {1, 2, 3, 4, 5}},
        {"rules on", {.rules = {onPost, disabled}, .isRulesEnabled = true}, {2, 3}},
        {"every rule disabled", {.rules = {disabled}, .isRulesEnabled = true}, {1, 2, 3, 4, 5}},
        {"host patterns", {.hosts = {{"*.example.com"}, {"EXAMPLE.COM", false}}}, {2, 3}},
        {"status classes", {.statuses = {Statuses::twoHundreds}}, {3, 4}},
        {"families by request, then response", {.families = {Family::json, Family::html}}, {2, 3, 5}},
        {"flags", {.flags = {Flag::green}}, {5}},
        {"plain HTTP", {.isHTTP = true}, {1, 3, 4, 5}},
    };
    const auto entries = history();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numbers(filtered(entries, c.filter)), c.kept);
    }
}

TEST(EntryTest, SortOrdersDecideInTurnAndTiesKeepTheirOrder) {
    using SortOrder = Column::SortOrder;
    struct Case {
        std::string_view name;
        std::vector<SortOrder> orders;
        std::vector<std::int64_t> sorted;
    };
    const Case cases[] = {
        {"number descending", {{Kind::id, Order::descending}}, {5, 4, 3, 2, 1}},
        {"status; no response sorts as 0", {{Kind::statusCode, Order::ascending}}, {1, 3, 4, 5, 2}},
        {"host ignores case, then number", {{Kind::host, Order::ascending}, {Kind::id, Order::descending}},
         {3, 2, 5, 4, 1}},
        {"flags in their order, unmarked first", {{Kind::flag, Order::ascending}}, {1, 3, 4, 2, 5}},
        {"undated sort after dated", {{Kind::requestStartDate, Order::ascending}}, {2, 1, 3, 4, 5}},
        {"undated sort before dated, descending", {{Kind::requestStartDate, Order::descending}}, {1, 3, 4, 5, 2}},
        {"a kind rows do not sort by leaves the order", {{Kind::message, Order::ascending}}, {1, 2, 3, 4, 5}},
        {"a tie goes on to the next order", {{Kind::httpVersion, Order::ascending}, {Kind::isTLS, Order::descending}},
         {2, 1, 3, 4, 5}},
        {"every order ties", {{Kind::httpVersion, Order::descending}, {Kind::name, Order::ascending}},
         {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto entries = history();
        sortEntries(entries, c.orders);
        EXPECT_EQ(numbers(entries), c.sorted);
    }
}

TEST(EntryTest, EqualKeysAreUndecidedInBothOrders) {
    const auto entries = history();
    const Entry& a = entries[0];
    const Entry& d = entries[3];
    for (const Order order : {Order::ascending, Order::descending}) {
        EXPECT_EQ(Entry::areInIncreasingOrder(a, d, Column::SortOrder{Kind::host, order}), std::nullopt);
    }
    EXPECT_EQ(Entry::areInIncreasingOrder(a, d, Column::SortOrder{Kind::id, Order::ascending}), true);
    EXPECT_EQ(Entry::areInIncreasingOrder(d, a, Column::SortOrder{Kind::id, Order::ascending}), false);
}

TEST(EntryTest, AddressesSortByTheirNumbers) {
    auto entries = history();
    entries[0].transaction.metrics.remoteAddress = "10.0.0.10";
    entries[2].transaction.metrics.remoteAddress = "10.0.0.9";  // #2 already has 10.0.0.9
    entries[3].transaction.metrics.remoteAddress = "9.1.1.1";
    sortEntries(entries, std::vector<Column::SortOrder>{{Kind::remoteAddress, Order::ascending}});
    EXPECT_EQ(numbers(entries), (std::vector<std::int64_t>{5, 4, 2, 3, 1}));
}

TEST(EntryTest, EntriesAreEqualByIdentityAlone) {
    Entry a = complete();
    Entry b = a;
    b.notes.reset();
    b.number = 99;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Entry>{}(a), std::hash<Entry>{}(b));
    EXPECT_NE(a, complete());
}

// A history large enough to be decoded across threads: every entry under its own key, in order, and a damaged
// entry named by its place in the list (the first of two).
TEST(EntryTest, ALargeHistoryDecodesWholeAndNamesItsFirstDamagedEntry) {
    UUIDMap<Entry> entries;
    for (int i = 1; i <= 20000; ++i) {
        Entry e = entry(i, request("GET", "/" + std::to_string(i)), response(200));
        entries.emplace(e.uuid, std::move(e));
    }
    foundation::Value stored = foundation::encode(entries);
    const auto decoded = foundation::decode<UUIDMap<Entry>>(stored);
    ASSERT_EQ(decoded.size(), entries.size());
    for (const auto& [uuid, e] : entries) {
        const auto found = decoded.find(uuid);
        ASSERT_NE(found, decoded.end());
        EXPECT_EQ(found->second.number, e.number);
        EXPECT_EQ(found->second.transaction.request.uri, e.transaction.request.uri);
    }

    auto& list = *stored.get<foundation::Array>();
    list[2 * 15000 + 1] = foundation::Value(std::int64_t{7});
    list[2 * 9000 + 1] = foundation::Value("not an entry");
    try {
        foundation::decode<UUIDMap<Entry>>(stored);
        FAIL() << "no error";
    } catch (const foundation::DecodingError& error) {
        EXPECT_EQ(error.codingPath(), (foundation::CodingPath{"Index 18001"}));
    }
}

}  // namespace
}  // namespace tarn
