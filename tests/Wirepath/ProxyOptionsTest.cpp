#include "wirepath/ProxyOptions.h"

#include <gtest/gtest.h>

#include "GoldenJSON.h"

namespace wirepath {
namespace {

using foundation::DecodingErrorKind;
using foundation::Object;
using foundation::Value;
using test::expectDecodingFailure;
using test::expectRoundTrip;
using test::fixture;

Value golden() { return fixture("options.json"); }

Value with(std::string_view key, Value value) {
    Value options = golden();
    options.get<Object>()->set(std::string(key), std::move(value));
    return options;
}

Value without(std::string_view key) {
    Value options = golden();
    options.get<Object>()->erase(key);
    return options;
}

TEST(ProxyOptionsTest, RoundTripAllThirtyEightKeysInOrder) {
    const ProxyOptions options = expectRoundTrip<ProxyOptions>(golden());
    EXPECT_EQ(golden().get<Object>()->size(), 38u);
    EXPECT_EQ(options.redirectHost, "staging.example.com");
    EXPECT_EQ(options.redirectPort, 8443);
    EXPECT_EQ(options.httpProxy.username, "alice");
    EXPECT_FALSE(options.httpsProxy.username);
    EXPECT_EQ(options.tlsHostsExclude.at(1), (EnabledItem{"bank.example", false}));
    EXPECT_EQ(options.interceptRules.at(0).value, "POST");
    EXPECT_EQ(options.rewrites.at(0).responseEdit.status, 418);
    EXPECT_EQ(options.idleChannelTimeout, 12.5);
    EXPECT_EQ(options.fileStorageURL, "file:///var/mobile/Containers/Shared/AppGroup/data/");
    EXPECT_EQ(ProxyOptions::fromJSON(options.json()).json(), options.json());
}

TEST(ProxyOptionsTest, RedirectKeysAreOptional) {
    Value bare = without("redirectHost");
    bare.get<Object>()->erase("redirectPort");
    const ProxyOptions options = ProxyOptions::fromDictionary(bare);
    EXPECT_FALSE(options.redirectHost);
    EXPECT_FALSE(options.redirectPort);
    const Value encoded = options.dictionary();
    EXPECT_FALSE(encoded.get<Object>()->contains("redirectHost"));
    EXPECT_FALSE(encoded.get<Object>()->contains("redirectPort"));
    EXPECT_FALSE(ProxyOptions::fromDictionary(with("redirectHost", nullptr)).redirectHost);
}

// No defaults: any of the 36 required keys missing or null refuses the whole record, naming the key.
TEST(ProxyOptionsTest, EveryRequiredKeyIsRequired) {
    const Value options = golden();
    for (const auto& member : *options.get<Object>()) {
        if (member.key == "redirectHost" || member.key == "redirectPort") continue;
        SCOPED_TRACE(member.key);
        expectDecodingFailure<ProxyOptions>(foundation::toJSON(without(member.key)),
                                            {DecodingErrorKind::keyNotFound, {member.key}});
        expectDecodingFailure<ProxyOptions>(foundation::toJSON(with(member.key, nullptr)),
                                            {DecodingErrorKind::valueNotFound, {member.key}});
    }
}

TEST(ProxyOptionsTest, JSONKindsAreStrict) {
    const struct {
        std::string_view name;
        Value options;
        test::ExpectedFailure failure;
    } cases[] = {
        {"number for a boolean", with("forceTLS", 1), {DecodingErrorKind::typeMismatch, {"forceTLS"}}},
        {"fraction for an integer", with("listenerPort", 8080.5), {DecodingErrorKind::dataCorrupted, {"listenerPort"}}},
        {"text for an integer", with("channelLimit", "256"), {DecodingErrorKind::typeMismatch, {"channelLimit"}}},
        {"invalid URL", with("fileStorageURL", "file:///a b"),
         {DecodingErrorKind::dataCorrupted, {"fileStorageURL"}, "Invalid URL string."}},
        {"empty URL", with("fileStorageURL", ""),
         {DecodingErrorKind::dataCorrupted, {"fileStorageURL"}, "Invalid URL string."}},
        {"one bad rule refuses the record", with("interceptRules", foundation::Array{Object{{"isEnabled", true}}}),
         {DecodingErrorKind::keyNotFound, {"interceptRules", "Index 0", "part"}}},
        {"not a dictionary", Value(foundation::Array{}), {DecodingErrorKind::typeMismatch, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectDecodingFailure<ProxyOptions>(foundation::toJSON(c.options), c.failure);
    }
}

TEST(ProxyOptionsTest, LenientWhereTheKindAllows) {
    EXPECT_EQ(ProxyOptions::fromDictionary(with("idleChannelTimeout", 5)).idleChannelTimeout, 5.0);
    EXPECT_EQ(ProxyOptions::fromDictionary(with("listenerPort", 70000)).listenerPort, 70000);
    EXPECT_TRUE(ProxyOptions::fromDictionary(with("hostAddedKey", "ignored")).tlsProxyEnabled);
    EXPECT_EQ(ProxyOptions::fromJSON(foundation::toJSON(with("listenerPort", 9090.0))).listenerPort, 9090);
}

TEST(ProxyOptionsTest, FileStorageDirectoryComesFromAFileURL) {
    const struct {
        std::string_view url;
        std::optional<std::filesystem::path> directory;
    } cases[] = {
        {"file:///var/data/", "/var/data/"},
        {"FILE://localhost/tmp/body%20files", "/tmp/body files"},
        {"file:///tmp/a?query#fragment", "/tmp/a"},
        {"file://otherhost/tmp", std::nullopt},
        {"https://example.com/tmp", std::nullopt},
        {"/tmp/plain/path", std::nullopt},
        {"file:///tmp/nul%00byte", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ProxyOptions options;
        options.fileStorageURL = c.url;
        EXPECT_EQ(options.fileStorageDirectory(), c.directory);
    }
}

TEST(ProxyOptionsTest, URLText) {
    const struct {
        std::string_view text;
        bool valid;
    } cases[] = {
        {"file:///private/var/data/", true},
        {"file:///tmp/body%20files/", true},
        {"relative/path", true},
        {"https://user@host:8080/p?q=1#f", true},
        {"", false},
        {"file:///a b", false},
        {"file:///50%", false},
        {"file:///%zz", false},
        {"1file:///x", false},
        {"file:///\xC3\xA9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isValidURLText(c.text), c.valid);
    }
}

}  // namespace
}  // namespace wirepath
