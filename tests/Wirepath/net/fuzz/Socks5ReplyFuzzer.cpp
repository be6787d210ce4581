// A SOCKS5 server's answers, arbitrary bytes, read by the client handler with a write held behind it: never
// a crash, and the same outcome (what was passed on and fired) whether the bytes come at once or in pieces of
// a size the first byte picks. Once the tunnel stands, the bytes after the reply pass on unchanged.

#include "net/Socks5ClientHandler.h"
#include "support/FuzzTesting.h"

using namespace wirepath;

namespace {

struct Seen {
    test::Outcome inbound;
    std::vector<std::size_t> events;
    // What went out; a request written in the turn that fails may never be flushed, so only a prefix counts.
    std::string sent;

    bool sameAs(const Seen& other) const {
        const auto& [shorter, longer] = std::minmax(sent, other.sent, [](const auto& a, const auto& b) { return a.size() < b.size(); });
        return inbound == other.inbound && events == other.events && longer.starts_with(shorter);
    }
};

Seen handshake(std::string_view answers, std::size_t pieceSize) {
    test::TestChannel ch{std::make_shared<Socks5ClientHandler>("origin.test", 443)};
    (void)ch.writeOutbound(ByteBuffer::copyOf("client hello"));
    test::writeInPieces(ch, answers, pieceSize);
    ch.closeFromPeer();
    Seen seen{test::outcomeOf(ch), {}, ch.readOutboundBytes()};
    for (const UserEvent& event : ch.takeUserEvents()) seen.events.push_back(event.index());
    return seen;
}

// The length of the server's handshake messages at the start of `bytes`, when they establish the tunnel.
std::optional<std::size_t> establishingLength(std::span<const std::uint8_t> bytes) {
    Socks5Handshake handshake("origin.test", 443);
    std::vector<std::uint8_t> out;
    (void)handshake.start(out);
    std::size_t consumed = 0;
    while (handshake.state() != Socks5Handshake::State::established && handshake.state() != Socks5Handshake::State::failed) {
        const auto step = handshake.receive(bytes.subspan(consumed), out);
        test::require(step.consumed <= bytes.size() - consumed);
        if (step.consumed == 0) break;
        consumed += step.consumed;
    }
    if (handshake.state() != Socks5Handshake::State::established) return std::nullopt;
    return consumed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = test::FuzzInput::of(data, size);
    if (!input) return 0;
    const Seen whole = handshake(input->bytes, 0);
    test::require(whole.sameAs(handshake(input->bytes, input->choice % 16 + 1)));

    if (const auto length = establishingLength(std::span(data + 1, size - 1))) {
        std::string passed;
        for (const Message& message : whole.inbound.messages) passed += std::get<ByteBuffer>(message).toString();
        test::require(passed == input->bytes.substr(*length));
    }
    return 0;
}
