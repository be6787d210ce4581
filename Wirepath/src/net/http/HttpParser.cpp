#include "net/http/HttpParser.h"

#include <array>
#include <cstdint>
#include <limits>
#include <utility>

#include <llhttp.h>

#include "net/http/HttpError.h"

namespace wirepath::detail {

struct HttpParser::State {
    llhttp_t parser{};
    llhttp_settings_t settings{};
    HttpParser* owner = nullptr;

    // The message being parsed.
    std::string uri;
    std::string reason;
    std::string field;
    std::string value;
    HttpHeaders headers;
    HttpHeaders trailers;
    bool headersDone = false;
    bool interim = false;  // a 1xx response other than 101
    std::optional<ResponseHead> interimHead;
    // Requests: llhttp knows only its own list of methods, so every method but CONNECT reaches it as
    // a stand-in and the head carries the token as it came (RFC 9110 9.1: any token is a method).
    std::string method;
    bool atMessageStart = true;
    std::size_t headBytes = 0;
    std::optional<HttpErrc> callbackError;
    const char* callbackReason = nullptr;  // said in place of llhttp's "callback error"

    // The call to llhttp_execute under way: body parts are slices of this buffer.
    ByteBuffer* buffer = nullptr;
    const char* base = nullptr;
    struct Output {
        Message message;
        std::optional<InterimResponse> interim;
    };
    std::vector<Output> output;
    // An emptied list kept for its room, which the next message's parts fill without allocating.
    std::vector<Output> spareOutput;

    bool paused = false;       // stopped after CONNECT or an upgrade; the bytes after it are held
    bool pausedOnConnect = false;
    bool failed = false;
};

namespace {

// Room made for a head's fields at once, rather than doubled field by field.
constexpr std::size_t kTypicalFieldCount = 12;

HttpParser::State& stateOf(llhttp_t* parser) { return *static_cast<HttpParser::State*>(parser->data); }

HttpErrc errcFor(llhttp_errno_t error) {
    switch (error) {
    case HPE_INVALID_METHOD: return HttpErrc::invalidMethod;
    case HPE_INVALID_URL: return HttpErrc::invalidURI;
    case HPE_INVALID_VERSION: return HttpErrc::invalidVersion;
    case HPE_INVALID_STATUS: return HttpErrc::invalidStatus;
    case HPE_INVALID_HEADER_TOKEN: return HttpErrc::invalidHeaderToken;
    case HPE_INVALID_CONTENT_LENGTH: return HttpErrc::invalidContentLength;
    case HPE_UNEXPECTED_CONTENT_LENGTH: return HttpErrc::unexpectedContentLength;
    case HPE_INVALID_TRANSFER_ENCODING: return HttpErrc::invalidTransferEncoding;
    case HPE_INVALID_CHUNK_SIZE: return HttpErrc::invalidChunkSize;
    case HPE_INVALID_EOF_STATE: return HttpErrc::incompleteMessage;
    default: return HttpErrc::invalidMessage;
    }
}

// RFC 9110 5.6.2 token characters. llhttp (built lenient) lets a space before the colon through,
// which would make "Host : a" a field no one recognises: a request-smuggling hazard.
constexpr std::array<bool, 256> kTokenCharacters = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                   std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    }
    return table;
}();

bool isToken(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        if (!kTokenCharacters[c]) return false;
    }
    return true;
}

// Counts head bytes against the bound; the extra byte per piece stands for its separator.
// The largest length a body or a chunk may announce: every count of body bytes is a signed 64-bit
// integer. llhttp takes anything up to 2^64 - 1, so a size of 16 "f"s would otherwise be a chunk
// that never ends.
constexpr std::uint64_t kLargestLength = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

int countHead(HttpParser::State& s, std::size_t length, std::size_t bound) {
    s.headBytes += length + 1;
    if (s.headBytes > bound) {
        s.callbackError = HttpErrc::headerSectionTooLarge;
        return -1;
    }
    return 0;
}

}  // namespace

struct HttpParser::Callbacks {
    static int onMessageBegin(llhttp_t* p) {
        auto& s = stateOf(p);
        s.uri.clear();
        s.reason.clear();
        s.field.clear();
        s.value.clear();
        s.headers = HttpHeaders();
        s.headers.reserve(kTypicalFieldCount);
        s.trailers = HttpHeaders();
        s.headersDone = false;
        s.interim = false;
        s.headBytes = 0;
        return 0;
    }
    static int onURL(llhttp_t* p, const char* at, std::size_t length) {
        auto& s = stateOf(p);
        s.uri.append(at, length);
        return countHead(s, length, s.owner->options_.maximumHeadSize);
    }
    static int onStatus(llhttp_t* p, const char* at, std::size_t length) {
        auto& s = stateOf(p);
        s.reason.append(at, length);
        return countHead(s, length, s.owner->options_.maximumHeadSize);
    }
    static int onHeaderField(llhttp_t* p, const char* at, std::size_t length) {
        auto& s = stateOf(p);
        s.field.append(at, length);
        return countHead(s, length, s.owner->options_.maximumHeadSize);
    }
    static int onHeaderValue(llhttp_t* p, const char* at, std::size_t length) {
        auto& s = stateOf(p);
        s.value.append(at, length);
        return countHead(s, length, s.owner->options_.maximumHeadSize);
    }
    static int onHeaderValueComplete(llhttp_t* p) {
        auto& s = stateOf(p);
        if (!isToken(s.field)) {
            s.callbackError = HttpErrc::invalidHeaderToken;
            return -1;
        }
        (s.headersDone ? s.trailers : s.headers).add(std::move(s.field), std::move(s.value));
        s.field.clear();
        s.value.clear();
        return countHead(s, 3, s.owner->options_.maximumHeadSize);
    }
    static int onHeadersComplete(llhttp_t* p) {
        auto& s = stateOf(p);
        if ((p->flags & F_CONTENT_LENGTH) && p->content_length > kLargestLength) {
            s.callbackError = HttpErrc::invalidContentLength;
            s.callbackReason = "Content-Length overflow";
            return -1;
        }
        s.headersDone = true;
        // Trailers get a bound of their own.
        s.headBytes = 0;
        HttpVersion version{p->http_major, p->http_minor};
        if (s.owner->kind_ == Kind::request) {
            s.pausedOnConnect = p->method == HTTP_CONNECT;
            s.output.push_back({RequestHead{std::move(s.method), std::move(s.uri), version, std::move(s.headers)}, {}});
            s.method.clear();
            return 0;
        }
        int status = p->status_code;
        if (isInterimStatus(status)) {
            s.interim = true;
            if (s.owner->options_.firesInterimResponses)
                s.interimHead = ResponseHead{version, status, std::move(s.reason), std::move(s.headers)};
            return 0;
        }
        std::string method = "GET";
        if (!s.owner->pendingMethods_.empty()) {
            method = std::move(s.owner->pendingMethods_.front());
            s.owner->pendingMethods_.pop_front();
        }
        s.output.push_back({ResponseHead{version, status, std::move(s.reason), std::move(s.headers)}, {}});
        if (method == "CONNECT" && status >= 200 && status < 300) {
            s.pausedOnConnect = true;
            return 2;  // no body, and stop: the tunnel's bytes follow
        }
        if (method == "HEAD") return 1;
        return 0;
    }
    static int onChunkHeader(llhttp_t* p) {
        auto& s = stateOf(p);
        if (p->content_length > kLargestLength) {
            s.callbackError = HttpErrc::invalidChunkSize;
            s.callbackReason = "Chunk size overflow";
            return -1;
        }
        return 0;
    }
    static int onBody(llhttp_t* p, const char* at, std::size_t length) {
        auto& s = stateOf(p);
        s.output.push_back({s.buffer->slice(static_cast<std::size_t>(at - s.base), length), {}});
        return 0;
    }
    static int onMessageComplete(llhttp_t* p) {
        auto& s = stateOf(p);
        if (s.interim) {
            s.interim = false;
            if (s.interimHead) s.output.push_back({ByteBuffer(), InterimResponse{*std::exchange(s.interimHead, std::nullopt)}});
            return 0;
        }
        std::optional<HttpHeaders> trailers;
        if (!s.trailers.empty()) trailers = std::move(s.trailers);
        if (s.owner->kind_ == Kind::response) {
            s.output.push_back({ResponseEnd{std::move(trailers)}, {}});
            return 0;
        }
        s.output.push_back({RequestEnd{std::move(trailers)}, {}});
        // The next request's method token is read before llhttp sees it; CONNECT and upgrades stop
        // parsing anyway.
        if (p->upgrade) return 0;
        s.atMessageStart = true;
        return HPE_PAUSED;
    }
};

HttpParser::HttpParser(Kind kind, HttpDecoderOptions options)
    : kind_(kind), options_(options), state_(std::make_unique<State>()) {
    auto& s = *state_;
    s.owner = this;
    llhttp_settings_init(&s.settings);
    s.settings.on_message_begin = Callbacks::onMessageBegin;
    s.settings.on_url = Callbacks::onURL;
    s.settings.on_status = Callbacks::onStatus;
    s.settings.on_header_field = Callbacks::onHeaderField;
    s.settings.on_header_value = Callbacks::onHeaderValue;
    s.settings.on_header_value_complete = Callbacks::onHeaderValueComplete;
    s.settings.on_headers_complete = Callbacks::onHeadersComplete;
    s.settings.on_chunk_header = Callbacks::onChunkHeader;
    s.settings.on_body = Callbacks::onBody;
    s.settings.on_message_complete = Callbacks::onMessageComplete;
    llhttp_init(&s.parser, kind == Kind::request ? HTTP_REQUEST : HTTP_RESPONSE, &s.settings);
    s.parser.data = &s;
}

HttpParser::~HttpParser() = default;

std::optional<std::size_t> HttpParser::startRequest(std::string_view text) {
    auto& s = *state_;
    // Line breaks ahead of a request are tolerated (RFC 9112 2.2) and left to llhttp.
    std::size_t start = 0;
    while (start < text.size() && (text[start] == '\r' || text[start] == '\n')) ++start;
    if (start == text.size()) return std::nullopt;
    constexpr std::size_t kLongestMethod = 256;
    std::size_t end = start;
    while (end < text.size() && end - start <= kLongestMethod && isToken(text.substr(end, 1))) ++end;
    if (end == text.size() && end - start <= kLongestMethod) return std::nullopt;
    std::size_t space = end < text.size() && text[end] == ' ' ? end : text.size();
    std::string_view token = text.substr(start, end - start);
    s.atMessageStart = false;
    // A bad token goes to llhttp as it is, which refuses it.
    if (!isToken(token) || space == text.size()) return start;
    s.method = std::string(token);
    if (token == "CONNECT") return start;
    llhttp_errno_t result = llhttp_execute(&s.parser, "GET", 3);
    if (result != HPE_OK) return start;
    return space;
}

DecodingState HttpParser::feed(ChannelHandlerContext& ctx, ByteBuffer& buffer) {
    auto& s = *state_;
    if (s.failed) {
        buffer.moveReaderIndex(buffer.readableBytes());
        return DecodingState::needMoreData;
    }
    if (s.paused) {
        // More bytes after an Upgrade request while this decoder is still here: the upgrade did not
        // happen, so they are HTTP again. A CONNECT tunnel's bytes are never parsed.
        if (s.pausedOnConnect || kind_ == Kind::response) return DecodingState::needMoreData;
        llhttp_resume_after_upgrade(&s.parser);
        s.paused = false;
        s.atMessageStart = true;
    }
    auto view = buffer.readableText();
    s.buffer = &buffer;
    s.base = view.data();
    std::size_t consumed = 0;
    llhttp_errno_t result = HPE_OK;
    while (consumed < view.size()) {
        if (kind_ == Kind::request && s.atMessageStart) {
            auto skipped = startRequest(view.substr(consumed));
            if (!skipped) break;  // the method token is still arriving
            consumed += *skipped;
        }
        const char* from = view.data() + consumed;
        result = llhttp_execute(&s.parser, from, view.size() - consumed);
        if (result == HPE_PAUSED) {
            // A request has ended: the next one begins behind it.
            consumed = static_cast<std::size_t>(llhttp_get_error_pos(&s.parser) - view.data());
            llhttp_resume(&s.parser);
            result = HPE_OK;
            continue;
        }
        if (result == HPE_PAUSED_UPGRADE) {
            consumed = static_cast<std::size_t>(llhttp_get_error_pos(&s.parser) - view.data());
            s.paused = true;
        } else if (result != HPE_OK) {
            s.failed = true;
        } else {
            consumed = view.size();
        }
        break;
    }
    s.buffer = nullptr;
    buffer.moveReaderIndex(s.failed ? buffer.readableBytes() : consumed);
    flushOutput(ctx);
    if (s.failed) {
        HttpErrc code = s.callbackError.value_or(errcFor(result));
        const char* reason = s.callbackError && s.callbackReason ? s.callbackReason : llhttp_get_error_reason(&s.parser);
        fail(ctx, makeError(code, reason ? reason : ""));
    }
    return DecodingState::needMoreData;
}

void HttpParser::finish(ChannelHandlerContext& ctx, ByteBuffer& buffer, bool seenEOF) {
    auto& s = *state_;
    if (!seenEOF || s.failed || s.paused) return;
    if (!buffer.empty()) feed(ctx, buffer);
    if (s.failed || s.paused) return;
    // Between two requests (llhttp, paused at the last one's end, has not yet marked it safe to finish): a
    // client that closes there ended nothing early.
    if (kind_ == Kind::request && s.atMessageStart && buffer.empty()) return;
    llhttp_errno_t result = llhttp_finish(&s.parser);
    flushOutput(ctx);
    if (result != HPE_OK) {
        s.failed = true;
        fail(ctx, makeError(errcFor(result)));
    }
}

void HttpParser::flushOutput(ChannelHandlerContext& ctx) {
    // The parts go out from a list of their own: a handler they reach may have this parser read more
    // (a removal finishing the input), which fills the parser's list anew.
    auto output = std::exchange(state_->output, std::move(state_->spareOutput));
    state_->output.clear();
    for (auto& item : output) {
        if (item.interim) ctx.fireUserEvent(std::move(*item.interim));
        else ctx.fireChannelRead(std::move(item.message));
    }
    output.clear();
    state_->spareOutput = std::move(output);
}

void HttpParser::fail(ChannelHandlerContext& ctx, std::exception_ptr error) { ctx.fireErrorCaught(std::move(error)); }

}  // namespace wirepath::detail
