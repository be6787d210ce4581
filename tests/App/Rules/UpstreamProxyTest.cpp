#include "App/Rules/UpstreamProxy.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "App/Rules/EnabledItem.h"

using foundation::Object;
using foundation::Value;

namespace {

TEST(UpstreamProxyTest, CredentialsAreLeftOutWhenAbsent) {
    const Value bare = foundation::encode(tarn::HTTPProxyOptions{});
    EXPECT_EQ(bare, Value(Object{{"host", "127.0.0.1"}, {"port", 8888}, {"isAuthenticationEnabled", false},
                                 {"isEnabled", false}}));
    const auto decoded = foundation::decode<tarn::HTTPProxyOptions>(bare);
    EXPECT_FALSE(decoded.username);
    EXPECT_FALSE(decoded.password);

    // Credentials may be kept while authentication is off.
    const auto kept = foundation::decode<tarn::HTTPProxyOptions>(
        foundation::encode(tarn::HTTPProxyOptions{"p.test", 1, "u", "pw", false, true}));
    EXPECT_EQ(kept.password, "pw");
    EXPECT_FALSE(kept.isAuthenticationEnabled);

    Object missing = *bare.get<Object>();
    missing.erase("isEnabled");
    EXPECT_THROW(foundation::decode<tarn::HTTPProxyOptions>(missing), foundation::DecodingError);
    EXPECT_THROW(foundation::decode<tarn::SOCKSProxyOptions>(Object{{"host", "h"}, {"port", 1}}),
                 foundation::DecodingError);
}

TEST(UpstreamProxyTest, EnabledItemsDifferByTheirSwitch) {
    const tarn::EnabledItem on{"*.test", true};
    const tarn::EnabledItem off{"*.test", false};
    EXPECT_NE(on, off);
    EXPECT_EQ(std::hash<tarn::EnabledItem>{}(on), std::hash<tarn::EnabledItem>{}(off));
    EXPECT_EQ((std::unordered_set<tarn::EnabledItem>{on, off}).size(), 2u);
    EXPECT_THROW(foundation::decode<tarn::EnabledItem>(Object{{"name", "x"}}), foundation::DecodingError);
}

}  // namespace
