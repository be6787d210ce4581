#include "App/MacLink/DeviceProtocol.h"

#include <limits>

namespace tarn {

std::optional<DeviceMessageType> deviceMessageType(std::uint32_t rawValue) {
    if (rawValue > static_cast<std::uint32_t>(DeviceMessageType::interceptComplete)) return std::nullopt;
    return static_cast<DeviceMessageType>(rawValue);
}

namespace {
void putLittle32(std::uint8_t* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t getLittle32(const std::uint8_t* in) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | in[i];
    return v;
}
}  // namespace

std::array<std::uint8_t, DeviceProtocolHeader::size> DeviceProtocolHeader::bytes() const {
    std::array<std::uint8_t, size> out{};
    putLittle32(out.data(), type);
    putLittle32(out.data() + 4, length);
    return out;
}

DeviceProtocolHeader DeviceProtocolHeader::read(std::span<const std::uint8_t, size> bytes) {
    return {getLittle32(bytes.data()), getLittle32(bytes.data() + 4)};
}

std::string_view description(DeviceProtocolError error) {
    switch (error) {
        case DeviceProtocolError::notAllowed: return "Not allowed to connect to this Mac.";
        case DeviceProtocolError::incorrectPairingCode: return "Incorrect pairing code.";
    }
    return {};
}

std::vector<std::uint8_t> encodeFrame(DeviceMessageType type, std::span<const std::uint8_t> payload) {
    if (payload.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("A Mac-link payload must be shorter than 4 GiB.");
    const DeviceProtocolHeader header{static_cast<std::uint32_t>(type), static_cast<std::uint32_t>(payload.size())};
    std::vector<std::uint8_t> frame;
    frame.reserve(DeviceProtocolHeader::size + payload.size());
    const auto head = header.bytes();
    frame.insert(frame.end(), head.begin(), head.end());
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

DeviceFrameDecoder::Result DeviceFrameDecoder::feed(std::span<const std::uint8_t> bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    Result result;
    std::size_t offset = 0;
    while (buffer_.size() - offset >= DeviceProtocolHeader::size) {
        const auto header =
            DeviceProtocolHeader::read(std::span<const std::uint8_t, 8>(buffer_.data() + offset, 8));
        if (header.length > DeviceProtocol::maximumPayloadLength) {
            result.tooLarge = true;
            buffer_.clear();
            return result;
        }
        if (buffer_.size() - offset - DeviceProtocolHeader::size < header.length) break;
        const auto* start = buffer_.data() + offset + DeviceProtocolHeader::size;
        result.frames.push_back(DeviceFrame{deviceMessageType(header.type).value_or(DeviceMessageType::invalid),
                                            std::vector<std::uint8_t>(start, start + header.length)});
        offset += DeviceProtocolHeader::size + header.length;
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(offset));
    return result;
}

}  // namespace tarn
