#pragma once
// Frames as wire bytes, and a delegate that keeps the WebSocket reports and log items it hears.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/Messages.h"
#include "net/WebSocketFrameCodec.h"
#include "wirepath/ProxyDelegate.h"

namespace wirepath::test {

// One frame as a peer writes it: the payload masked with `maskKey` when there is one.
inline std::string frameBytes(std::uint8_t opcode, bool fin, const std::string& payload,
                              std::optional<WebSocketMaskKey> maskKey = std::nullopt) {
    std::array<std::uint8_t, kWebSocketMaxHeaderLength> header{};
    std::size_t length = writeWebSocketFrameHeader(
        {.fin = fin, .opcode = opcode, .maskKey = maskKey, .payloadLength = payload.size()}, header);
    std::string bytes(reinterpret_cast<const char*>(header.data()), length);
    std::string body = payload;
    if (maskKey) applyWebSocketMask({reinterpret_cast<std::uint8_t*>(body.data()), body.size()}, *maskKey);
    return bytes + body;
}

inline constexpr WebSocketMaskKey kMask{0x37, 0xfa, 0x21, 0x3d};
inline constexpr std::uint8_t kText = 0x1, kBinary = 0x2, kContinuation = 0x0, kClose = 0x8, kPing = 0x9;

class WebSocketRecordingDelegate final : public ProxyDelegate {
public:
    struct Opened {
        foundation::UUID uuid;
        Target target;
        std::string uri;
        WebSocket::Metrics metrics;
    };
    struct Received {
        foundation::UUID uuid;
        bool isFromClient;
        std::string data;
    };

    void didOpenWebSocket(const foundation::UUID& uuid, const Target& target, const std::string& uri,
                          const WebSocket::Metrics& metrics) override {
        opened.push_back({uuid, target, uri, metrics});
    }
    void didReceiveWebSocketMessage(const foundation::UUID& uuid, bool isFromClient, const foundation::Data& data,
                                    foundation::Date) override {
        messages.push_back({uuid, isFromClient, std::string(data.begin(), data.end())});
    }
    void didCloseWebSocket(const foundation::UUID& uuid, foundation::Date) override { closed.push_back(uuid); }
    void log(const LogItem& item) override { logs.push_back(item.event); }

    std::vector<Opened> opened;
    std::vector<Received> messages;
    std::vector<foundation::UUID> closed;
    std::vector<LogEvent> logs;
};

}  // namespace wirepath::test
