#include "App/Rules/ChannelEntryFiltering.h"

#include <gtest/gtest.h>

#include <algorithm>

using tarn::Filter;
using tarn::Rule;
using tarn::WebSocket::ChannelEntry;
using K = tarn::Column::Kind;
using O = tarn::Column::SortOrder::Order;

namespace {

ChannelEntry row(std::int64_t number, std::string host, std::string message, tarn::Direction direction,
                 bool isSSL = false) {
    ChannelEntry r;
    r.target = {std::move(host), isSSL ? 443 : 80, isSSL};
    r.uri = "/socket";
    r.entry.number = number;
    r.entry.message.direction = direction;
    r.entry.message.data.assign(message.begin(), message.end());
    r.entry.message.contentLength = static_cast<std::int64_t>(message.size());
    return r;
}

std::vector<std::int64_t> numbers(const std::vector<ChannelEntry>& rows) {
    std::vector<std::int64_t> out;
    for (const auto& r : rows) out.push_back(r.entry.number);
    return out;
}

Rule rule(Rule::Part part, Rule::Position position, std::string value) {
    return Rule{foundation::UUID(), true, part, position, std::move(value)};
}

class ChannelEntryFilteringTest : public ::testing::Test {
protected:
    void SetUp() override {
        using D = tarn::Direction;
        rows = {row(1, "a.test", "Say HELLO", D::incoming), row(2, "A.TEST", "bye", D::outgoing),
                row(3, "hello.test", "x", D::incoming, true), row(4, "test", "plain", D::outgoing),
                row(5, "b.test", "", D::incoming)};
        rows[3].entry.notes = "Hello there";
        rows[0].entry.flag = tarn::Flag::red;
        rows[1].entry.flag = tarn::Flag::blue;
        rows[4].entry.message.data = {0x66, 0xff, 0x6f};  // "f", an invalid byte, "o"
    }
    std::vector<ChannelEntry> rows;
};

TEST_F(ChannelEntryFilteringTest, FilterSteps) {
    struct Case {
        const char* name;
        void (*change)(Filter&);
        std::vector<std::int64_t> kept;
    };
    const Case cases[] = {
        {"default keeps every row", [](Filter&) {}, {1, 2, 3, 4, 5}},
        {"search in message, host and notes", [](Filter& f) { f.searchText = "hello"; }, {1, 3, 4}},
        {"search does not look at HTTP parts", [](Filter& f) { f.searchText = "GET"; }, {}},
        {"search finds replaced bytes", [](Filter& f) { f.searchText = "f\uFFFDo"; }, {5}},
        {"rules off are ignored", [](Filter& f) { f.rules = {rule(Rule::Part::host, Rule::Position::equal, "x")}; },
         {1, 2, 3, 4, 5}},
        {"only disabled rules", [](Filter& f) {
             f.isRulesEnabled = true;
             f.rules = {Rule::emptyRule()};
         }, {1, 2, 3, 4, 5}},
        {"a status rule holds for no row", [](Filter& f) {
             f.isRulesEnabled = true;
             f.rules = {rule(Rule::Part::status, Rule::Position::notEqual, "200")};
         }, {}},
        {"any part without x: notes count as empty", [](Filter& f) {
             f.isRulesEnabled = true;
             f.rules = {rule(Rule::Part::any, Rule::Position::notContain, "x")};
         }, {1, 2, 3, 4, 5}},
        {"statuses and families hide nothing", [](Filter& f) {
             f.statuses = {tarn::Statuses::twoHundreds};
             f.families = {tarn::Family::json};
         }, {1, 2, 3, 4, 5}},
        {"incoming only", [](Filter& f) { f.directions = {tarn::Direction::incoming}; }, {1, 3, 5}},
        {"red only", [](Filter& f) { f.flags = {tarn::Flag::red}; }, {1}},
        {"host pattern is case-sensitive and whole", [](Filter& f) { f.hosts = {{"*.test", true}}; }, {1, 3, 5}},
        {"disabled host restricts nothing", [](Filter& f) { f.hosts = {{"none", false}}; }, {1, 2, 3, 4, 5}},
        {"unencrypted only", [](Filter& f) { f.isHTTP = true; }, {1, 2, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Filter f = Filter::defaultFilter();
        c.change(f);
        EXPECT_EQ(numbers(tarn::WebSocket::filtered(rows, f)), c.kept);
    }
    EXPECT_FALSE(tarn::WebSocket::matches(rows[0], rule(Rule::Part::method, Rule::Position::notEqual, "x")));
    EXPECT_TRUE(tarn::WebSocket::matches(rows[0], rule(Rule::Part::method, Rule::Position::contain, "hello"),
                                         Rule::Part::socketMessage));
    EXPECT_TRUE(tarn::WebSocket::matchesAll(rows[0], {}));
}

TEST_F(ChannelEntryFilteringTest, OneSortOrder) {
    auto order = [&](std::size_t a, std::size_t b, K kind, O o = O::ascending) {
        return tarn::WebSocket::areInIncreasingOrder(rows[a], rows[b], {kind, o});
    };
    EXPECT_EQ(order(0, 1, K::id, O::descending), false);
    EXPECT_EQ(order(1, 0, K::id, O::descending), true);
    EXPECT_EQ(order(0, 1, K::host), std::nullopt);  // "a.test" and "A.TEST" tie
    EXPECT_EQ(order(2, 0, K::isTLS), false);
    EXPECT_EQ(order(0, 3, K::direction), true);
    EXPECT_EQ(order(3, 0, K::notes, O::descending), true);
    EXPECT_EQ(order(0, 1, K::statusCode), std::nullopt);
    EXPECT_EQ(order(0, 1, K::channelBytesIn), std::nullopt);

    rows[0].metrics.remoteAddress = "10.0.0.10";
    rows[1].metrics.remoteAddress = "10.0.0.9";
    EXPECT_EQ(order(1, 0, K::remoteAddress), true);
    EXPECT_EQ(order(4, 1, K::remoteAddress), true);  // none counts as the empty text

    // The port of the target, not of the metrics.
    rows[0].metrics.remotePort = 1;
    EXPECT_EQ(order(2, 0, K::remotePort), false);

    // Flags: unflagged first, then the case order.
    std::vector<ChannelEntry> byFlag = rows;
    std::stable_sort(byFlag.begin(), byFlag.end(), [](const ChannelEntry& a, const ChannelEntry& b) {
        return tarn::WebSocket::areInIncreasingOrder(a, b, {K::flag, O::ascending}).value_or(false);
    });
    EXPECT_EQ(numbers(byFlag), (std::vector<std::int64_t>{3, 4, 5, 1, 2}));
}

}  // namespace
