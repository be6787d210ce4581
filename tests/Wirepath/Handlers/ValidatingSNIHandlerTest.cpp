#include "Handlers/ValidatingSNIHandler.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include "support/TestChannel.h"

namespace wirepath {
namespace {

using Result = ValidatingSNIResult;

// The first flight of a real OpenSSL client: one handshake record holding its ClientHello.
std::string clientHello(const char* serverName) {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* ssl = SSL_new(context);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    SSL_set_bio(ssl, in, out);
    if (serverName) SSL_set_tlsext_host_name(ssl, serverName);
    SSL_set_connect_state(ssl);
    SSL_do_handshake(ssl);
    std::string bytes(static_cast<std::size_t>(BIO_ctrl_pending(out)), '\0');
    BIO_read(out, bytes.data(), static_cast<int>(bytes.size()));
    SSL_free(ssl);
    SSL_CTX_free(context);
    return bytes;
}

// The same handshake message split over two records at `at` bytes of the body.
std::string splitIntoTwoRecords(const std::string& record, std::size_t at) {
    std::string body = record.substr(5);
    auto frame = [&](const std::string& part) {
        std::string header = record.substr(0, 3);
        header += static_cast<char>(part.size() >> 8);
        header += static_cast<char>(part.size() & 0xff);
        return header + part;
    };
    return frame(body.substr(0, at)) + frame(body.substr(at));
}

std::optional<Result> parse(const std::string& bytes) {
    return ValidatingSNIHandler::parse(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(ValidatingSNIHandlerTest, TellsNamesFallbacksAndPlainHttpApart) {
    const std::string named = clientHello("origin.test");
    struct Case {
        std::string_view name;
        std::string bytes;
        std::optional<Result> expected;
    };
    const Case cases[] = {
        {"server name", named, Result{Result::Hostname{"origin.test"}}},
        {"bytes behind the record change nothing", named + "\x17\x03\x03\x00\x01z", Result{Result::Hostname{"origin.test"}}},
        {"no server name", clientHello(nullptr), Result{Result::Fallback{}}},
        {"an address as server name", clientHello("10.0.0.1"), Result{Result::Hostname{"10.0.0.1"}}},
        {"a name with a space is no host name", clientHello("bad name"), Result{Result::Fallback{}}},
        {"a name above 253 bytes", clientHello(std::string(254, 'a').c_str()), Result{Result::Fallback{}}},
        {"a name with a port is no host name", clientHello("origin.test:8443"), Result{Result::Fallback{}}},
        {"an IPv6 address as server name", clientHello("::1"), Result{Result::Hostname{"::1"}}},
        {"spread over two records", splitIntoTwoRecords(named, 40), Result{Result::Hostname{"origin.test"}}},
        {"plain HTTP", "GET / HTTP/1.1\r\n", Result{Result::Invalid{}}},
        {"major version 2", std::string("\x16\x02\x01\x00\x05hello", 10), Result{Result::Invalid{}}},
        {"not a client_hello", std::string("\x16\x03\x01\x00\x04\x02\x00\x00\x00", 9), Result{Result::Invalid{}}},
        {"four bytes wait", std::string("\x16\x03\x01\x00", 4), std::nullopt},
        {"a header waits for its record", std::string("\x16\x03\x01\x00\x30", 5), std::nullopt},
        {"the first of two records waits", splitIntoTwoRecords(named, 40).substr(0, 50), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.bytes), c.expected);
    }
}

TEST(ValidatingSNIHandlerTest, EveryPrefixOfAClientHelloWaits) {
    const std::string named = clientHello("origin.test");
    for (std::size_t length = 0; length < named.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(parse(named.substr(0, length)), std::nullopt);
    }
}

TEST(ValidatingSNIHandlerTest, ReportsOnceAndPassesEveryByteOnWhenItLeaves) {
    int calls = 0;
    std::optional<Promise<void>> ready;
    auto reader = std::make_shared<ValidatingSNIHandler>([&](Result result) {
        ++calls;
        EXPECT_EQ(result, Result{Result::Hostname{"origin.test"}});
        return ready->future();
    });
    test::TestChannel channel{reader};
    ready.emplace(channel.loop());
    const std::string named = clientHello("origin.test");
    channel.writeInbound(named.substr(0, 10));
    channel.writeInbound(named.substr(10));
    channel.writeInbound(std::string_view("early data"));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(channel.readInboundMessage().has_value()) << "nothing passes before the creator is ready";
    ready->succeed();
    channel.runPendingTasks();
    auto passed = channel.readInbound<ByteBuffer>();
    ASSERT_TRUE(passed.has_value());
    EXPECT_EQ(passed->toString(), named + "early data");
    EXPECT_EQ(channel.pipeline().find<ValidatingSNIHandler>(), nullptr);
}

TEST(ValidatingSNIHandlerTest, EndOfInputPassesTheHeldBytesWithoutAResult) {
    int calls = 0;
    test::TestChannel channel{std::make_shared<ValidatingSNIHandler>([&](Result) {
        ++calls;
        return Future<void>();
    })};
    channel.writeInbound(std::string_view("\x16\x03"));
    channel.closeFromPeer();
    auto passed = channel.readInbound<ByteBuffer>();
    ASSERT_TRUE(passed.has_value());
    EXPECT_EQ(passed->toString(), "\x16\x03");
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace wirepath
