#pragma once
// The Mac link's frame: an 8-byte header (message type, payload length; each an unsigned 32-bit
// little-endian number), then the payload.
//
//   0      4        8
//   +------+--------+------------------+
//   | type | length | payload (length) |
//   +------+--------+------------------+

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

enum class DeviceMessageType : std::uint32_t {
    invalid = 0,
    proxyEvents = 1,
    receiverOptions = 2,
    pairingRequest = 3,
    pairingResponse = 4,
    pairingContinue = 5,
    pairingComplete = 6,
    pairingFailed = 7,
    connectRequest = 8,
    connectComplete = 9,
    connectFailed = 10,
    requestInterceptBegin = 11,
    responseInterceptBegin = 12,
    interceptComplete = 13,
};

// Nothing for 14 and above.
std::optional<DeviceMessageType> deviceMessageType(std::uint32_t rawValue);

struct DeviceProtocolHeader {
    std::uint32_t type = 0;
    std::uint32_t length = 0;

    static constexpr std::size_t size = 8;
    std::array<std::uint8_t, size> bytes() const;
    static DeviceProtocolHeader read(std::span<const std::uint8_t, size> bytes);
};

enum class DeviceProtocolError { notAllowed, incorrectPairingCode };
std::string_view description(DeviceProtocolError error);

struct DeviceProtocol {
    static constexpr std::string_view label = "Tarnwick";
    // Larger announced payloads close the connection: pairing messages are a few hundred bytes, and
    // nothing is allocated on a peer's say-so.
    static constexpr std::uint32_t maximumPayloadLength = 4 * 1024 * 1024;
};

struct DeviceFrame {
    DeviceMessageType type = DeviceMessageType::invalid;
    std::vector<std::uint8_t> payload;
};

// One frame on the wire. Throws std::length_error for a payload of 2^32 bytes or more.
std::vector<std::uint8_t> encodeFrame(DeviceMessageType type, std::span<const std::uint8_t> payload);

// Incremental input: takes bytes as they arrive, hands out every complete frame. Type values outside
// the table arrive as `invalid` with their payload.
class DeviceFrameDecoder {
public:
    struct Result {
        std::vector<DeviceFrame> frames;
        bool tooLarge = false;  // a header announced more than maximumPayloadLength: stop reading
    };

    Result feed(std::span<const std::uint8_t> bytes);
    std::size_t bufferedBytes() const { return buffer_.size(); }

private:
    std::vector<std::uint8_t> buffer_;
};

}  // namespace tarn
