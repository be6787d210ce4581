#include "net/Socks5ClientHandler.h"

#include "LoopbackHandlers.h"
#include "PeerProcess.h"
#include "TestCertificates.h"
#include "net/Bootstrap.h"
#include "net/NetError.h"
#include "net/TlsHandler.h"
#include "support/TestChannel.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace wirepath {
namespace {

using test::TestChannel;
using namespace std::string_literals;

const std::string kGreeting = "\x05\x01\x00"s;
const std::string kConnect = "\x05\x01\x00\x03\x0b"s + "example.com" + "\x01\xbb"s;
const std::string kSelected = "\x05\x00"s;
const std::string kSucceeded = "\x05\x00\x00\x01\x7f\x00\x00\x01\x1f\x90"s;

TEST(Socks5ClientHandlerTest, HoldsWritesUntilTheTunnelStandsThenLeaves) {
    TestChannel ch{std::make_shared<Socks5ClientHandler>("example.com", 443)};
    EXPECT_EQ(ch.readOutboundBytes(), kGreeting);
    Future<void> first = ch.writeOutbound(ByteBuffer::copyOf("client"));
    Future<void> second = ch.writeOutbound(ByteBuffer::copyOf("Hello"));

    ch.writeInbound(kSelected);
    EXPECT_EQ(ch.readOutboundBytes(), kConnect);
    EXPECT_FALSE(first.isDone());

    // The reply and the origin's first bytes in one read, cut inside the reply.
    ch.writeInbound(kSucceeded.substr(0, 3));
    ch.writeInbound(kSucceeded.substr(3) + "server bytes");
    EXPECT_EQ(ch.readOutboundBytes(), "clientHello");
    EXPECT_TRUE(first.isDone() && second.isDone());
    EXPECT_EQ(ch.readInbound<ByteBuffer>()->toString(), "server bytes");
    std::vector<UserEvent> events = ch.takeUserEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<SOCKSProxyEstablished>(events[0]));
    EXPECT_EQ(ch.pipeline().find<Socks5ClientHandler>(), nullptr);

    ch.writeInbound("more");
    EXPECT_EQ(ch.readInbound<ByteBuffer>()->toString(), "more");
    EXPECT_TRUE(ch.takeErrors().empty());
}

TEST(Socks5ClientHandlerTest, FailureFailsHeldWritesAndCloses) {
    struct Case {
        const char* name;
        std::string serverBytes;  // empty: the connection ends instead
        Socks5Error expected;
    };
    const Case cases[] = {
        {"refused by the target", kSelected + "\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00"s,
         Socks5Error::connectionRefused},
        {"authentication required", "\x05\xff"s, Socks5Error::noAcceptableMethod},
        {"connection ended", "", Socks5Error::closedDuringHandshake},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestChannel ch{std::make_shared<Socks5ClientHandler>("example.com", 443)};
        Future<void> held = ch.writeOutbound(ByteBuffer::copyOf("never sent"));
        if (c.serverBytes.empty()) {
            ch.closeFromPeer();
        } else {
            ch.writeInbound(c.serverBytes);
        }
        ASSERT_TRUE(held.isDone());
        EXPECT_TRUE(errorIs(held.waitResult().error(), c.expected));
        std::vector<std::exception_ptr> errors = ch.takeErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errorIs(errors[0], c.expected)) << describe(errors[0]);
        EXPECT_FALSE(ch.isActive());
        EXPECT_EQ(ch.readOutboundBytes().find("never sent"), std::string::npos);
    }
}

// A server that accepts the connection and never answers must not hold it (and the client behind it) forever.
TEST(Socks5ClientHandlerTest, AnUnfinishedHandshakeFailsAtTheDeadline) {
    using namespace std::chrono_literals;
    TestChannel silent{std::make_shared<Socks5ClientHandler>("example.com", 443, EventLoop::Instant{} + 10s)};
    Future<void> held = silent.writeOutbound(ByteBuffer::copyOf("never sent"));
    silent.writeInbound(kSelected);
    silent.advanceTime(9s);
    EXPECT_TRUE(silent.isActive());
    silent.advanceTime(1s);
    EXPECT_FALSE(silent.isActive());
    ASSERT_TRUE(held.isDone());
    EXPECT_TRUE(errorIs(held.waitResult().error(), Socks5Error::handshakeTimeout));
    std::vector<std::exception_ptr> errors = silent.takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errorIs(errors[0], Socks5Error::handshakeTimeout)) << describe(errors[0]);

    TestChannel prompt{std::make_shared<Socks5ClientHandler>("example.com", 443, EventLoop::Instant{} + 10s)};
    prompt.writeInbound(kSelected);
    prompt.writeInbound(kSucceeded);
    prompt.advanceTime(60s);
    EXPECT_TRUE(prompt.isActive()) << "the deadline ends with the handshake";
    EXPECT_TRUE(prompt.takeErrors().empty());
}

// A fetch through a real SOCKS5 server (dante) from a real origin (Python's http.server), both on loopback.
class Socks5ClientHandlerPeerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        directory_ = std::filesystem::temp_directory_path() / ("wirepath-socks-" + std::to_string(getpid()));
        std::filesystem::create_directories(directory_ / "site");
        std::ofstream(directory_ / "site" / "hello.txt") << "through the tunnel";
        originPort_ = test::freeLoopbackPort();
        origin_ = std::make_unique<test::PeerProcess>(std::vector<std::string>{
            tarn::test::python(), "-m", "http.server", std::to_string(originPort_), "--bind", "127.0.0.1",
            "--directory", (directory_ / "site").string()});

        socksPort_ = test::freeLoopbackPort();
        std::ofstream(directory_ / "danted.conf") << "logoutput: stderr\n"
                                                  << "internal: 127.0.0.1 port = " << socksPort_ << "\n"
                                                  << "external: 127.0.0.1\n"
                                                  << "socksmethod: none\n"
                                                  << "clientmethod: none\n"
                                                  << "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                                                  << "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 command: connect }\n";
        socks_ = std::make_unique<test::PeerProcess>(
            std::vector<std::string>{"/usr/sbin/danted", "-f", (directory_ / "danted.conf").string()});
        ASSERT_TRUE(test::waitForListener(originPort_)) << origin_->outputWithin(std::chrono::seconds(1));
        ASSERT_TRUE(test::waitForListener(socksPort_)) << socks_->outputWithin(std::chrono::seconds(1));
    }
    void TearDown() override {
        group_.shutdownGracefully();
        socks_.reset();
        origin_.reset();
        std::filesystem::remove_all(directory_);
    }

    // Connects to the SOCKS server, asks it for localhost:`targetPort`, and writes `request` at once;
    // with `tls`, the request goes through a TLS client behind the SOCKS handler, as upstream pipelines do.
    std::pair<std::string, std::vector<std::exception_ptr>> fetch(int targetPort, const std::string& request,
                                                                  std::shared_ptr<const TlsContext> tls = nullptr,
                                                                  const std::string& awaited = {}) {
        auto loop = group_.next();
        auto collector = std::make_shared<test::CollectingHandler>(*loop, awaited);
        auto channel = ClientBootstrap(loop)
                           .initializer([collector, targetPort, tls](Channel& ch) {
                               std::vector<std::shared_ptr<ChannelHandler>> handlers{
                                   std::make_shared<Socks5ClientHandler>("localhost", targetPort)};
                               if (tls) handlers.push_back(TlsHandler::client(tls, "localhost"));
                               handlers.push_back(collector);
                               return ch.pipeline().addHandlers(std::move(handlers));
                           })
                           .connect("127.0.0.1", socksPort_)
                           .wait();
        channel->writeAndFlush(ByteBuffer::copyOf(request));
        std::string received = collector->finished().wait();
        channel->close();
        channel->closeFuture().wait();
        return {received, collector->errors()};
    }

    EventLoopGroup group_{1};
    std::filesystem::path directory_;
    std::uint16_t originPort_ = 0;
    std::uint16_t socksPort_ = 0;
    std::unique_ptr<test::PeerProcess> origin_;
    std::unique_ptr<test::PeerProcess> socks_;
};

TEST_F(Socks5ClientHandlerPeerTest, FetchesThroughDante) {
    auto [response, errors] = fetch(originPort_, "GET /hello.txt HTTP/1.0\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(response.substr(0, 15), "HTTP/1.0 200 OK") << response;
    EXPECT_NE(response.find("\r\n\r\nthrough the tunnel"), std::string::npos) << response;
    EXPECT_TRUE(errors.empty());
}

TEST_F(Socks5ClientHandlerPeerTest, CarriesATlsHandshakeHeldUntilTheTunnelStands) {
    test::TestAuthority authority;
    test::writeCertificatePem(directory_ / "ca.pem", authority.ca.get());
    test::writeCertificatePem(directory_ / "leaf.pem", authority.leaf.get());
    test::writeKeyPem(directory_ / "leaf.key", authority.leafKey.get());
    ::setenv("SSL_CERT_FILE", (directory_ / "ca.pem").c_str(), 1);
    std::uint16_t tlsPort = test::freeLoopbackPort();
    test::PeerProcess tlsServer({"/usr/bin/openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(tlsPort),
                                 "-cert", (directory_ / "leaf.pem").string(), "-key",
                                 (directory_ / "leaf.key").string(), "-rev"});
    ASSERT_NE(tlsServer.readUntil("ACCEPT").find("ACCEPT"), std::string::npos);

    auto [response, errors] = fetch(tlsPort, "tunnel\n", TlsContext::client({}), "lennut");
    EXPECT_EQ(response.substr(0, 6), "lennut");
    EXPECT_TRUE(errors.empty());
}

TEST_F(Socks5ClientHandlerPeerTest, ReportsTheServersRefusal) {
    auto [response, errors] = fetch(test::freeLoopbackPort(), "GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(response, "");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errorIs(errors[0], Socks5Error::connectionRefused)) << describe(errors[0]);
}

}  // namespace
}  // namespace wirepath
