#include "App/Rules/Filter.h"

#include <gtest/gtest.h>

#include "App/Model/Entry.h"
#include "App/Rules/Column.h"
#include "Platform/Foundation/PropertyList.h"

using foundation::Array;
using foundation::Object;
using foundation::Value;
using tarn::Filter;
using tarn::Rule;
using tarn::Statuses;

namespace {

TEST(FilterTest, DefaultAndEmptiness) {
    const Filter& standard = Filter::defaultFilter();
    ASSERT_EQ(standard.rules.size(), 1u);
    EXPECT_EQ(standard.rules[0], Rule::emptyRule());
    EXPECT_TRUE(standard.isEmpty());

    struct Case {
        const char* name;
        void (*change)(Filter&);
        bool isEmpty;
    };
    const Case cases[] = {
        {"enabled rules do not count", [](Filter& f) { f.isRulesEnabled = true; f.rules = {Rule{}}; }, true},
        {"an empty search text counts", [](Filter& f) { f.searchText = ""; }, false},
        {"a disabled host counts", [](Filter& f) { f.hosts = {{"*.test", false}}; }, false},
        {"a status", [](Filter& f) { f.statuses = {Statuses::twoHundreds}; }, false},
        {"a direction", [](Filter& f) { f.directions = {tarn::Direction::incoming}; }, false},
        {"HTTP only", [](Filter& f) { f.isHTTP = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Filter f = standard;
        c.change(f);
        EXPECT_EQ(f.isEmpty(), c.isEmpty);
    }
}

TEST(FilterTest, StatusClasses) {
    const std::pair<std::int64_t, std::optional<Statuses>> cases[] = {
        {99, std::nullopt}, {100, Statuses::oneHundreds}, {200, Statuses::twoHundreds},
        {299, Statuses::twoHundreds}, {300, Statuses::threeHundreds}, {599, Statuses::fiveHundreds},
        {600, std::nullopt}, {-1, std::nullopt},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(tarn::statusClass(code), expected) << code;
}

TEST(FilterTest, HostPatterns) {
    EXPECT_TRUE(tarn::matchesHosts({}, "a.test"));
    EXPECT_TRUE(tarn::matchesHosts({{"*.test", false}}, "anything"));
    EXPECT_TRUE(tarn::matchesHosts({{"*.test", true}}, "a.test"));
    EXPECT_FALSE(tarn::matchesHosts({{"*.test", true}}, "a.TEST"));
    EXPECT_FALSE(tarn::matchesHosts({{"*.test", true}}, "test"));
    EXPECT_TRUE(tarn::matchesHosts({{"x", true}, {"*.test", true}}, "a.test"));
}

TEST(FilterTest, EncodedForm) {
    Filter f = Filter::defaultFilter();
    f.hosts = {{"*.test", true}};
    f.statuses = {Statuses::fourHundreds};
    f.families = {tarn::Family::json};
    f.directions = {tarn::Direction::outgoing};
    f.flags = {tarn::Flag::red};
    const Value encoded = foundation::encode(f);
    const Object& o = *encoded.get<Object>();
    std::vector<std::string> keys;
    for (const auto& m : o) keys.push_back(m.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"rules", "hosts", "statuses", "families", "directions", "flags",
                                              "isHTTP", "isRulesEnabled"}));
    EXPECT_EQ(*o.find("statuses"), Value(Array{Object{{"fourHundreds", Object{}}}}));
    EXPECT_EQ(*o.find("families"), Value(Array{"json"}));
    EXPECT_EQ(*o.find("directions"), Value(Array{Object{{"outgoing", Object{}}}}));
    EXPECT_EQ(*o.find("flags"), Value(Array{"red"}));

    const Filter back =
        foundation::decode<Filter>(foundation::parsePropertyList(foundation::toBinaryPropertyList(encoded)));
    EXPECT_EQ(back.rules, f.rules);
    EXPECT_EQ(back.hosts, f.hosts);
    EXPECT_EQ(back.statuses, f.statuses);
    EXPECT_EQ(back.families, f.families);
    EXPECT_EQ(back.directions, f.directions);
    EXPECT_EQ(back.flags, f.flags);
    EXPECT_FALSE(back.searchText);
}

TEST(FilterTest, DecodingRequiredKeysAndFallbacks) {
    const Object complete = foundation::encode(Filter::defaultFilter()).get<Object>()[0];
    struct Case {
        const char* name;
        std::string_view key;
        std::optional<Value> value;  // nothing: the key is removed
        bool decodes;
    };
    const Case cases[] = {
        {"no directions", "directions", std::nullopt, true},
        {"unreadable directions", "directions", Value("x"), true},
        {"no search text", "searchText", std::nullopt, true},
        {"no isRulesEnabled", "isRulesEnabled", std::nullopt, true},
        {"no rules", "rules", std::nullopt, false},
        {"no hosts", "hosts", std::nullopt, false},
        {"no statuses", "statuses", std::nullopt, false},
        {"no families", "families", std::nullopt, false},
        {"no flags", "flags", std::nullopt, false},
        {"no isHTTP", "isHTTP", std::nullopt, false},
        {"unknown flag", "flags", Value(Array{"pink"}), false},
        {"unknown family", "families", Value(Array{"jpeg"}), false},
        {"status with two case names", "statuses",
         Value(Array{Object{{"oneHundreds", Object{}}, {"twoHundreds", Object{}}}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object o = complete;
        if (c.value) o.set(std::string(c.key), *c.value);
        else o.erase(c.key);
        if (c.decodes) {
            const Filter f = foundation::decode<Filter>(o);
            EXPECT_TRUE(f.directions.empty());
            EXPECT_FALSE(f.isRulesEnabled);
            EXPECT_FALSE(f.searchText);
        } else {
            EXPECT_THROW(foundation::decode<Filter>(o), foundation::DecodingError);
        }
    }
}

// The history filter of the entries, run with this model's filter types.
tarn::Entry entry(std::int64_t number, std::string host, std::optional<std::int64_t> status, bool isSSL = false) {
    tarn::Entry e;
    e.number = number;
    e.transaction.target = {std::move(host), isSSL ? 443 : 80, isSSL};
    e.transaction.request.method = "GET";
    e.transaction.request.uri = "/";
    if (status) {
        tarn::HTTP::Response response;
        response.status = *status;
        response.body = tarn::HTTP::Body::inlineData({'{', '}'}, tarn::Family::json, 2);
        e.transaction.response = response;
    }
    return e;
}

TEST(FilterTest, SelectsHTTPEntries) {
    std::vector<tarn::Entry> entries{entry(1, "a.test", 200), entry(2, "b.example", 299), entry(3, "a.test", 300),
                                     entry(4, "a.test", std::nullopt), entry(5, "secure.test", 404, true)};
    entries[1].flag = tarn::Flag::red;
    entries[2].notes = "needs a Look";

    struct Case {
        const char* name;
        void (*change)(Filter&);
        std::vector<std::int64_t> kept;
    };
    const Case cases[] = {
        {"default keeps all", [](Filter&) {}, {1, 2, 3, 4, 5}},
        {"two hundreds", [](Filter& f) { f.statuses = {Statuses::twoHundreds}; }, {1, 2}},
        {"one hundreds", [](Filter& f) { f.statuses = {Statuses::oneHundreds}; }, {}},
        {"json responses", [](Filter& f) { f.families = {tarn::Family::json}; }, {1, 2, 3, 5}},
        {"red flags", [](Filter& f) { f.flags = {tarn::Flag::red}; }, {2}},
        {"host pattern", [](Filter& f) { f.hosts = {{"*.test", true}}; }, {1, 3, 4, 5}},
        {"unencrypted", [](Filter& f) { f.isHTTP = true; }, {1, 2, 3, 4}},
        {"search text in notes", [](Filter& f) { f.searchText = "look"; }, {3}},
        {"empty search text restricts nothing", [](Filter& f) { f.searchText = ""; }, {1, 2, 3, 4, 5}},
        {"rules while switched off", [](Filter& f) { f.rules = {Rule{{}, true, Rule::Part::host, Rule::Position::equal, "x"}}; },
         {1, 2, 3, 4, 5}},
        {"enabled rule", [](Filter& f) {
             f.isRulesEnabled = true;
             f.rules = {Rule{{}, true, Rule::Part::host, Rule::Position::equal, "A.TEST"}};
         }, {1, 3, 4}},
        {"a socket rule never holds for HTTP", [](Filter& f) {
             f.isRulesEnabled = true;
             f.rules = {Rule{{}, true, Rule::Part::socketMessage, Rule::Position::notContain, "x"}};
         }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Filter f = Filter::defaultFilter();
        c.change(f);
        std::vector<std::int64_t> kept;
        for (const tarn::Entry& e : tarn::filtered(entries, f)) kept.push_back(e.number);
        EXPECT_EQ(kept, c.kept);
    }

    // Sorting by this model's sort orders: by status descending, ties left to the id.
    tarn::sortEntries(entries, std::vector<tarn::Column::SortOrder>{
                                   {tarn::Column::Kind::statusCode, tarn::Column::SortOrder::Order::descending},
                                   {tarn::Column::Kind::id, tarn::Column::SortOrder::Order::ascending}});
    EXPECT_EQ(entries.front().number, 5);
}

}  // namespace
