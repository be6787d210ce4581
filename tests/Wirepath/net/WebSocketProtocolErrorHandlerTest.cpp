#include "net/WebSocketProtocolErrorHandler.h"

#include "net/NetError.h"
#include "net/WebSocketFrameDecoder.h"
#include "net/WebSocketFrameEncoder.h"
#include "support/TestChannel.h"

#include <gtest/gtest.h>

namespace wirepath {
namespace {

using test::TestChannel;
using namespace std::string_literals;

TEST(WebSocketProtocolErrorHandlerTest, AnswersABrokenFrameWithACloseCodeAndCloses) {
    struct Case {
        const char* name;
        std::string bytes;
        WebSocketFrameError expected;
        std::string closeFrame;
    };
    const Case cases[] = {
        {"frame over the maximum", "\x82\x7e\x04\x01"s, WebSocketFrameError::frameTooLarge, "\x88\x02\x03\xf1"s},
        {"reserved opcode", "\x83\x00"s, WebSocketFrameError::reservedOpcode, "\x88\x02\x03\xea"s},
        {"fragmented ping", "\x09\x00"s, WebSocketFrameError::fragmentedControlFrame, "\x88\x02\x03\xea"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestChannel ch{{std::make_shared<WebSocketFrameEncoder>(), std::make_shared<WebSocketFrameDecoder>(1024),
                        std::make_shared<WebSocketProtocolErrorHandler>()}};
        ch.writeInbound("\x81\x02ok"s + c.bytes + "\x81\x02no"s);
        EXPECT_EQ(ch.readInbound<WebSocketFrame>()->payload.toString(), "ok");
        EXPECT_FALSE(ch.readInboundMessage()) << "nothing after the broken frame";
        std::vector<std::exception_ptr> errors = ch.takeErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errorIs(errors[0], c.expected)) << describe(errors[0]);
        EXPECT_EQ(ch.readOutboundBytes(), c.closeFrame);
        EXPECT_FALSE(ch.isActive());
    }
}

TEST(WebSocketProtocolErrorHandlerTest, PassesOtherErrorsOn) {
    TestChannel ch{std::make_shared<WebSocketProtocolErrorHandler>()};
    ch.channel().pipeline().fireErrorCaught(makeError(ChannelErrc::connectTimeout));
    ch.runPendingTasks();
    EXPECT_EQ(ch.takeErrors().size(), 1u);
    EXPECT_EQ(ch.readOutboundBytes(), "");
    EXPECT_TRUE(ch.isActive());
}

}  // namespace
}  // namespace wirepath
