// An upstream CONNECT proxy's answer, arbitrary bytes, read by the request encoder, response decoder and
// tunnel opener of an upstream pipeline, with a write held behind them: never a crash, and the same outcome
// (what was passed on, the first error, the handshake's result) whether the answer comes at once or in pieces
// of a size the first byte picks.

#include "Handlers/HTTPProxyConnector.h"
#include "net/http/HttpRequestEncoder.h"
#include "net/http/HttpResponseDecoder.h"
#include "support/FuzzTesting.h"

using namespace wirepath;

namespace {

struct Seen {
    test::Outcome inbound;
    std::string sent;
    std::optional<HTTPProxyConnector::Error::Kind> failure;
    bool standing = false;

    // A write made in the turn that fails may never be flushed, so of what went out only a prefix counts; and
    // a refusal closes the channel, after which the decoder may also report the answer it was cut off in.
    bool sameAs(const Seen& other) const {
        const auto& [shorter, longer] = std::minmax(sent, other.sent, [](const auto& a, const auto& b) { return a.size() < b.size(); });
        const auto firstError = [](const Seen& seen) { return seen.inbound.errors.empty() ? std::nullopt : seen.inbound.errors.front(); };
        return inbound.messages == other.inbound.messages && firstError(*this) == firstError(other) &&
               failure == other.failure && standing == other.standing && longer.starts_with(shorter);
    }
};

std::optional<HTTPProxyConnector::Error::Kind> kindOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HTTPProxyConnector::Error& e) {
        return e.kind();
    } catch (...) {
        return std::nullopt;
    }
}

Seen handshake(std::string_view answer, std::size_t pieceSize) {
    auto encoder = std::make_shared<HttpRequestEncoder>();
    auto decoder = std::make_shared<HttpResponseDecoder>();
    test::TestChannel ch{std::vector<std::shared_ptr<ChannelHandler>>{encoder, decoder}};
    Promise<void> handshakeDone(ch.loop());
    (void)ch.pipeline().addLast(std::make_shared<HTTPProxyConnector>(
        "origin.test", 443, HttpHeaders{{"Proxy-Authorization", "Basic dTpw"}},
        std::vector<std::shared_ptr<ChannelHandler>>{encoder, decoder}, EventLoop::never(), handshakeDone));
    ch.runPendingTasks();
    (void)ch.writeOutbound(ByteBuffer::copyOf("client hello"));
    test::writeInPieces(ch, answer, pieceSize);
    ch.closeFromPeer();

    Seen result{test::outcomeOf(ch), ch.readOutboundBytes(), std::nullopt, false};
    handshakeDone.future().whenSuccess([&] { result.standing = true; });
    handshakeDone.future().whenFailure([&](const std::exception_ptr& error) { result.failure = kindOf(error); });
    ch.runPendingTasks();
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = test::FuzzInput::of(data, size);
    if (!input) return 0;
    test::require(handshake(input->bytes, 0).sameAs(handshake(input->bytes, input->choice % 32 + 1)));
    return 0;
}
