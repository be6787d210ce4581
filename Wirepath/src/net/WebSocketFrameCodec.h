#pragma once
// The RFC 6455 frame header, read and written over byte spans. Used by the frame decoder and encoder
// handlers, which relay frames as they are: a payload stays masked on the way in and keeps its mask key;
// the encoder masks a payload whose frame carries a key.
//
//   0                   1                   2                   3
//   0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
//  +-+-+-+-+-------+-+-------------+-------------------------------+
//  |F|R|R|R| opcode|M| Payload len |    Extended payload length    |
//  |I|S|S|S|  (4)  |A|     (7)     |             (16/64)           |
//  |N|V|V|V|       |S|             |   (if payload len==126/127)   |
//  | |1|2|3|       |K|             |                               |
//  +-+-+-+-+-------+-+-------------+ - - - - - - - - - - - - - - - +
//  |     Extended payload length continued, if payload len == 127  |
//  + - - - - - - - - - - - - - - - +-------------------------------+
//  |                               |Masking-key, if MASK set to 1  |
//  +-------------------------------+-------------------------------+
//  | Masking-key (continued)       |          Payload Data         |
//  +-------------------------------- - - - - - - - - - - - - - - - +

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <system_error>

namespace wirepath {

// Largest payload the engine's frame decoders accept; larger frames are refused with close code 1009.
inline constexpr std::uint64_t kWebSocketMaxFrameSize = 16 * 1024 * 1024;

using WebSocketMaskKey = std::array<std::uint8_t, 4>;

struct WebSocketFrameHeader {
    bool fin = true;
    bool rsv1 = false;
    bool rsv2 = false;
    bool rsv3 = false;
    std::uint8_t opcode = 0;  // continuation 0, text 1, binary 2, close 8, ping 9, pong 10
    std::optional<WebSocketMaskKey> maskKey;
    std::uint64_t payloadLength = 0;
};

inline constexpr bool isWebSocketControlOpcode(std::uint8_t opcode) { return (opcode & 0x8) != 0; }

// Why a frame was refused. No extension is ever negotiated through the engine, so reserved bits are errors.
enum class WebSocketFrameError {
    reservedBitsSet = 1,
    reservedOpcode,
    fragmentedControlFrame,
    controlFrameTooLong,
    closePayloadTooShort,   // a close body must hold at least the 2-byte status code
    nonMinimalLength,
    lengthOutOfRange,       // a 64-bit length with its most significant bit set
    frameTooLarge,          // over the decoder's maximum frame size
};

const std::error_category& webSocketFrameErrorCategory() noexcept;
inline std::error_code make_error_code(WebSocketFrameError e) noexcept {
    return {static_cast<int>(e), webSocketFrameErrorCategory()};
}

// The close code that answers the error: 1009 (message too big) or 1002 (protocol error).
std::uint16_t closeCode(WebSocketFrameError error);

struct WebSocketHeaderRead {
    enum class Status { needMore, complete, failed };
    Status status = Status::needMore;
    WebSocketFrameHeader header;
    std::size_t headerLength = 0;  // bytes before the payload, when complete
    WebSocketFrameError error{};   // when failed
};

// Reads the header at the start of `bytes`; reserved bits are refused, so they are read as false. Fails as soon as the bytes seen prove the frame invalid, before
// any payload is awaited, so a peer cannot make the reader wait for (or buffer) more than `maxPayload`.
WebSocketHeaderRead readWebSocketFrameHeader(std::span<const std::uint8_t> bytes, std::uint64_t maxPayload);

inline constexpr std::size_t kWebSocketMaxHeaderLength = 14;

// Writes the header with the shortest length form; returns the bytes used. Reserved bits are written as given.
std::size_t writeWebSocketFrameHeader(const WebSocketFrameHeader& header,
                                      std::span<std::uint8_t, kWebSocketMaxHeaderLength> into);

}  // namespace wirepath

template <>
struct std::is_error_code_enum<wirepath::WebSocketFrameError> : std::true_type {};
