#include "Handlers/IdleChannelCloser.h"

#include <gtest/gtest.h>

#include "../ProxyTestSupport.h"
#include "support/TestChannel.h"

namespace wirepath {
namespace {

using namespace std::chrono_literals;
using foundation::Object;

TEST(IdleChannelCloserTest, ClosesOnlyAfterTheQuietPeriodFollowingAResponse) {
    auto proxy = test::makeTestProxy(Object{{"closeIdleChannels", true}, {"idleChannelTimeout", 5.0}});
    auto delegate = std::make_shared<test::RecordingDelegate>();
    proxy->setDelegate(delegate);
    test::TestChannel channel{std::make_shared<IdleChannelCloser>(proxy)};

    channel.writeOutbound(ResponseEnd{});
    channel.advanceTime(4s);
    channel.writeInbound(RequestHead{.method = "GET", .uri = "/", .version = {}, .headers = {}});
    channel.advanceTime(10s);
    EXPECT_TRUE(channel.isActive()) << "a request head cancels the pending close";

    channel.writeOutbound(ResponseEnd{});
    channel.advanceTime(3s);
    channel.writeOutbound(ResponseEnd{});  // restarts the delay
    channel.advanceTime(4s);
    EXPECT_TRUE(channel.isActive());
    channel.advanceTime(1s);
    EXPECT_FALSE(channel.isActive());
    ASSERT_EQ(delegate->items.size(), 1u);
    EXPECT_EQ(delegate->items[0].event, LogEvent::idleChannelClosed);
}

TEST(IdleChannelCloserTest, NeverClosesWhenSwitchedOff) {
    auto proxy = test::makeTestProxy(Object{{"closeIdleChannels", false}, {"idleChannelTimeout", 0.0}});
    test::TestChannel channel{std::make_shared<IdleChannelCloser>(proxy)};
    for (int i = 0; i < 3; ++i) channel.writeOutbound(ResponseEnd{});
    channel.advanceTime(1h);
    EXPECT_TRUE(channel.isActive());
}

TEST(IdleChannelCloserTest, DelayIsWholeMillisecondsAndSaturates) {
    struct Case {
        std::string_view name;
        double seconds;
        std::chrono::nanoseconds expected;
    };
    const Case cases[] = {
        {"five seconds", 5, 5s},
        {"fraction of a millisecond truncates", 0.0004, 0ns},
        {"1.9999 ms truncates", 0.0019999, 1ms},
        {"negative", -3, 0ns},
        {"beyond 64 bits", 1e300, std::chrono::nanoseconds::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IdleChannelCloser::idleDelay(c.seconds), c.expected);
    }
}

}  // namespace
}  // namespace wirepath
