#pragma once
// The llhttp parser both HTTP decoders share. Internal to the codec.

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "net/ByteToMessageDecoder.h"

namespace wirepath {

struct HttpDecoderOptions {
    // Bound on the start line and header section (and on the trailer section) of one message.
    std::size_t maximumHeadSize = 1024 * 1024;
    LeftoverBytes leftover = LeftoverBytes::forward;
    // Responses: 1xx answers other than 101 are fired as InterimResponse user events instead of
    // being dropped.
    bool firesInterimResponses = false;
};

namespace detail {

class HttpParser {
public:
    enum class Kind { request, response };
    HttpParser(Kind kind, HttpDecoderOptions options);
    ~HttpParser();
    HttpParser(const HttpParser&) = delete;
    HttpParser& operator=(const HttpParser&) = delete;

    // Parses the readable bytes and fires the parts; consumed bytes leave `buffer`.
    DecodingState feed(ChannelHandlerContext& ctx, ByteBuffer& buffer);
    // End of input: completes a body that runs until close, or reports an incomplete message.
    void finish(ChannelHandlerContext& ctx, ByteBuffer& buffer, bool seenEOF);
    // Response parsing: the method of a request written on this connection, in order.
    void expectResponseTo(std::string method) { pendingMethods_.push_back(std::move(method)); }

    struct Callbacks;
    struct State;

private:
    friend struct Callbacks;
    void flushOutput(ChannelHandlerContext& ctx);
    // Requests: reads the method token at the start of a message from `text`; returns how many
    // bytes llhttp is to parse from there, or nothing while the token is incomplete.
    std::optional<std::size_t> startRequest(std::string_view text);
    void fail(ChannelHandlerContext& ctx, std::exception_ptr error);

    Kind kind_;
    HttpDecoderOptions options_;
    std::unique_ptr<State> state_;
    std::deque<std::string> pendingMethods_;
};

}  // namespace detail
}  // namespace wirepath
