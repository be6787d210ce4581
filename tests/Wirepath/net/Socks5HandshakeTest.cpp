#include "net/Socks5Handshake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wirepath {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes kGreeting{0x05, 0x01, 0x00};
const Bytes kConnectToExample{0x05, 0x01, 0x00, 0x03, 11, 'e', 'x', 'a', 'm', 'p', 'l', 'e', '.', 'c', 'o', 'm',
                              0x01, 0xBB};
const Bytes kNoAuthSelected{0x05, 0x00};
const Bytes kTunnelBytes{'H', 'T', 'T', 'P'};

struct Outcome {
    Bytes sent;
    std::error_code error;
    Socks5Handshake::State state;
    Bytes leftover;
};

// Feeds `serverBytes` in two reads cut at `cut`, keeping unconsumed bytes as a socket reader would;
// once the handshake ends, what is left is the tunnel's.
Outcome run(const Bytes& serverBytes, std::size_t cut, std::string host = "example.com", int port = 443) {
    Socks5Handshake handshake(std::move(host), port);
    Outcome outcome;
    outcome.error = handshake.start(outcome.sent);
    Bytes pending;
    for (auto [from, to] : {std::pair{std::size_t{0}, cut}, std::pair{cut, serverBytes.size()}}) {
        pending.insert(pending.end(), serverBytes.begin() + from, serverBytes.begin() + to);
        if (outcome.error || handshake.state() == Socks5Handshake::State::established) continue;
        Socks5Handshake::Step step = handshake.receive(pending, outcome.sent);
        outcome.error = step.error;
        pending.erase(pending.begin(), pending.begin() + step.consumed);
    }
    outcome.state = handshake.state();
    outcome.leftover = pending;
    return outcome;
}

TEST(Socks5HandshakeTest, ConnectsWhateverAddressTypeTheReplyCarriesAtEveryCut) {
    struct Case {
        const char* name;
        Bytes reply;
    };
    const Case cases[] = {
        {"IPv4", {0x05, 0x00, 0x00, 0x01, 127, 0, 0, 1, 0x1F, 0x90}},
        {"domain name", {0x05, 0x00, 0x00, 0x03, 4, 'p', 'r', 'o', 'x', 0x1F, 0x90}},
        {"IPv6", Bytes{0x05, 0x00, 0x00, 0x04} + Bytes(15, 0) + Bytes{1, 0x1F, 0x90}},
    };
    for (const Case& c : cases) {
        Bytes serverBytes = kNoAuthSelected + c.reply + kTunnelBytes;
        for (std::size_t cut = 0; cut <= serverBytes.size(); ++cut) {
            SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(cut));
            Outcome outcome = run(serverBytes, cut);
            EXPECT_FALSE(outcome.error) << outcome.error.message();
            EXPECT_EQ(outcome.state, Socks5Handshake::State::established);
            EXPECT_EQ(outcome.sent, kGreeting + kConnectToExample);
            // Tunnel bytes that arrive with the reply belong to the tunnel, in full.
            EXPECT_EQ(outcome.leftover, kTunnelBytes);
        }
    }
}

TEST(Socks5HandshakeTest, MapsRefusalsToErrors) {
    struct Case {
        const char* name;
        Bytes serverBytes;
        Socks5Error expected;
        Bytes sent;
    };
    const Bytes sentBoth = kGreeting + kConnectToExample;
    auto reply = [](std::uint8_t code) { return kNoAuthSelected + Bytes{0x05, code, 0x00, 0x01, 0, 0, 0, 0, 0, 0}; };
    const Case cases[] = {
        {"authentication required", {0x05, 0xFF}, Socks5Error::noAcceptableMethod, kGreeting},
        {"method not offered", {0x05, 0x02}, Socks5Error::unexpectedMethod, kGreeting},
        {"SOCKS4 answer", {0x00, 0x5A}, Socks5Error::unexpectedVersion, kGreeting},
        {"reply of another version", kNoAuthSelected + Bytes{0x04}, Socks5Error::unexpectedVersion, sentBoth},
        {"general failure", reply(1), Socks5Error::generalFailure, sentBoth},
        {"not allowed", reply(2), Socks5Error::connectionNotAllowed, sentBoth},
        {"network unreachable", reply(3), Socks5Error::networkUnreachable, sentBoth},
        {"host unreachable", reply(4), Socks5Error::hostUnreachable, sentBoth},
        {"refused", reply(5), Socks5Error::connectionRefused, sentBoth},
        {"TTL expired", reply(6), Socks5Error::ttlExpired, sentBoth},
        {"command not supported", reply(7), Socks5Error::commandNotSupported, sentBoth},
        {"address type not supported", reply(8), Socks5Error::addressTypeNotSupported, sentBoth},
        {"unassigned code", reply(9), Socks5Error::unknownReply, sentBoth},
        {"bad address type", kNoAuthSelected + Bytes{0x05, 0x00, 0x00, 0x02, 0}, Socks5Error::invalidAddressType,
         sentBoth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = run(c.serverBytes, c.serverBytes.size());
        EXPECT_EQ(outcome.error, c.expected);
        EXPECT_EQ(outcome.state, Socks5Handshake::State::failed);
        EXPECT_EQ(outcome.sent, c.sent);
    }
}

TEST(Socks5HandshakeTest, RefusesTargetsThatCannotBeEncoded) {
    struct Case {
        const char* name;
        std::string host;
        int port;
    };
    const Case cases[] = {
        {"empty host", "", 80},
        {"host of 256 bytes", std::string(256, 'h'), 80},
        {"negative port", "example.com", -1},
        {"port over 65535", "example.com", 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = run(kNoAuthSelected, 2, c.host, c.port);
        EXPECT_EQ(outcome.error, Socks5Error::invalidTarget);
        EXPECT_TRUE(outcome.sent.empty());
    }
    EXPECT_FALSE(run(kNoAuthSelected, 2, std::string(255, 'h'), 65535).error);
}

}  // namespace
}  // namespace wirepath
