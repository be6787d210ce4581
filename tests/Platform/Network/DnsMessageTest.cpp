#include "Platform/Network/DnsMessage.h"

#include <gtest/gtest.h>

namespace network::dns {
namespace {

TEST(DnsMessageTest, ResponseRoundTripsServiceRecords) {
    const std::vector<Record> records = {
        {{"_tarnwick", "_tcp", "local"}, 12, 120, {"Studio.local", "_tarnwick", "_tcp", "local"}, 0, {}},
        {{"Studio.local", "_tarnwick", "_tcp", "local"}, 33, 120, {"studio", "local"}, 50123, {}},
        {{"studio", "local"}, 1, 120, {}, 0, "127.0.0.1"},
    };
    const auto parsed = parseResponse(makeResponse(records));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 3u);
    EXPECT_EQ((*parsed)[0].target.front(), "Studio.local");
    EXPECT_EQ((*parsed)[1].port, 50123);
    EXPECT_EQ((*parsed)[2].address, "127.0.0.1");
}

TEST(DnsMessageTest, RefusesTruncatedAndLoopingMessages) {
    auto good = makeResponse({{{"a", "local"}, 1, 1, {}, 0, "10.0.0.1"}});
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        EXPECT_FALSE(parseResponse(std::span(good.data(), cut))) << cut;
    }
    // One answer whose name is a pointer to itself.
    const std::vector<std::uint8_t> loop = {0, 0, 0x84, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0xC0, 12, 0, 1, 0, 1, 0, 0, 0, 1, 0, 4, 1, 2, 3, 4};
    EXPECT_FALSE(parseResponse(loop));
    // A query is not a response.
    EXPECT_FALSE(parseResponse(makeQuery({"_tarnwick", "_tcp", "local"}, RecordType::ptr)));
}

}  // namespace
}  // namespace network::dns
