#include "net/Socks5ClientHandler.h"

#include "net/NetError.h"
#include "support/TestChannel.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace wirepath
