#include "net/http/HttpFraming.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace wirepath::detail {

// Two scans of the whole text: find_first_of would look each character up in the set of two.
bool hasLineBreak(std::string_view text) {
    return !text.empty() && (std::memchr(text.data(), '\r', text.size()) || std::memchr(text.data(), '\n', text.size()));
}

bool headersHaveLineBreak(const HttpHeaders& headers) {
    return std::any_of(headers.begin(), headers.end(),
                       [](const HttpHeaders::Field& f) { return hasLineBreak(f.first) || hasLineBreak(f.second); });
}

void appendHeaders(std::string& out, const HttpHeaders& headers) {
    for (const auto& [name, value] : headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
}

bool isChunked(const HttpHeaders& headers) {
    auto codings = headers.tokens("transfer-encoding");
    return !codings.empty() && codings.back() == "chunked";
}

void writeChunk(ChannelHandlerContext& ctx, ByteBuffer bytes, Promise<void> promise) {
    if (bytes.empty()) {
        // An empty chunk would end the body: write nothing, but keep the promise's meaning.
        ctx.write(ByteBuffer(), std::move(promise));
        return;
    }
    char sizeLine[32];
    int length = std::snprintf(sizeLine, sizeof sizeLine, "%zx\r\n", bytes.readableBytes());
    ctx.write(ByteBuffer::copyOf(std::string_view(sizeLine, static_cast<std::size_t>(length))));
    ctx.write(std::move(bytes));
    ctx.write(ByteBuffer::copyOf("\r\n"), std::move(promise));
}

void writeLastChunk(ChannelHandlerContext& ctx, const std::optional<HttpHeaders>& trailers, Promise<void> promise) {
    std::string out = "0\r\n";
    if (trailers) appendHeaders(out, *trailers);
    out += "\r\n";
    ctx.write(ByteBuffer::copyOf(out), std::move(promise));
}

std::string versionText(HttpVersion version) {
    return "HTTP/" + std::to_string(version.major) + "." + std::to_string(version.minor);
}

}  // namespace wirepath::detail
