#include "net/TlsHandler.h"

#include "LoopbackHandlers.h"
#include "PeerProcess.h"
#include "TestCertificates.h"
#include "net/Bootstrap.h"
#include "net/NetError.h"
#include "support/TestChannel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace wirepath {
namespace {

using test::TestChannel;

template <class Event>
int countEvents(const std::vector<UserEvent>& events) {
    int count = 0;
    for (const UserEvent& event : events) count += std::holds_alternative<Event>(event) ? 1 : 0;
    return count;
}

std::vector<std::error_code> errorCodes(TestChannel& channel) {
    std::vector<std::error_code> codes;
    for (const std::exception_ptr& error : channel.takeErrors()) codes.push_back(errorCodeOf(error).value());
    return codes;
}

std::string readAllInbound(TestChannel& channel) {
    std::string text;
    while (auto bytes = channel.readInbound<ByteBuffer>()) text += bytes->toString();
    return text;
}

class TlsHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        caFile_ = std::filesystem::temp_directory_path() / ("wirepath-tls-handler-" + std::to_string(getpid()) + ".pem");
        test::writeCertificatePem(caFile_, authority_.ca.get());
        ::setenv("SSL_CERT_FILE", caFile_.c_str(), 1);
        std::vector<X509*> chain = authority_.chain();
        serverContext_ = TlsContext::server(chain, authority_.leafKey.get());
        clientContext_ = TlsContext::client({});
    }
    void TearDown() override { std::filesystem::remove(caFile_); }

    // Moves what each side has flushed to the other until both fall quiet; `byteByByte` cuts every flight
    // into single-byte reads.
    static void shuttle(TestChannel& client, TestChannel& server, bool byteByByte = false) {
        for (int round = 0; round < 20; ++round) {
            std::string toServer = client.readOutboundBytes();
            std::string toClient = server.readOutboundBytes();
            if (toServer.empty() && toClient.empty()) return;
            auto deliver = [byteByByte](TestChannel& to, const std::string& bytes) {
                if (bytes.empty() || !to.isActive()) return;
                if (!byteByByte) return to.writeInbound(bytes);
                for (char byte : bytes) to.writeInbound(std::string_view(&byte, 1));
            };
            deliver(server, toServer);
            deliver(client, toClient);
        }
    }

    test::TestAuthority authority_;
    std::filesystem::path caFile_;
    std::shared_ptr<const TlsContext> serverContext_;
    std::shared_ptr<const TlsContext> clientContext_;
};

TEST_F(TlsHandlerTest, HoldsEarlyWritesUntilTheHandshakeThenRelaysBothWays) {
    TestChannel client{TlsHandler::client(clientContext_, "localhost")};
    TestChannel server{TlsHandler::server(serverContext_)};
    Future<void> early = client.writeOutbound(ByteBuffer::copyOf("GET / HTTP/1.1\r\n\r\n"));
    EXPECT_FALSE(early.isDone());

    shuttle(client, server, /*byteByByte=*/true);
    EXPECT_TRUE(early.isDone());
    EXPECT_EQ(countEvents<TLSHandshakeCompleted>(client.takeUserEvents()), 1);
    EXPECT_EQ(countEvents<TLSHandshakeCompleted>(server.takeUserEvents()), 1);
    EXPECT_EQ(readAllInbound(server), "GET / HTTP/1.1\r\n\r\n");

    Future<void> answer = server.writeOutbound(ByteBuffer::copyOf("HTTP/1.1 204 No Content\r\n\r\n"));
    EXPECT_TRUE(answer.isDone());
    shuttle(client, server);
    EXPECT_EQ(readAllInbound(client), "HTTP/1.1 204 No Content\r\n\r\n");
    EXPECT_TRUE(client.takeErrors().empty());
    EXPECT_TRUE(server.takeErrors().empty());
}

TEST_F(TlsHandlerTest, CloseSendsCloseNotifyAndThePeerClosesCleanly) {
    TestChannel client{TlsHandler::client(clientContext_, "localhost")};
    TestChannel server{TlsHandler::server(serverContext_)};
    shuttle(client, server);

    client.writeOutbound(ByteBuffer::copyOf("bye"));
    Future<void> closed = client.channel().close();
    client.runPendingTasks();
    std::string lastFlight = client.readOutboundBytes();
    EXPECT_TRUE(closed.isDone());
    EXPECT_FALSE(client.isActive());

    server.writeInbound(lastFlight);
    EXPECT_EQ(readAllInbound(server), "bye");
    EXPECT_EQ(countEvents<TLSShutdownCompleted>(server.takeUserEvents()), 1);
    EXPECT_FALSE(server.isActive());
    EXPECT_TRUE(errorCodes(server).empty());
    EXPECT_TRUE(errorCodes(client).empty());
}

TEST_F(TlsHandlerTest, ReportsHowTheConnectionEnded) {
    struct Case {
        const char* name;
        bool completesHandshake;
        std::error_code expected;
    };
    const Case cases[] = {
        {"peer vanished during the handshake", false, TlsError::handshakeFailed},
        {"peer vanished without close_notify", true, TlsError::uncleanShutdown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestChannel client{TlsHandler::client(clientContext_, "localhost")};
        TestChannel server{TlsHandler::server(serverContext_)};
        if (c.completesHandshake) shuttle(client, server);
        client.closeFromPeer();
        EXPECT_EQ(errorCodes(client), std::vector<std::error_code>{c.expected});
    }
}

TEST_F(TlsHandlerTest, FailedVerificationFailsHeldWritesAndClosesBothEnds) {
    TestChannel client{TlsHandler::client(clientContext_, "other.example")};
    TestChannel server{TlsHandler::server(serverContext_)};
    Future<void> held = client.writeOutbound(ByteBuffer::copyOf("secret"));
    shuttle(client, server);

    ASSERT_TRUE(held.isDone());
    EXPECT_TRUE(errorIs(held.waitResult().error(), TlsError::handshakeFailed));
    std::vector<std::exception_ptr> errors = client.takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errorIs(errors[0], TlsError::handshakeFailed));
    EXPECT_NE(describe(errors[0]).find("hostname mismatch"), std::string::npos) << describe(errors[0]);
    EXPECT_FALSE(client.isActive());
    // The client's alert reaches the server, which fails its handshake too and never sees the secret.
    EXPECT_EQ(errorCodes(server), std::vector<std::error_code>{TlsError::handshakeFailed});
    EXPECT_EQ(readAllInbound(server), "");
}

TEST_F(TlsHandlerTest, AnswersBytesThatAreNotTlsWithAnAlertAndCloses) {
    TestChannel server{TlsHandler::server(serverContext_)};
    server.writeInbound("GET / HTTP/1.1\r\nHost: example.com\r\n\r\n");
    EXPECT_EQ(errorCodes(server), std::vector<std::error_code>{TlsError::handshakeFailed});
    EXPECT_FALSE(server.isActive());
    EXPECT_EQ(readAllInbound(server), "");
}

}  // namespace
}  // namespace wirepath

namespace wirepath {
namespace {

using test::PeerProcess;

// Real peers on loopback: openssl(1) as client and as server.
class TlsHandlerPeerTest : public TlsHandlerTest {
  protected:
    void SetUp() override {
        TlsHandlerTest::SetUp();
        directory_ = std::filesystem::temp_directory_path() / ("wirepath-tls-peer-" + std::to_string(getpid()));
        std::filesystem::create_directories(directory_);
        test::writeCertificatePem(directory_ / "ca.pem", authority_.ca.get());
        test::writeCertificatePem(directory_ / "leaf.pem", authority_.leaf.get());
        test::writeKeyPem(directory_ / "leaf.key", authority_.leafKey.get());
    }
    void TearDown() override {
        group_.shutdownGracefully();
        std::filesystem::remove_all(directory_);
        TlsHandlerTest::TearDown();
    }

    EventLoopGroup group_{1};
    std::filesystem::path directory_;
};

TEST_F(TlsHandlerPeerTest, OpensslClientTalksToATlsEchoServer) {
    auto serverContext = serverContext_;
    auto listener = ServerBootstrap(group_)
                        .childInitializer([serverContext](Channel& channel) {
                            return channel.pipeline().addHandlers(
                                {TlsHandler::server(serverContext), std::make_shared<test::EchoHandler>()});
                        })
                        .bind(*SocketAddress::fromLiteral("127.0.0.1", 0))
                        .wait();
    std::string port = std::to_string(listener->localAddress()->port);

    for (const char* protocol : {"-tls1_2", "-tls1_3"}) {
        SCOPED_TRACE(protocol);
        PeerProcess client({"/usr/bin/openssl", "s_client", "-connect", "127.0.0.1:" + port, "-servername",
                            "localhost", "-verify_hostname", "localhost", "-CAfile", (directory_ / "ca.pem").string(),
                            "-verify_return_error", "-quiet", protocol});
        client.write("echo through TLS\n");
        std::string output = client.readUntil("echo through TLS");
        EXPECT_NE(output.find("verify return:1"), std::string::npos) << output;
        EXPECT_NE(output.find("echo through TLS"), std::string::npos) << output;
    }
    listener->close().wait();
}

TEST_F(TlsHandlerPeerTest, ClientVerifiesAndTalksToOpensslServer) {
    std::uint16_t port = test::freeLoopbackPort();
    PeerProcess server({"/usr/bin/openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                        (directory_ / "leaf.pem").string(), "-key", (directory_ / "leaf.key").string(), "-rev"});
    ASSERT_NE(server.readUntil("ACCEPT").find("ACCEPT"), std::string::npos);

    struct Case {
        const char* name;
        std::string serverName;
        std::string expectedText;
        std::error_code expectedError;
    };
    const Case cases[] = {
        {"matching name", "localhost", "olleh", {}},
        {"matching address", "127.0.0.1", "olleh", {}},
        {"other name", "elsewhere.example", "", TlsError::handshakeFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto loop = group_.next();
        auto collector = std::make_shared<test::CollectingHandler>(*loop);
        auto clientContext = clientContext_;
        std::string serverName = c.serverName;
        auto channel = ClientBootstrap(loop)
                           .initializer([clientContext, serverName, collector](Channel& ch) {
                               return ch.pipeline().addHandlers({TlsHandler::client(clientContext, serverName), collector});
                           })
                           .connect("127.0.0.1", port)
                           .wait();
        channel->writeAndFlush(ByteBuffer::copyOf("hello\n"));
        // s_server -rev answers each line reversed.
        std::string received = collector->finished().wait();
        channel->close();
        channel->closeFuture().wait();
        EXPECT_EQ(received.substr(0, c.expectedText.size()), c.expectedText);
        std::vector<std::error_code> errors;
        for (const std::exception_ptr& error : collector->errors()) errors.push_back(errorCodeOf(error).value());
        EXPECT_EQ(errors, c.expectedError ? std::vector<std::error_code>{c.expectedError} : std::vector<std::error_code>{});
    }
}

}  // namespace
}  // namespace wirepath
