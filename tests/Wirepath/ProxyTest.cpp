#include "wirepath/Proxy.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "EndToEndTesting.h"
#include "ProxyTestSupport.h"
#include "support/HttpEchoServer.h"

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

// One keep-alive connection to the proxy, speaking just enough HTTP/1.1 for the echo origin's answers.
class ProxyClient {
public:
    explicit ProxyClient(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval timeout{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~ProxyClient() { ::close(fd_); }
    ProxyClient(const ProxyClient&) = delete;
    ProxyClient& operator=(const ProxyClient&) = delete;

    // The response body, or what went wrong.
    std::string get(const std::string& host, const std::string& path) {
        if (!connected_) return "not connected";
        std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return "send failed";
        std::size_t headEnd;
        while ((headEnd = received_.find("\r\n\r\n")) == std::string::npos)
            if (!receiveMore()) return "closed in the head: " + received_;
        std::string head = received_.substr(0, headEnd);
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
        auto lengthAt = head.find("content-length: ");
        if (lengthAt == std::string::npos || lengthAt > headEnd) return "no length: " + received_;
        std::size_t length = std::stoul(received_.substr(lengthAt + 16));
        while (received_.size() < headEnd + 4 + length)
            if (!receiveMore()) return "closed in the body: " + received_;
        std::string body = received_.substr(headEnd + 4, length);
        received_.erase(0, headEnd + 4 + length);
        return body;
    }

private:
    bool receiveMore() {
        char chunk[4096];
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        received_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    std::string received_;
};

// Counts what both event loops report.
class CountingDelegate final : public ProxyDelegate {
public:
    void log(const LogItem&) override { ++items; }
    std::atomic<int> items{0};
};

// The host's thread replaces the options and the delegate over and over while the limiters, Connector
// and the recording handlers read them on both event loops; run under ThreadSanitizer this is the
// check that every reader sees one whole record.
TEST(ProxyTest, OptionsAndDelegateReplacedWhileRequestsRun) {
    test::HttpEchoServer origin;
    const std::string host = "origin.test:" + std::to_string(origin.port());
    Object resolveOrigin{{"host", "origin.test"}, {"resolution", "127.0.0.1"}, {"isEnabled", true}};
    Object base{{"fileStorageEnabled", false}, {"hostResolutions", foundation::Array{resolveOrigin}}};
    auto proxy = makeTestProxy(base);
    proxy->start();

    // Two records that serve the same road, differing in fields each connection reads.
    Object changed = base;
    changed.set("hostResolutions",
                foundation::Array{Object{{"host", "*.nowhere.test"}, {"resolution", "10.0.0.1"}, {"isEnabled", true}}, resolveOrigin});
    changed.set("channelLimitEnabled", true);
    changed.set("channelLimit", std::int64_t{1000});
    changed.set("memoryLimitEnabled", false);
    changed.set("closeIdleChannels", true);
    changed.set("idleChannelTimeout", 60);
    changed.set("writeContentTypesLimited", true);
    const foundation::Value records[] = {test::defaultOptions(base), test::defaultOptions(changed)};

    std::atomic<bool> done{false};
    std::atomic<int> updates{0};
    auto delegate = std::make_shared<CountingDelegate>();
    std::thread updater([&] {
        while (!done) {
            int turn = updates++;
            proxy->update(records[turn % 2]);
            proxy->setDelegate(turn % 3 ? delegate : nullptr);
        }
    });
    // Fresh connections and kept-alive ones, until the updater has had its turns too (it is slow under the
    // sanitizers); the first wrong answer ends the run.
    std::string mismatch;
    for (int connection = 0; (connection < 60 || updates <= 60) && mismatch.empty(); ++connection) {
        ProxyClient client(*proxy->listeningPort());
        for (int request = 0; request < 3 && mismatch.empty(); ++request) {
            std::string path = "/" + std::to_string(connection) + "/" + std::to_string(request);
            if (auto answer = client.get(host, path); answer != "GET " + path + "\n") mismatch = path + ": " + answer;
        }
    }
    done = true;
    updater.join();
    proxy->stop();
    EXPECT_EQ(mismatch, "");
    EXPECT_GT(updates, 60);
    EXPECT_GT(delegate->items, 0);
}

// Counts the held messages it is handed, passing each on unchanged, and keeps what was recorded.
class HoldingDelegate final : public ProxyDelegate {
public:
    void interceptRequest(const Target&, const std::string&, const std::string&, const foundation::Data& data,
                          InterceptPromise promise) override {
        {
            std::lock_guard lock(mutex_);
            heldRequests.push_back(std::string(data.begin(), data.end()));
        }
        promise.succeed(data);
    }
    void interceptResponse(const Target&, const std::optional<std::string>&, const std::optional<std::string>&,
                           std::int64_t, const foundation::Data& data, InterceptPromise promise) override {
        {
            std::lock_guard lock(mutex_);
            ++heldResponses;
        }
        promise.succeed(data);
    }
    void didReceiveRequest(const foundation::UUID&, const Target&, const Transaction::Request& request,
                           const Transaction::Metrics&) override {
        std::lock_guard lock(mutex_);
        requests.push_back(request);
    }
    void didReceiveResponse(const foundation::UUID&, const Transaction::Response& response,
                            const Transaction::Metrics&) override {
        std::lock_guard lock(mutex_);
        responses.push_back(response);
    }

    template <class F> auto read(F f) {
        std::lock_guard lock(mutex_);
        return f();
    }
    std::vector<std::string> heldRequests;
    int heldResponses = 0;
    std::vector<Transaction::Request> requests;
    std::vector<Transaction::Response> responses;

private:
    std::mutex mutex_;
};

std::string headerText(const std::vector<Header>& headers, bool namesInLowerCase = false) {
    std::string text;
    for (const auto& header : headers) {
        std::string name = header.name;
        if (namesInLowerCase) std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        text += name + ": " + header.value + "\n";
    }
    return text;
}

// Interception turned on and off between the requests of one kept-alive connection: the request after
// the change is held (or passes) by the options in force when it arrives, and what is recorded of each
// exchange is the same whichever way it went.
TEST(ProxyTest, InterceptionFollowsTheOptionsFromOneRequestToTheNext) {
    test::HttpEchoServer origin;
    const std::string host = "origin.test:" + std::to_string(origin.port());
    Object resolveOrigin{{"host", "origin.test"}, {"resolution", "127.0.0.1"}, {"isEnabled", true}};
    Object off{{"fileStorageEnabled", false}, {"hostResolutions", foundation::Array{resolveOrigin}},
               {"interceptRequests", false}, {"interceptResponses", false}};
    Object requestsOnly = off;
    requestsOnly.set("interceptRequests", true);
    Object both = requestsOnly;
    both.set("interceptResponses", true);
    auto proxy = makeTestProxy(off);
    auto delegate = std::make_shared<HoldingDelegate>();
    proxy->setDelegate(delegate);
    proxy->start();

    struct Step {
        Object options;
        int heldRequests;  // held so far, after this step's request
        int heldResponses;
    };
    const Step steps[] = {{off, 0, 0}, {both, 1, 1}, {off, 1, 1}, {requestsOnly, 2, 1}, {both, 3, 2}, {off, 3, 2}};
    ProxyClient client(*proxy->listeningPort());
    int turn = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE("step " + std::to_string(turn++));
        proxy->update(test::defaultOptions(step.options));
        ASSERT_EQ(client.get(host, "/same"), "GET /same\n");
        EXPECT_EQ(delegate->read([&] { return static_cast<int>(delegate->heldRequests.size()); }), step.heldRequests);
        EXPECT_EQ(delegate->read([&] { return delegate->heldResponses; }), step.heldResponses);
    }
    EXPECT_TRUE(delegate->read([&] { return delegate->heldRequests.front().starts_with("GET /same HTTP/1.1\r\n"); }));

    const std::size_t count = std::size(steps);
    ASSERT_TRUE(test::eventually([&] { return delegate->read([&] { return delegate->responses.size() == count; }); }));
    proxy->stop();
    auto requests = delegate->read([&] { return delegate->requests; });
    auto responses = delegate->read([&] { return delegate->responses; });
    ASSERT_EQ(requests.size(), count);
    for (std::size_t i = 1; i < count; ++i) {
        SCOPED_TRACE("exchange " + std::to_string(i));
        EXPECT_EQ(requests[i].method + " " + requests[i].uri + " " + requests[i].version,
                  requests[0].method + " " + requests[0].uri + " " + requests[0].version);
        EXPECT_EQ(headerText(requests[i].headers), headerText(requests[0].headers));
        EXPECT_EQ(requests[i].body, requests[0].body);
        EXPECT_EQ(responses[i].status, responses[0].status);
        EXPECT_EQ(responses[i].version, responses[0].version);
        // A held response goes on framed by its whole body's length, in a field of the engine's writing.
        bool held = steps[i].heldResponses > steps[i - 1].heldResponses;
        EXPECT_EQ(headerText(responses[i].headers, held), headerText(responses[0].headers, held));
        EXPECT_EQ(responses[i].body, responses[0].body);
    }
}

// With every message held, a kept-alive connection whose next request goes to another origin leaves its
// interception handlers with the first origin's road: the second request is held once and answered by its
// own origin, and so is a third back to the first.
TEST(ProxyTest, HeldRequestsFollowTheirConnectionToAnotherOrigin) {
    test::HttpEchoServer first, second;
    Object resolveOrigin{{"host", "origin.test"}, {"resolution", "127.0.0.1"}, {"isEnabled", true}};
    auto proxy = makeTestProxy(Object{{"fileStorageEnabled", false}, {"hostResolutions", foundation::Array{resolveOrigin}},
                                      {"interceptRequests", true}, {"interceptResponses", true}});
    auto delegate = std::make_shared<HoldingDelegate>();
    proxy->setDelegate(delegate);
    proxy->start();
    ProxyClient client(*proxy->listeningPort());
    const std::uint16_t ports[] = {first.port(), second.port(), first.port()};
    int turn = 0;
    for (std::uint16_t port : ports) {
        SCOPED_TRACE("request " + std::to_string(turn));
        const std::string path = "/" + std::to_string(turn++);
        ASSERT_EQ(client.get("origin.test:" + std::to_string(port), path), "GET " + path + "\n");
        EXPECT_EQ(delegate->read([&] { return static_cast<int>(delegate->heldRequests.size()); }), turn);
        EXPECT_EQ(delegate->read([&] { return delegate->heldResponses; }), turn);
    }
    proxy->stop();
    EXPECT_EQ(first.connectionsAccepted(), 2);
    EXPECT_EQ(second.connectionsAccepted(), 1);
}

}  // namespace
}  // namespace wirepath

namespace wirepath {
namespace {

// Counts the CONNECT requests the proxy has read, for a test to wait until a number of them have come in.
class ConnectCountingDelegate final : public ProxyDelegate {
public:
    void log(const LogItem& item) override {
        if (item.event != LogEvent::receivedConnectRequest) return;
        std::lock_guard lock(mutex_);
        ++read_;
        changed_.notify_all();
    }
    // Whether `count` have been read; gives up after a long while, so that a proxy that reads none fails the
    // test instead of hanging it.
    bool waitForRead(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return read_ >= count; });
    }
    int read() {
        std::lock_guard lock(mutex_);
        return read_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int read_ = 0;
};

// Requests read while stop() waits for the loops to end ask the proxy for its listening port: stop()
// must not hold what they wait for. The flood is under way, its requests read by the proxy, before stop().
TEST(ProxyStopTest, StopsWhileRequestsArrive) {
    constexpr int kReadBeforeStop = 50;
    auto proxy = test::makeTestProxy();
    auto delegate = std::make_shared<ConnectCountingDelegate>();
    proxy->setDelegate(delegate);
    proxy->start();
    const auto port = *proxy->listeningPort();
    std::atomic<bool> sending{true};
    std::thread client([&] {
        const std::string connect = "CONNECT 127.0.0.1:1 HTTP/1.1\r\n\r\n";
        while (sending) {
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(port);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                ::send(fd, connect.data(), connect.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
    });
    const bool flooded = delegate->waitForRead(kReadBeforeStop);
    auto stopped = std::async(std::launch::async, [&] { proxy->stop(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "stop() hangs";
    sending = false;
    client.join();
    if (stopped.valid()) stopped.wait();
    EXPECT_TRUE(flooded) << "the proxy read " << delegate->read() << " CONNECT requests before stop()";
}

}  // namespace
}  // namespace wirepath
