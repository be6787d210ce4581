#include "Handlers/Connector.h"

#include <gtest/gtest.h>

#include "UpstreamConnection.h"
#include "../ProxyTestSupport.h"

namespace wirepath {
namespace {

TEST(ConnectorTest, RequestTargetsBecomeOriginForm) {
    struct Case {
        std::string_view target;
        std::string_view expected;
    };
    const Case cases[] = {
        {"http://a.test/a/b/?x=1", "/a/b/?x=1"},
        {"http://a.test/p%20q/", "/p%20q/"},
        {"http://user@a.test:8080/x#frag", "/x"},
        {"http://a.test", "/"},
        {"http://a.test?q", "/?q"},
        {"/already/origin?form", "/already/origin?form"},
        {"not a uri", "not a uri"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(Connector::originForm(std::string(c.target)), c.expected);
    }
}

TEST(ConnectorTest, PortsAreSignedDecimalIntegersOnly) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {"8080", 8080}, {"+443", 443}, {"-1", -1}, {"70000", 70000}, {"", std::nullopt},
        {"80a", std::nullopt}, {"1]", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Connector::portNumber(c.text), c.expected);
    }
}

TEST(ConnectorTest, DestinationIsRedirectedThenResolved) {
    ProxyOptions options;
    options.hostResolutions = {{"*.test", "10.0.0.9", false}, {"api.*", "127.0.0.1", true}};
    auto resolved = upstreamDestination("api.test", 80, options);
    EXPECT_EQ(resolved.host, "127.0.0.1");
    EXPECT_EQ(resolved.port, 80);
    ASSERT_EQ(resolved.steps.size(), 1u);
    EXPECT_EQ(resolved.steps[0], std::pair(LogEvent::resolvedHost, std::string("127.0.0.1")));

    options.redirectHost = "10.0.0.2";
    options.redirectPort = 8443;
    auto redirected = upstreamDestination("api.test", 80, options);
    EXPECT_EQ(redirected.host, "10.0.0.2") << "the resolution's pattern is matched against the redirected host";
    EXPECT_EQ(redirected.port, 8443);
    EXPECT_EQ(redirected.steps, (std::vector<std::pair<LogEvent, std::string>>{{LogEvent::redirectedHost, "10.0.0.2"},
                                                                                 {LogEvent::redirectedPort, "10.0.0.2"}}));
    EXPECT_EQ(connectableHost("[::1]"), "::1");
}

}  // namespace
}  // namespace wirepath
