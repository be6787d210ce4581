#include "Handlers/ValidatingSNIHandler.h"

#include "wirepath/TextMatching.h"

#include <cstdint>

namespace wirepath {

namespace {

enum class ParseError { invalidLength, invalidRecord, incomplete };

// A bounds-checked reader over a span; every read fails rather than run past the end.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t remaining() const { return bytes_.size(); }
    std::optional<std::uint32_t> read(std::size_t width) {
        if (bytes_.size() < width) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes_[i];
        bytes_ = bytes_.subspan(width);
        return value;
    }
    std::optional<std::span<const std::uint8_t>> take(std::size_t length) {
        if (bytes_.size() < length) return std::nullopt;
        auto taken = bytes_.first(length);
        bytes_ = bytes_.subspan(length);
        return taken;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

using Outcome = std::variant<ParseError, std::optional<std::string>>;  // error, or the name if any

// The handshake bytes of the leading handshake records, as far as they reach.
Outcome gatherHandshake(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& handshake) {
    Cursor cursor(bytes);
    std::optional<std::size_t> needed;  // 4 + H once the handshake header is in
    while (!needed || handshake.size() < *needed) {
        if (cursor.remaining() < 5) return ParseError::incomplete;
        auto type = *cursor.read(1);
        auto major = *cursor.read(1);
        cursor.read(1);
        auto length = *cursor.read(2);
        if (type != 22 || major != 3 || length == 0) return ParseError::invalidRecord;
        auto body = cursor.take(length);
        if (!body) return ParseError::incomplete;
        handshake.insert(handshake.end(), body->begin(), body->end());
        if (!needed && handshake.size() >= 4) {
            if (handshake[0] != 1) return ParseError::invalidRecord;
            needed = 4 + ((std::size_t{handshake[1]} << 16) | (std::size_t{handshake[2]} << 8) | handshake[3]);
            if (*needed > ValidatingSNIHandler::kMaximumClientHelloSize) return ParseError::invalidRecord;
        }
        if (!needed && handshake.size() < 4 && handshake[0] != 1) return ParseError::invalidRecord;
    }
    // Bytes of a following message in the same record: no ClientHello shares its record.
    if (handshake.size() != *needed) return ParseError::invalidRecord;
    return std::optional<std::string>{};
}

Outcome serverName(std::span<const std::uint8_t> data) {
    Cursor cursor(data);
    auto listLength = cursor.read(2);
    if (!listLength) return ParseError::invalidLength;
    auto list = cursor.take(*listLength);
    if (!list) return ParseError::invalidLength;
    Cursor entries(*list);
    while (entries.remaining() > 0) {
        if (entries.remaining() < 3) return ParseError::invalidLength;
        auto type = *entries.read(1);
        auto length = *entries.read(2);
        auto name = entries.take(length);
        if (!name) return type == 0 ? ParseError::invalidRecord : ParseError::invalidLength;
        if (type != 0) continue;
        for (auto byte : *name)
            if (byte >= 0x80) return ParseError::invalidRecord;
        return std::optional<std::string>(std::string(name->begin(), name->end()));
    }
    return std::optional<std::string>{};
}

Outcome clientHello(std::span<const std::uint8_t> handshake) {
    Cursor cursor(handshake.subspan(4));
    if (!cursor.take(34)) return ParseError::invalidLength;
    for (std::size_t width : {1, 2, 1}) {  // session id, cipher suites, compression methods
        auto length = cursor.read(width);
        if (!length || !cursor.take(*length)) return ParseError::invalidLength;
    }
    if (cursor.remaining() == 0) return std::optional<std::string>{};  // no extensions at all
    auto extensionsLength = cursor.read(2);
    if (!extensionsLength || *extensionsLength != cursor.remaining()) return ParseError::invalidLength;
    while (cursor.remaining() >= 4) {
        auto type = *cursor.read(2);
        auto length = *cursor.read(2);
        auto data = cursor.take(length);
        if (!data) return ParseError::invalidLength;
        if (type == 0) return serverName(*data);
    }
    return std::optional<std::string>{};
}

}  // namespace

ValidatingSNIHandler::ValidatingSNIHandler(Completion completion) : completion_(std::move(completion)) {}

bool ValidatingSNIHandler::isUsableServerName(std::string_view name) {
    if (name.empty() || name.size() > 253) return false;
    for (char c : name)
        if (c <= 0x20 || c >= 0x7f) return false;
    // Some clients send "host:port"; no certificate can name that, and verifying the origin against it
    // always fails, while the CONNECT host is the same host. A colon belongs only in an IPv6 address.
    return name.find(':') == std::string_view::npos || isIPv6Literal(name);
}

std::optional<ValidatingSNIResult> ValidatingSNIHandler::parse(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> handshake;
    auto gathered = gatherHandshake(bytes, handshake);
    Outcome outcome = std::holds_alternative<ParseError>(gathered) ? gathered : clientHello(handshake);
    if (auto* error = std::get_if<ParseError>(&outcome)) {
        if (*error == ParseError::incomplete) return std::nullopt;
        return ValidatingSNIResult{ValidatingSNIResult::Invalid{}};
    }
    auto& name = std::get<std::optional<std::string>>(outcome);
    // A name that cannot be a host name is handled as no name at all.
    if (!name || !isUsableServerName(*name)) return ValidatingSNIResult{ValidatingSNIResult::Fallback{}};
    return ValidatingSNIResult{ValidatingSNIResult::Hostname{*name}};
}

DecodingState ValidatingSNIHandler::decode(ChannelHandlerContext& ctx, ByteBuffer& buffer) {
    if (waitingForUser_) return DecodingState::needMoreData;
    auto result = parse(buffer.readableView());
    if (!result) return DecodingState::needMoreData;
    waitingForUser_ = true;
    auto context = ctx.shared_from_this();
    auto channel = ctx.channelPtr();
    completion_(std::move(*result)).whenSuccess([context, channel] {
        if (!context->isRemoved()) context->pipeline().removeHandler(context);
    });
    return DecodingState::needMoreData;
}

DecodingState ValidatingSNIHandler::decodeLast(ChannelHandlerContext& ctx, ByteBuffer& buffer, bool seenEOF) {
    // At removal the adapter passes the held bytes on itself; at end of input they go on here.
    if (seenEOF && !buffer.empty()) {
        ctx.fireChannelRead(buffer.slice(0, buffer.readableBytes()));
        buffer.moveReaderIndex(buffer.readableBytes());
        ctx.fireChannelReadComplete();
    }
    return DecodingState::needMoreData;
}

}  // namespace wirepath
