#include "App/Rules/Rewrite.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/PropertyList.h"
#include "wirepath/MessageHeads.h"
#include "wirepath/Rewrite.h"

using foundation::Array;
using foundation::Data;
using foundation::Object;
using foundation::Value;
using tarn::Rewrite;

namespace {

Rewrite fullRule() {
    Rewrite r = Rewrite::newRule("All fields");
    r.isEnabled = true;
    r.match = {Rewrite::Scheme::https, "*.test", "/api", Rewrite::Method::delete_};
    r.flag = tarn::Flag::purple;
    r.requestAction = Rewrite::Request::Action::edit;
    r.responseAction = Rewrite::Response::Action::drop;
    r.requestEdit = {Rewrite::URIOption::replace, {{"/v1/", "/v2/"}}, "/custom", {{"X-Test", "1"}},
                     Rewrite::BodyOption::custom, {{"a", "b"}}, Data{0, 1, 255}};
    r.requestResponse = {404, {{"Content-Type", "text/plain"}}, Data{'n', 'o'}};
    r.responseEdit = {201, {{"Server", ""}}, Rewrite::BodyOption::replace, {{"/x+/", "y"}}, Data{}};
    return r;
}

void expectSameRule(const Rewrite& a, const Rewrite& b) {
    EXPECT_EQ(foundation::encode(a), foundation::encode(b));
}

Object encoded(const Rewrite& r) { return *foundation::encode(r).get<Object>(); }

TEST(RewriteTest, NewRuleEncodesItsMinimalForm) {
    const Object o = encoded(Rewrite::newRule("Mine"));
    std::vector<std::string> keys;
    for (const auto& m : o) keys.push_back(m.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"title", "isEnabled", "match", "requestAction", "responseAction",
                                              "requestEdit", "requestResponse", "responseEdit"}));
    EXPECT_EQ(*o.find("match"), Value(Object{{"scheme", Object{{"any", Object{}}}}, {"host", "*"},
                                             {"method", Object{{"any", Object{}}}}}));
    EXPECT_EQ(*o.find("requestAction"), Value(Object{{"forward", Object{}}}));
    EXPECT_EQ(o.find("requestResponse")->get<Object>()->find("status")->get<std::int64_t>()[0], 200);
    EXPECT_EQ(o.find("requestEdit")->get<Object>()->size(), 7u);
    EXPECT_FALSE(o.find("responseEdit")->get<Object>()->contains("status"));
    EXPECT_EQ(tarn::displayURL(Rewrite::newRule("Mine").match), "http(s)://*");
}

TEST(RewriteTest, RoundTripsThroughPropertyListsAndJSON) {
    const Rewrite r = fullRule();
    const Value value = foundation::encode(r);
    EXPECT_EQ(*value.get<Object>()->find("flag"), Value("purple"));
    expectSameRule(foundation::decode<Rewrite>(foundation::parsePropertyList(foundation::toBinaryPropertyList(value))), r);
    const Value json = foundation::parseJSON(foundation::toJSON(value));
    // Bytes travel as Base64 text in the JSON form.
    EXPECT_EQ(*json.get<Object>()->find("requestEdit")->get<Object>()->find("bodyData"), Value("AAH/"));
    expectSameRule(foundation::decode<Rewrite>(json), r);

    const auto all = Rewrite::decodeAll(Rewrite::encodeAll({r, Rewrite::newRule("b")}));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].title, "b");
    Array items = Rewrite::encodeAll({r});
    items.insert(items.begin(), Value(Data{1, 2, 3}));
    items.emplace_back("not data");
    EXPECT_EQ(Rewrite::decodeAll(items).size(), 1u);
}

TEST(RewriteTest, DecodingLeniencyPerRecord) {
    const Object base = encoded(Rewrite::newRule("t"));
    auto with = [&](std::initializer_list<std::pair<const char*, std::optional<Value>>> changes) {
        Object o = base;
        for (const auto& [key, value] : changes) {
            if (value) o.set(key, *value);
            else o.erase(key);
        }
        return o;
    };
    const Object twoCases{{"custom", Object{}}, {"replace", Object{}}};
    const Object noCase{{"other", Object{}}};

    struct Case {
        const char* name;
        Object rule;
        bool decodes;
    };
    const Case cases[] = {
        {"empty edit records take the defaults", with({{"requestEdit", Object{}}, {"responseEdit", Object{}}}), true},
        {"no request edit", with({{"requestEdit", std::nullopt}}), false},
        {"an edit that is not a container", with({{"requestEdit", Value("x")}}), false},
        {"uri option with two case names", with({{"requestEdit", Object{{"uriOption", twoCases}}}}), true},
        {"uri option without a case name", with({{"requestEdit", Object{{"uriOption", noCase}}}}), true},
        {"request action with two case names", with({{"requestAction", Object{{"drop", Object{}}, {"edit", Object{}}}}}), false},
        {"request action without a case name", with({{"requestAction", noCase}}), false},
        {"drop and a stray key", with({{"requestAction", Object{{"drop", Object{}}, {"stray", 1}}}}), true},
        {"drop holding a number", with({{"requestAction", Object{{"drop", 1}}}}), false},
        {"local response without status", with({{"requestResponse", Object{{"headers", Array{}}, {"bodyData", Data{}}}}}), false},
        {"unknown flag", with({{"flag", Value("pink")}}), false},
        {"no flag key", with({{"flag", std::nullopt}}), true},
        {"no title", with({{"title", std::nullopt}}), false},
        {"match without scheme", with({{"match", Object{{"host", "*"}, {"method", Object{{"any", Object{}}}}}}}), false},
        {"match uri that is not text", with({{"match", Object{{"scheme", Object{{"any", Object{}}}}, {"host", "*"}, {"uri", 1},
                                                                 {"method", Object{{"any", Object{}}}}}}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.decodes) EXPECT_NO_THROW(foundation::decode<Rewrite>(c.rule));
        else EXPECT_THROW(foundation::decode<Rewrite>(c.rule), foundation::DecodingError);
    }

    const Rewrite drop = foundation::decode<Rewrite>(with({{"requestAction", Object{{"drop", Object{}}, {"stray", 1}}}}));
    EXPECT_EQ(drop.requestAction, Rewrite::Request::Action::drop);
    const Rewrite lenient = foundation::decode<Rewrite>(with({
        {"requestEdit", Object{{"uriOption", twoCases}, {"bodyReplaces", Array{Object{{"match", "a"}}}}}},
        {"responseEdit", Object{{"status", "201"}, {"bodyOption", Object{{"custom", Object{}}}}}},
    }));
    EXPECT_EQ(lenient.requestEdit.uriOption, Rewrite::URIOption::original);
    EXPECT_TRUE(lenient.requestEdit.bodyReplaces.empty());
    EXPECT_FALSE(lenient.responseEdit.status);
    EXPECT_EQ(lenient.responseEdit.bodyOption, Rewrite::BodyOption::custom);

    try {
        foundation::decode<Rewrite>(with({{"requestAction", twoCases}}));
        FAIL();
    } catch (const foundation::DecodingError& e) {
        EXPECT_EQ(e.description(), "Invalid number of keys found, expected one.");
    }
}

// The engine writes no "flag" and its header records have the same two keys.
TEST(RewriteTest, ReadsTheEnginesEncoding) {
    const Value engine = foundation::parseJSON(R"({
        "title": "From the engine", "isEnabled": true,
        "match": {"scheme": {"http": {}}, "host": "a.test", "uri": "/x", "method": {"post": {}}},
        "requestAction": {"respond": {}}, "responseAction": {"forward": {}},
        "requestEdit": {"uriOption": {"original": {}}, "uriReplaces": [], "uri": "", "headers": [],
                        "bodyOption": {"original": {}}, "bodyReplaces": [], "bodyData": ""},
        "requestResponse": {"status": 503, "headers": [{"name": "Retry-After", "value": "5"}], "bodyData": "aGk="},
        "responseEdit": {"headers": [], "bodyOption": {"original": {}}, "bodyReplaces": [], "bodyData": ""}
    })");
    const Rewrite r = foundation::decode<Rewrite>(engine);
    EXPECT_FALSE(r.flag);
    EXPECT_EQ(r.requestResponse.status, 503);
    ASSERT_EQ(r.requestResponse.headers.size(), 1u);
    EXPECT_EQ(r.requestResponse.headers[0].name, "Retry-After");
    EXPECT_EQ(r.requestResponse.bodyData, (Data{'h', 'i'}));
    EXPECT_EQ(tarn::displayURL(r.match), "http://a.test/x");
}

TEST(RewriteTest, MethodConversionAndTexts) {
    using M = Rewrite::Method;
    const std::pair<const char*, M> methods[] = {
        {"GET", M::get}, {"get", M::get}, {"gEt", M::get}, {"post", M::post}, {"Delete", M::delete_},
        {"OPTIONS", M::options}, {"HEAD", M::any}, {"CONNECT", M::any}, {"", M::any}, {" GET", M::any},
    };
    for (const auto& [text, method] : methods) EXPECT_EQ(tarn::rewriteMethod(text), method) << text;

    // Without a Host header, the target's host; with one, the header as sent, port and all, as rules match it.
    const Rewrite made = Rewrite::matching("a.test", true, "/path?q=1", "head", {});
    EXPECT_EQ(made.title, "a.test");
    EXPECT_EQ(made.match.scheme, Rewrite::Scheme::https);
    EXPECT_EQ(made.match.method, M::any);
    EXPECT_EQ(tarn::displayURL(made.match), "https://a.test/path?q=1");
    const tarn::HeaderList sent{{"Accept", "*/*"}, {"HOST", "a.test:8443"}, {"Host", "other.test"}};
    const Rewrite onPort = Rewrite::matching("a.test", true, "/path?q=1", "GET", sent);
    EXPECT_EQ(onPort.title, "a.test");
    EXPECT_EQ(onPort.match.host, "a.test:8443");
    EXPECT_TRUE(onPort.match.matches(true, "GET", "/path?q=1", sent)) << "a rule made from an exchange matches it";
    EXPECT_EQ(tarn::displayURL({Rewrite::Scheme::http, "h", "x", M::any}), "http://hx");

    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(tarn::title(Rewrite::allURIOptions[i]), tarn::title(Rewrite::allBodyOptions[i]));
    EXPECT_EQ(tarn::title(Rewrite::URIOption::replace), "Match and Replace");
    EXPECT_EQ(tarn::subtitle(Rewrite::Request::Action::respond), "Return response without forwarding");
    EXPECT_EQ(tarn::subtitle(Rewrite::Response::Action::edit), "Edit response before receiving");
    EXPECT_EQ(tarn::title(M::delete_), "DELETE");
    EXPECT_EQ(tarn::title(Rewrite::Scheme::any), "Any");
}

// The app flags an exchange by the very tests the engine applies the rule with: every match decoded by the
// engine from the app's encoding answers as the app's own for the same request.
TEST(RewriteTest, MatchesAnswerAsTheEnginesMatchesDo) {
    using S = Rewrite::Scheme;
    using M = Rewrite::Method;
    const std::vector<Rewrite::Match> matches{
        {S::any, "*", std::nullopt, M::any},         {S::http, "127.0.0.1", std::nullopt, M::any},
        {S::https, "127.0.0.1:*", std::nullopt, M::any}, {S::any, "*.test", "/api", M::get},
        {S::any, "Img?.test", "", M::post},          {S::any, "caf\u00e9.test", "/\u00e9", M::delete_},
        {S::any, "*:8000", "/API", M::any},
    };
    struct Request {
        bool tls;
        std::string method;
        std::string uri;
        tarn::HeaderList headers;
    };
    const std::vector<Request> requests{
        {false, "GET", "/", {{"Host", "127.0.0.1:8000"}}},
        {true, "GET", "/api/v1", {{"host", "127.0.0.1"}}},
        {false, "get", "/api", {{"Host", "a.test"}}},
        {true, "POST", "/x", {{"HOST", "img1.test"}, {"Host", "other"}}},
        {false, "DELETE", "/\u00e9t\u00e9", {{"Host", "caf\u00e9.test"}}},
        {false, "GET", "/API/x", {{"Accept", "*/*"}}},
        {true, "GET", "/api", {{"Host", "Img1.test"}}},
        {false, "PUT", "/API", {{"Host", "x:8000"}}},
    };
    int matched = 0;
    for (const auto& match : matches) {
        const auto engine = foundation::decode<wirepath::Rewrite::Match>(foundation::encode(match));
        for (const auto& request : requests) {
            wirepath::RequestHeadRecord head{.method = request.method, .uri = request.uri, .versionMajor = 1, .versionMinor = 1,
                                             .headers = {}};
            for (const auto& header : request.headers) head.headers.push_back({header.name, header.value});
            const bool app = match.matches(request.tls, request.method, request.uri, request.headers);
            EXPECT_EQ(app, engine.matches(request.tls, head)) << match.host << " " << request.method << " " << request.uri;
            matched += app;
        }
    }
    EXPECT_GT(matched, 5) << "the table has matches as well as misses";
}

}  // namespace
