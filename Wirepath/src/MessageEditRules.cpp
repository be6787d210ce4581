#include "MessageEditRules.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include <unicode/utf8.h>

namespace wirepath {

namespace {

bool isValidUTF8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        UChar32 c;
        U8_NEXT(bytes, offset, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::vector<Header> headerRecords(const HttpHeaders& headers) {
    std::vector<Header> records;
    records.reserve(headers.size());
    for (const auto& [name, value] : headers) records.push_back({.name = name, .value = value});
    return records;
}

}  // namespace

std::string applyReplaces(std::span<const Rewrite::Replace> replaces, std::string text) {
    return applyingReplaces(std::move(text), replaces);
}

void applyHeaderEdits(std::span<const Header> edits, HttpHeaders& headers) {
    for (const Header& edit : edits) {
        if (hasLineBreak(edit.name) || hasLineBreak(edit.value)) continue;
        headers.remove(edit.name);
        if (!edit.value.empty()) headers.add(edit.name, edit.value);
    }
}

bool isReplaceableBody(const HttpHeaders& headers, std::int64_t maxSize) {
    if (headers.contains("content-encoding")) return false;
    auto length = declaredContentLength(headers);
    return !length || *length <= maxSize;
}

ByteBuffer rewriteHeldBody(const ByteBuffer& body, std::span<const Rewrite::Replace> replaces, HttpHeaders& headers) {
    ByteBuffer result = body;
    if (isValidUTF8(body.readableText())) {
        std::string replaced = applyReplaces(replaces, body.toString());
        result = ByteBuffer(replaced.size());
        result.writeBytes(replaced);
    }
    headers.remove("transfer-encoding");
    // A stale length would cut the body or leave the peer waiting; an empty result says "0" too.
    headers.remove("content-length");
    headers.add("content-length", std::to_string(result.readableBytes()));
    return result;
}

void frameCustomBody(const foundation::Data& body, HttpHeaders& headers) {
    headers.remove("content-encoding");
    headers.remove("transfer-encoding");
    headers.remove("content-length");
    headers.add("content-length", std::to_string(body.size()));
}

ByteBuffer customBodyBuffer(const foundation::Data& body) {
    if (body.empty()) return ByteBuffer();
    ByteBuffer buffer(body.size());
    buffer.writeBytes(std::span<const std::uint8_t>(body.data(), body.size()));
    return buffer;
}

std::optional<std::int64_t> declaredContentLength(const HttpHeaders& headers) {
    auto value = headers.first("content-length");
    if (!value || value->empty()) return std::nullopt;
    std::string_view digits = *value;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return negative ? -number : number;
}

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

RequestHeadRecord ruleHead(const RequestHead& head) {
    return {.method = head.method,
            .uri = head.uri,
            .versionMajor = head.version.major,
            .versionMinor = head.version.minor,
            .headers = headerRecords(head.headers)};
}

ResponseHeadRecord ruleHead(const ResponseHead& head) {
    return {.status = head.status,
            .versionMajor = head.version.major,
            .versionMinor = head.version.minor,
            .headers = headerRecords(head.headers)};
}

int writableStatus(std::int64_t status, const RecordingHost& host, LogEvent event, const std::string& ruleHost) {
    if (status >= 100 && status <= 599) return static_cast<int>(status);
    std::cerr << "wirepath: a rule for host \"" << ruleHost << "\" sets status " << status
              << ", outside 100 to 599; answered 500 instead\n";
    logEvent(host, event, ruleHost);
    return 500;
}

void answerExpectedContinue(ChannelHandlerContext& ctx, RequestHead& head) {
    auto expectations = head.headers.tokens("expect");
    if (std::find(expectations.begin(), expectations.end(), "100-continue") == expectations.end()) return;
    head.headers.remove("expect");
    if (head.version.major == 1 && head.version.minor == 0) return;
    ctx.write(ResponseHead{.version = {1, 1}, .status = 100, .reason = "Continue", .headers = {}});
    ctx.writeAndFlush(ResponseEnd{});
}

}  // namespace wirepath
