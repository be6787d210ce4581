#include "App/Model/KeyValuePair.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

std::string describe(const HeaderList& headers) {
    std::string out;
    for (const auto& h : headers) out += h.name + "=" + h.value + ";";
    return out;
}

TEST(KeyValuePairTest, LookupIgnoresCaseAndFindsTheFirst) {
    const HeaderList headers{{"Content-Type", "a"}, {"content-type", "b"}};
    EXPECT_EQ(firstIndex(headers, "content-type"), 0u);
    EXPECT_EQ(firstIndex(headers, "host"), std::nullopt);
    EXPECT_EQ(firstIndex({}, "host"), std::nullopt);
}

TEST(KeyValuePairTest, SettingTouchesOnlyTheFirstPairOfAName) {
    struct Case {
        std::string_view name;
        HeaderList before;
        std::optional<std::string> value;
        std::string header;
        std::string after;
    };
    const Case cases[] = {
        {"replace keeps spelling and place", {{"Cookie", "a=1"}, {"X", "y"}, {"cookie", "b=2"}}, "c=3", "cookie",
         "Cookie=c=3;X=y;cookie=b=2;"},
        {"remove only the first", {{"Cookie", "a=1"}, {"cookie", "b=2"}}, std::nullopt, "COOKIE", "cookie=b=2;"},
        {"name given in another case", {{"connection", "keep-alive"}}, "close", "Connection", "connection=close;"},
        {"append with the name as given", {{"Host", "x"}}, "0", "Content-Length", "Host=x;Content-Length=0;"},
        {"remove a missing name", {{"Host", "x"}}, std::nullopt, "Cookie", "Host=x;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderList headers = c.before;
        setValue(headers, c.value, c.header);
        EXPECT_EQ(describe(headers), c.after);
    }
}

TEST(KeyValuePairTest, DecodingNeedsBothKeysAndIgnoresOthers) {
    using foundation::Object;
    EXPECT_THROW(foundation::decode<KeyValuePair>(Object{{"name", "Host"}}), foundation::DecodingError);
    const auto pair = foundation::decode<KeyValuePair>(Object{{"name", "Host"}, {"value", "x"}, {"extra", 1}});
    EXPECT_EQ(pair.name, "Host");
    EXPECT_EQ(pair.value, "x");
}

}  // namespace
}  // namespace tarn
