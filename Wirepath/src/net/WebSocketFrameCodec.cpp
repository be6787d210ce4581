#include "net/WebSocketFrameCodec.h"

#include <string>

namespace wirepath {

namespace {

class WebSocketFrameErrorCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "websocket-frame"; }
    std::string message(int value) const override {
        switch (static_cast<WebSocketFrameError>(value)) {
        case WebSocketFrameError::reservedBitsSet: return "WebSocket frame has reserved bits set";
        case WebSocketFrameError::reservedOpcode: return "WebSocket frame has a reserved opcode";
        case WebSocketFrameError::fragmentedControlFrame: return "WebSocket control frame is fragmented";
        case WebSocketFrameError::controlFrameTooLong: return "WebSocket control frame payload exceeds 125 bytes";
        case WebSocketFrameError::closePayloadTooShort: return "WebSocket close frame payload of one byte";
        case WebSocketFrameError::nonMinimalLength: return "WebSocket frame length not minimally encoded";
        case WebSocketFrameError::lengthOutOfRange: return "WebSocket frame length out of range";
        case WebSocketFrameError::frameTooLarge: return "WebSocket frame exceeds the maximum frame size";
        }
        return "unknown WebSocket frame error";
    }
};

bool isKnownOpcode(std::uint8_t opcode) { return opcode <= 2 || (opcode >= 8 && opcode <= 10); }

WebSocketHeaderRead failed(WebSocketFrameError error) {
    WebSocketHeaderRead read;
    read.status = WebSocketHeaderRead::Status::failed;
    read.error = error;
    return read;
}

}  // namespace

const std::error_category& webSocketFrameErrorCategory() noexcept {
    static const WebSocketFrameErrorCategory category;
    return category;
}

std::uint16_t closeCode(WebSocketFrameError error) {
    switch (error) {
    case WebSocketFrameError::frameTooLarge: return 1009;
    case WebSocketFrameError::reservedBitsSet:
    case WebSocketFrameError::reservedOpcode:
    case WebSocketFrameError::fragmentedControlFrame:
    case WebSocketFrameError::controlFrameTooLong:
    case WebSocketFrameError::closePayloadTooShort:
    case WebSocketFrameError::nonMinimalLength:
    case WebSocketFrameError::lengthOutOfRange: return 1002;
    }
    return 1002;
}

WebSocketHeaderRead readWebSocketFrameHeader(std::span<const std::uint8_t> bytes, std::uint64_t maxPayload) {
    WebSocketHeaderRead read;
    if (bytes.empty()) return read;
    WebSocketFrameHeader& header = read.header;
    header.fin = (bytes[0] & 0x80) != 0;
    header.opcode = bytes[0] & 0x0F;
    if ((bytes[0] & 0x70) != 0) return failed(WebSocketFrameError::reservedBitsSet);
    if (!isKnownOpcode(header.opcode)) return failed(WebSocketFrameError::reservedOpcode);
    bool isControl = isWebSocketControlOpcode(header.opcode);
    if (isControl && !header.fin) return failed(WebSocketFrameError::fragmentedControlFrame);
    if (bytes.size() < 2) return read;

    bool isMasked = (bytes[1] & 0x80) != 0;
    std::uint8_t shortLength = bytes[1] & 0x7F;
    std::size_t lengthBytes = shortLength == 126 ? 2 : shortLength == 127 ? 8 : 0;
    if (isControl && shortLength > 125) return failed(WebSocketFrameError::controlFrameTooLong);
    if (bytes.size() < 2 + lengthBytes) return read;

    std::uint64_t length = shortLength;
    if (lengthBytes > 0) {
        length = 0;
        for (std::size_t i = 0; i < lengthBytes; ++i) length = (length << 8) | bytes[2 + i];
        if (lengthBytes == 8 && (length >> 63) != 0) return failed(WebSocketFrameError::lengthOutOfRange);
        if ((lengthBytes == 2 && length < 126) || (lengthBytes == 8 && length <= 0xFFFF)) {
            return failed(WebSocketFrameError::nonMinimalLength);
        }
    }
    if (header.opcode == 8 && length == 1) return failed(WebSocketFrameError::closePayloadTooShort);
    if (length > maxPayload) return failed(WebSocketFrameError::frameTooLarge);
    header.payloadLength = length;

    std::size_t headerLength = 2 + lengthBytes + (isMasked ? 4 : 0);
    if (bytes.size() < headerLength) return read;
    if (isMasked) {
        WebSocketMaskKey key;
        for (std::size_t i = 0; i < 4; ++i) key[i] = bytes[2 + lengthBytes + i];
        header.maskKey = key;
    }
    read.status = WebSocketHeaderRead::Status::complete;
    read.headerLength = headerLength;
    return read;
}

std::size_t writeWebSocketFrameHeader(const WebSocketFrameHeader& header,
                                      std::span<std::uint8_t, kWebSocketMaxHeaderLength> into) {
    into[0] = static_cast<std::uint8_t>((header.fin ? 0x80 : 0) | (header.rsv1 ? 0x40 : 0) | (header.rsv2 ? 0x20 : 0) |
                                        (header.rsv3 ? 0x10 : 0) | (header.opcode & 0x0F));
    std::uint8_t maskBit = header.maskKey ? 0x80 : 0;
    std::size_t used = 2;
    std::uint64_t length = header.payloadLength;
    if (length <= 125) {
        into[1] = static_cast<std::uint8_t>(maskBit | length);
    } else {
        std::size_t lengthBytes = length <= 0xFFFF ? 2 : 8;
        into[1] = static_cast<std::uint8_t>(maskBit | (lengthBytes == 2 ? 126 : 127));
        for (std::size_t i = 0; i < lengthBytes; ++i) {
            into[2 + i] = static_cast<std::uint8_t>(length >> (8 * (lengthBytes - 1 - i)));
        }
        used += lengthBytes;
    }
    if (header.maskKey) {
        for (std::size_t i = 0; i < 4; ++i) into[used + i] = (*header.maskKey)[i];
        used += 4;
    }
    return used;
}

}  // namespace wirepath
