#include "Handlers/ProxyMessageFraming.h"

#include <gtest/gtest.h>

namespace wirepath {
namespace {

TEST(ProxyMessageFramingTest, HopByHopFieldsAreRemovedButAWebSocketUpgradeKeepsWhatItNeeds) {
    struct Case {
        std::string_view name;
        HttpHeaders in;
        HttpHeaders out;
    };
    const Case cases[] = {
        {"fields named by Connection and the fixed ones go; close stays",
         {{"Host", "a"}, {"Connection", "X-Secret, close"}, {"X-Secret", "1"}, {"Keep-Alive", "5"}, {"TE", "trailers"},
          {"Trailer", "X-T"}, {"Proxy-Connection", "keep-alive"}, {"Accept", "*/*"}},
         {{"Host", "a"}, {"Connection", "close"}, {"Accept", "*/*"}}},
        {"a Connection naming nothing to keep goes too", {{"Connection", "X-A"}, {"x-a", "1"}, {"Host", "a"}}, {{"Host", "a"}}},
        {"a WebSocket upgrade keeps Connection: Upgrade and Upgrade",
         {{"Connection", "keep-alive, Upgrade"}, {"Upgrade", "websocket"}, {"Sec-WebSocket-Key", "k"}},
         {{"Connection", "keep-alive, Upgrade"}, {"Upgrade", "websocket"}, {"Sec-WebSocket-Key", "k"}}},
        {"any other upgrade is hop-by-hop",
         {{"Connection", "Upgrade, HTTP2-Settings"}, {"Upgrade", "h2c"}, {"HTTP2-Settings", "x"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpHeaders headers = c.in;
        ProxyMessageFraming::removeHopByHopFields(headers);
        EXPECT_EQ(headers, c.out);
    }
}

}  // namespace
}  // namespace wirepath
