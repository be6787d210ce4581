#include "net/TlsEngine.h"

#include "TestCertificates.h"

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace wirepath {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes takeCiphertext(TlsEngine& engine) {
    Bytes out(engine.pendingCiphertext());
    out.resize(engine.readCiphertext(out));
    return out;
}

std::string takePlaintext(TlsEngine& engine, std::error_code& error) {
    std::string text;
    std::uint8_t buffer[5000];
    for (;;) {
        TlsEngine::Read read = engine.readPlaintext(buffer);
        if (read.error) error = read.error;
        if (read.size == 0) return text;
        text.append(reinterpret_cast<const char*>(buffer), read.size);
    }
}

// Delivers `bytes` in two pieces cut at `split` (clamped), as a socket might.
std::error_code deliver(TlsEngine& to, const Bytes& bytes, std::size_t split) {
    std::span<const std::uint8_t> all(bytes);
    std::size_t cut = std::min(split, all.size());
    if (std::error_code error = to.receiveCiphertext(all.first(cut))) return error;
    return to.receiveCiphertext(all.subspan(cut));
}

// Runs the handshake to its end (either side established or failed), shuttling each flight whole.
void shuttle(TlsEngine& client, TlsEngine& server, std::size_t split = SIZE_MAX) {
    for (int round = 0; round < 10; ++round) {
        Bytes toServer = takeCiphertext(client);
        Bytes toClient = takeCiphertext(server);
        if (toServer.empty() && toClient.empty()) return;
        if (!toServer.empty()) deliver(server, toServer, split);
        if (!toClient.empty()) deliver(client, toClient, split);
    }
}

class TlsEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        directory_ = std::filesystem::temp_directory_path() / ("wirepath-tls-" + std::to_string(getpid()));
        std::filesystem::create_directories(directory_);
        test::writeCertificatePem(directory_ / "ca.pem", authority_.ca.get());
        test::writeCertificatePem(directory_ / "other-ca.pem", otherAuthority_.ca.get());
        trustOnly("ca.pem");
        std::vector<X509*> chain = authority_.chain();
        serverContext_ = TlsContext::server(chain, authority_.leafKey.get());
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    // The client context reads SSL_CERT_FILE when it is made, as it reads the system store in production.
    void trustOnly(const char* file) { ::setenv("SSL_CERT_FILE", (directory_ / file).c_str(), 1); }

    test::TestAuthority authority_;
    test::TestAuthority otherAuthority_;
    std::filesystem::path directory_;
    std::shared_ptr<const TlsContext> serverContext_;
};

TEST_F(TlsEngineTest, HandshakeAndDataSurviveFlightsCutAtEveryOffset) {
    auto clientContext = TlsContext::client({});
    std::size_t longestFlight = 0;
    for (std::size_t split = 0; split == 0 || split < longestFlight; ++split) {
        SCOPED_TRACE(split);
        TlsEngine client = TlsEngine::client(clientContext, "localhost");
        TlsEngine server = TlsEngine::server(serverContext_);
        // Written before the handshake: held, then sent first once it completes.
        ASSERT_FALSE(client.writePlaintext(bytesOf("early ")));
        ASSERT_FALSE(client.startHandshake());
        for (int round = 0; round < 10; ++round) {
            Bytes toServer = takeCiphertext(client);
            Bytes toClient = takeCiphertext(server);
            longestFlight = std::max({longestFlight, toServer.size(), toClient.size()});
            if (toServer.empty() && toClient.empty()) break;
            ASSERT_FALSE(deliver(server, toServer, split)) << server.errorDetail();
            ASSERT_FALSE(deliver(client, toClient, split)) << client.errorDetail();
        }
        ASSERT_EQ(client.state(), TlsEngine::State::established);
        ASSERT_EQ(server.state(), TlsEngine::State::established);
        EXPECT_TRUE(client.takeHandshakeCompleted());
        EXPECT_FALSE(client.takeHandshakeCompleted());
        EXPECT_TRUE(server.takeHandshakeCompleted());

        ASSERT_FALSE(client.writePlaintext(bytesOf("hello")));
        std::error_code error;
        deliver(server, takeCiphertext(client), split);
        EXPECT_EQ(takePlaintext(server, error), "early hello");
        ASSERT_FALSE(server.writePlaintext(bytesOf("world")));
        deliver(client, takeCiphertext(server), split);
        EXPECT_EQ(takePlaintext(client, error), "world");
        EXPECT_FALSE(error);
    }
}

TEST_F(TlsEngineTest, ClientVerifiesChainAndIdentity) {
    struct Case {
        const char* name;
        const char* trusted;
        std::string serverName;
        bool verifies;
        std::error_code expected;
        const char* detail;
    };
    const Case cases[] = {
        {"matching host name", "ca.pem", "localhost", true, {}, ""},
        {"matching IP address", "ca.pem", "127.0.0.1", true, {}, ""},
        {"other host name", "ca.pem", "example.test", true, TlsError::handshakeFailed, "hostname mismatch"},
        {"other IP address", "ca.pem", "127.0.0.2", true, TlsError::handshakeFailed, "IP address mismatch"},
        {"untrusted root", "other-ca.pem", "localhost", true, TlsError::handshakeFailed,
         "self-signed certificate in certificate chain"},
        {"zero byte in name", "ca.pem", std::string("localhost\0.evil", 15), true, TlsError::handshakeFailed,
         "not a valid host name"},
        {"verification off", "other-ca.pem", "example.test", false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trustOnly(c.trusted);
        TlsEngine client = TlsEngine::client(TlsContext::client({.verifiesCertificate = c.verifies}), c.serverName);
        TlsEngine server = TlsEngine::server(serverContext_);
        client.startHandshake();
        shuttle(client, server);
        EXPECT_EQ(client.error(), c.expected);
        EXPECT_NE(client.errorDetail().find(c.detail), std::string::npos) << client.errorDetail();
        // The failure says it was the verification, and why, as it is made: nothing reads it back from the words.
        EXPECT_EQ(client.handshakeFault(), c.expected ? TlsHandshakeFault::certificateNotVerified : TlsHandshakeFault::other);
        EXPECT_NE(client.verificationFailure().find(c.detail), std::string::npos) << client.verificationFailure();
        // The refusal is announced to the server as an alert, which fails its handshake too.
        if (c.expected) {
            EXPECT_NE(server.state(), TlsEngine::State::established);
        }
    }
}

TEST_F(TlsEngineTest, SendsHostNamesButNotAddressesAsServerName) {
    auto clientContext = TlsContext::client({.verifiesCertificate = false});
    auto helloOf = [&](const std::string& name) {
        TlsEngine client = TlsEngine::client(clientContext, name);
        client.startHandshake();
        Bytes hello = takeCiphertext(client);
        return std::string(hello.begin(), hello.end());
    };
    EXPECT_NE(helloOf("api.example.test").find("api.example.test"), std::string::npos);
    EXPECT_EQ(helloOf("10.0.0.1").find("10.0.0.1"), std::string::npos);
    EXPECT_EQ(helloOf(std::string(256, 'a')).find(std::string(256, 'a')), std::string::npos);
}

TEST_F(TlsEngineTest, EndOfInputTellsCleanFromUncleanShutdown) {
    enum class Ending { closeNotifyFirst, transportOnly, duringHandshake, afterOwnClose };
    struct Case {
        const char* name;
        Ending ending;
        std::error_code expected;
    };
    const Case cases[] = {
        {"peer sent close_notify", Ending::closeNotifyFirst, {}},
        {"transport ended without close_notify", Ending::transportOnly, TlsError::uncleanShutdown},
        {"transport ended during the handshake", Ending::duringHandshake, TlsError::handshakeFailed},
        {"we closed first", Ending::afterOwnClose, {}},
    };
    auto clientContext = TlsContext::client({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsEngine client = TlsEngine::client(clientContext, "localhost");
        TlsEngine server = TlsEngine::server(serverContext_);
        client.startHandshake();
        if (c.ending != Ending::duringHandshake) shuttle(client, server);
        std::error_code error;
        switch (c.ending) {
        case Ending::closeNotifyFirst:
            server.writePlaintext(bytesOf("last words"));
            server.close();
            deliver(client, takeCiphertext(server), SIZE_MAX);
            EXPECT_EQ(takePlaintext(client, error), "last words");
            EXPECT_TRUE(client.peerClosed());
            break;
        case Ending::afterOwnClose:
            client.close();
            EXPECT_FALSE(takeCiphertext(client).empty());
            EXPECT_EQ(client.writePlaintext(bytesOf("late")), std::errc::not_connected);
            break;
        case Ending::transportOnly:
        case Ending::duringHandshake:
            break;
        }
        EXPECT_EQ(client.endOfInput(), c.expected);
        EXPECT_EQ(client.handshakeFault(),
                  c.ending == Ending::duringHandshake ? TlsHandshakeFault::closedDuringHandshake : TlsHandshakeFault::other);
        EXPECT_FALSE(error);
    }
}

TEST_F(TlsEngineTest, RejectsWhatIsNotTls) {
    auto clientContext = TlsContext::client({});
    TlsEngine server = TlsEngine::server(serverContext_);
    EXPECT_EQ(server.receiveCiphertext(bytesOf("GET / HTTP/1.1\r\nHost: a\r\n\r\n")), TlsError::handshakeFailed);
    EXPECT_EQ(server.receiveCiphertext(bytesOf("more")), TlsError::handshakeFailed);

    // A damaged record after the handshake is a protocol failure, not a handshake failure.
    TlsEngine client = TlsEngine::client(clientContext, "localhost");
    TlsEngine peer = TlsEngine::server(serverContext_);
    client.startHandshake();
    shuttle(client, peer);
    peer.writePlaintext(bytesOf("payload"));
    Bytes record = takeCiphertext(peer);
    record.back() ^= 0x01;
    client.receiveCiphertext(record);
    std::error_code error;
    takePlaintext(client, error);
    EXPECT_EQ(error, TlsError::protocolFailure);
    EXPECT_FALSE(takeCiphertext(client).empty()) << "the alert for the peer";
}

// Peers made directly with OpenSSL, configured in ways our contexts never are.
struct RawPeer {
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context;
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl{nullptr, SSL_free};
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());

    explicit RawPeer(SSL_CTX* made) : context(made, SSL_CTX_free) {
        ssl.reset(SSL_new(context.get()));
        BIO_set_mem_eof_return(in, -1);
        SSL_set_bio(ssl.get(), in, out);
    }
    Bytes take() {
        Bytes bytes(BIO_ctrl_pending(out));
        if (!bytes.empty()) BIO_read(out, bytes.data(), static_cast<int>(bytes.size()));
        return bytes;
    }
    void give(const Bytes& bytes) {
        if (!bytes.empty()) BIO_write(in, bytes.data(), static_cast<int>(bytes.size()));
    }
};

TEST_F(TlsEngineTest, RefusesProtocolsOlderThanTls12) {
    SSL_CTX* old = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_security_level(old, 0);
    SSL_CTX_set_min_proto_version(old, TLS1_VERSION);
    SSL_CTX_set_max_proto_version(old, TLS1_1_VERSION);
    SSL_CTX_set_cipher_list(old, "DEFAULT:@SECLEVEL=0");
    RawPeer client(old);
    SSL_set_connect_state(client.ssl.get());
    SSL_do_handshake(client.ssl.get());
    TlsEngine server = TlsEngine::server(serverContext_);
    EXPECT_EQ(server.receiveCiphertext(client.take()), TlsError::handshakeFailed);
    EXPECT_NE(server.errorDetail().find("unsupported protocol"), std::string::npos) << server.errorDetail();
}

TEST_F(TlsEngineTest, RenegotiationFollowsTheSetting) {
    struct Case {
        const char* name;
        bool accepts;
        bool renegotiated;
        std::string received;
        std::error_code clientError;
    };
    // OpenSSL servers treat the client's no_renegotiation alert as fatal and answer with an alert.
    const Case cases[] = {{"accepted", true, true, "after", {}},
                          {"refused", false, false, "", TlsError::protocolFailure}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SSL_CTX* tls12 = SSL_CTX_new(TLS_server_method());
        SSL_CTX_set_max_proto_version(tls12, TLS1_2_VERSION);
        SSL_CTX_use_certificate(tls12, authority_.leaf.get());
        SSL_CTX_use_PrivateKey(tls12, authority_.leafKey.get());
        RawPeer server(tls12);
        SSL_set_accept_state(server.ssl.get());
        TlsEngine client = TlsEngine::client(TlsContext::client({.acceptsRenegotiation = c.accepts}), "localhost");
        client.startHandshake();
        for (int round = 0; round < 6; ++round) {
            server.give(takeCiphertext(client));
            SSL_do_handshake(server.ssl.get());
            client.receiveCiphertext(server.take());
        }
        ASSERT_EQ(client.state(), TlsEngine::State::established);

        // The server asks for a new handshake, drives it while reading, then sends application data.
        ASSERT_EQ(SSL_renegotiate(server.ssl.get()), 1);
        SSL_do_handshake(server.ssl.get());
        std::error_code error;
        std::string received;
        char buffer[100];
        for (int round = 0; round < 4; ++round) {
            client.receiveCiphertext(server.take());
            received += takePlaintext(client, error);
            server.give(takeCiphertext(client));
            SSL_read(server.ssl.get(), buffer, sizeof buffer);
        }
        SSL_write(server.ssl.get(), "after", 5);
        client.receiveCiphertext(server.take());
        received += takePlaintext(client, error);

        EXPECT_EQ(received, c.received) << client.errorDetail();
        EXPECT_EQ(error, c.clientError) << client.errorDetail();
        EXPECT_EQ(SSL_renegotiate_pending(server.ssl.get()) == 0, c.renegotiated);
        ERR_clear_error();
    }
}

}  // namespace
}  // namespace wirepath
