#include "wirepath/Proxy.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ProxyTestSupport.h"

namespace wirepath {
namespace {

using foundation::Object;
using test::makeTestProxy;
using test::RecordingDelegate;

// A loopback port held open by a plain socket, so a bind to it fails.
class TakenPort {
public:
    TakenPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 1);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~TakenPort() { ::close(fd_); }
    std::int64_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

std::vector<LogEvent> events(const RecordingDelegate& delegate) {
    std::vector<LogEvent> seen;
    for (const auto& item : delegate.items) seen.push_back(item.event);
    return seen;
}

TEST(ProxyTest, StartsOnceStopsOnceAndLogsBoth) {
    auto proxy = makeTestProxy();
    auto delegate = std::make_shared<RecordingDelegate>();
    proxy->setDelegate(delegate);
    proxy->stop();  // never started: nothing happens
    proxy->start();
    proxy->start();
    ASSERT_EQ(proxy->state(), Proxy::State::listening);
    auto address = *proxy->listeningAddress();
    EXPECT_EQ(address, "[IPv4]127.0.0.1:" + std::to_string(*proxy->listeningPort()));
    proxy->stop();
    proxy->stop();
    EXPECT_EQ(events(*delegate), (std::vector{LogEvent::proxyStarted, LogEvent::proxyStopped}));
    EXPECT_EQ(delegate->items[0].address, address);
    EXPECT_EQ(delegate->items[1].address, address);
    // A Proxy serves one run.
    try {
        proxy->start();
        ADD_FAILURE() << "start() after stop() succeeded";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), ProxyLifecycleError::alreadyStopped);
    }
}

TEST(ProxyTest, FailedStartLeavesTheProxyStoppedSoARetryMayBind) {
    TakenPort taken;
    auto proxy = makeTestProxy(Object{{"listenerPort", taken.port()}});
    auto delegate = std::make_shared<RecordingDelegate>();
    proxy->setDelegate(delegate);
    EXPECT_THROW(proxy->start(), std::system_error);
    EXPECT_EQ(proxy->state(), Proxy::State::shutdown);

    struct Case {
        std::string_view name;
        Object options;
        ProxyLifecycleError expected;
    };
    const Case refused[] = {
        {"host name", Object{{"listenerAddress", "localhost"}}, ProxyLifecycleError::invalidListenerAddress},
        {"port above 65535", Object{{"listenerPort", std::int64_t{65536}}}, ProxyLifecycleError::invalidListenerPort},
        {"negative port", Object{{"listenerPort", std::int64_t{-1}}}, ProxyLifecycleError::invalidListenerPort},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        proxy->update(test::defaultOptions(c.options));
        try {
            proxy->start();
            ADD_FAILURE() << "started";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), c.expected);
        }
        EXPECT_EQ(proxy->state(), Proxy::State::shutdown);
    }
    proxy->update(test::defaultOptions(Object{{"listenerAddress", "::1"}}));
    proxy->start();
    EXPECT_EQ(*proxy->listeningAddress(), "[IPv6]::1:" + std::to_string(*proxy->listeningPort()));
    proxy->stop();
    EXPECT_EQ(events(*delegate), (std::vector{LogEvent::proxyStarted, LogEvent::proxyStopped}));
}

TEST(ProxyTest, RefusedUpdateKeepsTheOptionsAndEncodedOptionsRoundTrip) {
    auto proxy = makeTestProxy(Object{{"channelLimit", std::int64_t{7}}});
    auto incomplete = test::defaultOptions();
    incomplete.get<Object>()->erase("fileStorageMaxSize");
    EXPECT_THROW(proxy->update(incomplete), foundation::DecodingError);
    EXPECT_EQ(proxy->options()->channelLimit, 7);

    auto encoded = proxy->encodedOptions();
    ASSERT_TRUE(encoded.has_value());
    EXPECT_FALSE(encoded->get<Object>()->contains("redirectHost"));
    proxy->update(*encoded);
    EXPECT_EQ(proxy->options()->dictionary(), *encoded);
}

TEST(ProxyTest, ConstructionRefusesBadOptionsNamingTheKey) {
    auto options = test::defaultOptions(Object{{"forceTLS", std::int64_t{1}}});
    try {
        test::makeTestProxy(*options.get<Object>());
        ADD_FAILURE() << "made";
    } catch (const foundation::DecodingError& error) {
        EXPECT_NE(std::string(error.what()).find("forceTLS"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace wirepath
