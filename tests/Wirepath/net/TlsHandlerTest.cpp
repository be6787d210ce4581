#include "net/TlsHandler.h"

#include "TestCertificates.h"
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
