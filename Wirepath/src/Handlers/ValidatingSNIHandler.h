#pragma once
// Reads the TLS server name from a CONNECT tunnel's first bytes without changing or consuming
// any of them, and reports once: the name (`hostname`), a well-formed ClientHello without a usable
// name (`fallback`), or bytes that are no TLS ClientHello (`invalid`, a tunnel carrying plain HTTP).
// When the future its creator returns succeeds, it leaves the pipeline, passing every byte it
// holds on as one read. At end of input it passes them on without a result.
// In: ByteBuffer. Out: ByteBuffer (the same bytes). First in the client pipeline of a tunnel.
//
// A ClientHello may span several handshake records (RFC 8446 5.1); they are gathered up to
// kMaximumClientHelloSize before deciding. Record framing (all big-endian):
//   0  content type (22 = handshake)   1  major version (3)   2  minor   3..4  length L   5..  body
// The handshake body: type (1 = client_hello), 3-byte length H, version (2), random (32),
// session id (1 + S), cipher suites (2 + C), compression methods (1 + M), extensions (2 + E).
// server_name (type 0, RFC 6066): list length N, then entries of type (0 = host_name), 2-byte
// length K and K bytes.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "net/ByteToMessageDecoder.h"

namespace wirepath {

struct ValidatingSNIResult {
    struct Hostname {
        std::string name;
        bool operator==(const Hostname&) const = default;
    };
    struct Invalid {
        bool operator==(const Invalid&) const = default;
    };
    struct Fallback {
        bool operator==(const Fallback&) const = default;
    };
    std::variant<Hostname, Invalid, Fallback> value;
    bool operator==(const ValidatingSNIResult&) const = default;
};

class ValidatingSNIHandler final : public ByteToMessageDecoder {
public:
    static constexpr std::size_t kMaximumClientHelloSize = 64 * 1024;
    using Completion = std::function<Future<void>(ValidatingSNIResult)>;

    explicit ValidatingSNIHandler(Completion completion);

    MessageKinds inboundOut() const override { return kindBit(MessageKind::bytes); }

    // The outcome for these first bytes of a tunnel; nothing while more bytes are needed.
    static std::optional<ValidatingSNIResult> parse(std::span<const std::uint8_t> bytes);
    // A usable server name: 1 to 253 printable ASCII characters, with a colon only in an IPv6 address.
    static bool isUsableServerName(std::string_view name);

    // The tunnel's bytes read so far, while no outcome has been reached.
    std::span<const std::uint8_t> bytesRead() const { return cumulation().readableView(); }
    bool hasOutcome() const { return waitingForUser_; }
    // Gives up on the server name: later bytes are held for whoever comes after the reader.
    void stop() { waitingForUser_ = true; }

protected:
    DecodingState decode(ChannelHandlerContext& ctx, ByteBuffer& buffer) override;
    DecodingState decodeLast(ChannelHandlerContext& ctx, ByteBuffer& buffer, bool seenEOF) override;

private:
    Completion completion_;
    bool waitingForUser_ = false;
};

}  // namespace wirepath
