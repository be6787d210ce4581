#include "UpstreamConnection.h"

#include <gtest/gtest.h>

namespace wirepath {
namespace {

TEST(UpstreamConnectionTest, ProxyAuthorizationOnlyWithEnabledAsciiCredentials) {
    struct Case {
        const char* name;
        HTTPProxyConfiguration proxy;
        std::optional<std::string> expected;
    };
    auto proxy = [](std::optional<std::string> username, std::optional<std::string> password, bool enabled) {
        return HTTPProxyConfiguration{.host = "proxy.test", .port = 3128, .username = std::move(username),
                                      .password = std::move(password), .isAuthenticationEnabled = enabled, .isEnabled = true};
    };
    const Case cases[] = {
        {"user and password", proxy("user", "secret", true), "Basic dXNlcjpzZWNyZXQ="},
        {"empty password still sends the colon", proxy("user", "", true), "Basic dXNlcjo="},
        {"no password", proxy("user", std::nullopt, true), std::nullopt},
        {"non-ASCII password", proxy("user", "s\xc3\xa9same", true), std::nullopt},
        {"authentication switched off", proxy("user", "secret", false), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = proxyAuthorization(c.proxy);
        EXPECT_EQ(field.has_value(), c.expected.has_value());
        if (field && c.expected) {
            EXPECT_EQ(field->first, "Proxy-Authorization");
            EXPECT_EQ(field->second, *c.expected);
        }
    }
}

TEST(UpstreamConnectionTest, TheConnectsKindChoosesTheConnectProxy) {
    ProxyOptions options;
    options.httpProxy.host = "plain.proxy";
    options.httpProxy.isEnabled = true;
    options.httpsProxy.host = "tls.proxy";
    options.socksProxy.host = "socks.proxy";
    options.socksProxy.isEnabled = true;

    auto plain = planUpstreamConnect("origin.test", 80, false, options);
    ASSERT_TRUE(plain.connectProxy && plain.socksProxy);
    EXPECT_EQ(plain.connectProxy->host, "plain.proxy");
    EXPECT_EQ(plain.socksProxy->host, "socks.proxy");

    auto tls = planUpstreamConnect("origin.test", 443, true, options);
    EXPECT_FALSE(tls.connectProxy) << "a TLS connect uses only httpsProxy, here disabled";
    options.socksProxy.isEnabled = false;
    EXPECT_FALSE(planUpstreamConnect("origin.test", 80, false, options).socksProxy);
}

TEST(UpstreamConnectionTest, ConnectTimeoutIsTheConfiguredOneElseTenSeconds) {
    ProxyOptions options;
    options.connectionTimeout = 3;
    EXPECT_EQ(connectTimeout(options), std::chrono::seconds(10));
    options.connectionTimeoutEnabled = true;
    EXPECT_EQ(connectTimeout(options), std::chrono::seconds(3));
    options.connectionTimeout = std::numeric_limits<std::int64_t>::max();
    EXPECT_GT(connectTimeout(options), std::chrono::hours(24 * 365 * 100)) << "saturates instead of overflowing";
}

}  // namespace
}  // namespace wirepath
