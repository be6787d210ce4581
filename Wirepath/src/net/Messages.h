#pragma once
// What travels a pipeline: a closed set of small value types (Message), and the user events
// handlers fire at each other (UserEvent). Raw bytes and HTTP bodies are ByteBuffers; which one a
// ByteBuffer is follows from where it travels (before or after an HTTP codec).
// Adding an alternative to Message or UserEvent makes every exhaustive std::visit fail to compile
// where it is not handled yet; MessageKind below must then name it too.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "net/ByteBuffer.h"

namespace wirepath {

class Channel;

// Header fields in message order, names as received; lookups ignore letter case.
class HttpHeaders {
public:
    using Field = std::pair<std::string, std::string>;
    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields) : fields_(fields) {}

    void add(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }
    void reserve(std::size_t count) { fields_.reserve(count); }
    // Replaces the first field of that name (keeping its place) and removes the others, or adds one.
    void replaceOrAdd(std::string_view name, std::string value);
    void remove(std::string_view name);
    template <class Predicate> void removeIf(Predicate predicate) { std::erase_if(fields_, predicate); }
    bool contains(std::string_view name) const { return first(name).has_value(); }
    std::optional<std::string> first(std::string_view name) const;
    // The first field's value of that name in place, or null.
    const std::string* firstValue(std::string_view name) const;
    std::vector<std::string> all(std::string_view name) const;
    // Comma-separated tokens of every field of that name, trimmed and lower-cased.
    std::vector<std::string> tokens(std::string_view name) const;

    std::size_t size() const { return fields_.size(); }
    bool empty() const { return fields_.empty(); }
    auto begin() const { return fields_.begin(); }
    auto end() const { return fields_.end(); }
    const std::vector<Field>& fields() const { return fields_; }
    bool operator==(const HttpHeaders&) const = default;

private:
    std::vector<Field> fields_;
};

bool equalsIgnoringCase(std::string_view a, std::string_view b);

struct HttpVersion {
    int major = 1;
    int minor = 1;
    bool operator==(const HttpVersion&) const = default;
};

struct RequestHead {
    std::string method;  // any token, as received
    std::string uri;     // as received
    HttpVersion version;
    HttpHeaders headers;
    bool operator==(const RequestHead&) const = default;
};

struct RequestEnd {
    std::optional<HttpHeaders> trailers;
    bool operator==(const RequestEnd&) const = default;
};

struct ResponseHead {
    HttpVersion version;
    int status = 200;
    std::string reason;  // as received; the encoder writes the standard phrase when empty
    HttpHeaders headers;
    bool operator==(const ResponseHead&) const = default;
};

struct ResponseEnd {
    std::optional<HttpHeaders> trailers;
    bool operator==(const ResponseEnd&) const = default;
};

// Whether the connection stays open after this message (RFC 9112 9.3).
bool keepsAlive(HttpVersion version, const HttpHeaders& headers);
// The reason phrase of a registered status code ("OK" for 200), empty for others.
std::string_view standardReason(int status);
// The phrase a response goes on with: the one it carries (an empty one too) when it is safe on the wire (tabs,
// spaces, visible characters and obs-text only), else the standard phrase of its status.
std::string_view relayedReason(int status, std::string_view reason);
// An interim response: 1xx other than 101, which ends nothing and is followed by the final one.
constexpr bool isInterimStatus(int status) { return status >= 100 && status < 200 && status != 101; }

enum class WebSocketOpcode : std::uint8_t {
    continuation = 0x0,
    text = 0x1,
    binary = 0x2,
    close = 0x8,
    ping = 0x9,
    pong = 0xA,
};

// One WebSocket frame (RFC 6455 5.2). The payload is kept as on the wire: still masked when the
// frame carries a mask key, so a relay passes frames on unchanged. The opcode is the raw 4 bits.
struct WebSocketFrame {
    bool fin = true;
    bool rsv1 = false;
    bool rsv2 = false;
    bool rsv3 = false;
    std::uint8_t opcode = static_cast<std::uint8_t>(WebSocketOpcode::binary);
    std::optional<std::array<std::uint8_t, 4>> maskKey;
    ByteBuffer payload;

    bool isControl() const { return (opcode & 0x8) != 0; }
    // The payload with the mask applied (a copy), or the payload itself when there is no mask.
    ByteBuffer unmaskedPayload() const;
    bool operator==(const WebSocketFrame&) const = default;
};

// Applies (or removes: the operation is its own inverse) a mask key to bytes, starting at key byte 0.
void applyWebSocketMask(std::span<std::uint8_t> bytes, const std::array<std::uint8_t, 4>& key);

// An accepted connection, the message a listening channel's pipeline receives.
using ChildChannel = std::shared_ptr<Channel>;

using Message = std::variant<ByteBuffer, RequestHead, RequestEnd, ResponseHead, ResponseEnd, WebSocketFrame, ChildChannel>;

// Bit set of Message alternatives, for the pipeline's type check when a handler is added.
using MessageKinds = std::uint32_t;
enum class MessageKind : std::uint8_t { bytes, requestHead, requestEnd, responseHead, responseEnd, webSocketFrame, childChannel };
static_assert(std::variant_size_v<Message> == 7, "name the new alternative in MessageKind");
constexpr MessageKinds kindBit(MessageKind kind) { return MessageKinds{1} << static_cast<unsigned>(kind); }
constexpr MessageKinds kAnyMessage = ~MessageKinds{0};
constexpr MessageKinds kHttpRequestParts =
    kindBit(MessageKind::requestHead) | kindBit(MessageKind::bytes) | kindBit(MessageKind::requestEnd);
constexpr MessageKinds kHttpResponseParts =
    kindBit(MessageKind::responseHead) | kindBit(MessageKind::bytes) | kindBit(MessageKind::responseEnd);
const char* messageKindName(const Message& message);

// User events.
struct ChannelInputClosed {};     // the peer shut down its sending side (half-closure allowed)
struct ChannelOutputClosed {};    // our sending side was shut down
struct TLSHandshakeCompleted {};  // the TLS handshake of this channel has completed
struct TLSShutdownCompleted {};   // close_notify has been exchanged
struct SOCKSProxyEstablished {};  // the SOCKS5 server has connected us to the target
struct IdleTimeout {};            // a handler's idle timer fired
// A 1xx answer (not 101) read from an origin: it goes to the client ahead of the final response
// and past the handlers that record exchanges, which see only the final one.
struct InterimResponse {
    ResponseHead head;
};

using UserEvent = std::variant<ChannelInputClosed, ChannelOutputClosed, TLSHandshakeCompleted, TLSShutdownCompleted,
                               SOCKSProxyEstablished, IdleTimeout, InterimResponse>;

// Visitor helper: std::visit(overloaded{[](const A&) {...}, [](const B&) {...}}, message).
template <class... Fs> struct overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs> overloaded(Fs...) -> overloaded<Fs...>;

}  // namespace wirepath
