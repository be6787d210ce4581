#include "RawMessageWriter.h"

#include <charconv>
#include <map>
#include <string>

namespace wirepath::RawMessageWriter {

namespace {

constexpr std::size_t kHeadReserve = 256;
constexpr std::size_t kSizeLineReserve = 32;

void writeDecimal(ByteBuffer& out, long long value) {
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    out.writeBytes(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// Complete status lines of versions 1.0 and 1.1 for every code with a standard reason, built once.
const std::string* knownStatusLine(HttpVersion version, int status) {
    static const auto lines = [] {
        std::map<std::pair<int, int>, std::string> table;
        for (int minor : {0, 1}) {
            for (int code = 100; code < 600; ++code) {
                std::string_view reason = standardReason(code);
                if (reason.empty()) continue;
                table[{minor, code}] = "HTTP/1." + std::to_string(minor) + " " + std::to_string(code) + " " +
                                       std::string(reason) + "\r\n";
            }
        }
        return table;
    }();
    if (version.major != 1 || (version.minor != 0 && version.minor != 1)) return nullptr;
    auto found = lines.find({version.minor, status});
    return found == lines.end() ? nullptr : &found->second;
}

// The head's text followed by the body, copying the body once.
foundation::Data joined(const ByteBuffer& head, const ByteBuffer& body) {
    auto headBytes = head.readableView();
    auto bodyBytes = body.readableView();
    foundation::Data data;
    data.reserve(headBytes.size() + bodyBytes.size());
    data.insert(data.end(), headBytes.begin(), headBytes.end());
    data.insert(data.end(), bodyBytes.begin(), bodyBytes.end());
    return data;
}

// Steps 1 and 2 of a held message's head.
void prepareHeldHeaders(HttpHeaders& headers, const ByteBuffer& body) {
    headers.remove("transfer-encoding");
    if (body.empty()) return;
    headers.remove("content-length");
    headers.add("content-length", std::to_string(body.readableBytes()));
}

}  // namespace

void writeMethod(ByteBuffer& out, std::string_view method) { out.writeBytes(method); }

void writeVersion(ByteBuffer& out, HttpVersion version) {
    if (version == HttpVersion{1, 1}) return out.writeBytes("HTTP/1.1");
    out.writeBytes("HTTP/");
    writeDecimal(out, version.major);
    out.writeBytes(".");
    writeDecimal(out, version.minor);
}

void writeHeaderLines(ByteBuffer& out, const HttpHeaders& headers) {
    for (const auto& [name, value] : headers) {
        out.writeBytes(name);
        out.writeBytes(": ");
        out.writeBytes(value);
        out.writeBytes("\r\n");
    }
    out.writeBytes("\r\n");
}

ByteBuffer writeRequestHead(const RequestHead& head) {
    ByteBuffer out(kHeadReserve);
    writeMethod(out, head.method);
    out.writeBytes(" ");
    out.writeBytes(head.uri);
    out.writeBytes(" ");
    writeVersion(out, head.version);
    out.writeBytes("\r\n");
    writeHeaderLines(out, head.headers);
    return out;
}

// The status line keeps the origin's own phrase (a proxy relays it), an empty one included; the standard
// phrase stands in only for a phrase unsafe on the wire.
ByteBuffer writeResponseHead(const ResponseHead& head) {
    ByteBuffer out(kHeadReserve);
    const std::string_view reason = relayedReason(head.status, head.reason);
    const std::string* line = reason == standardReason(head.status) ? knownStatusLine(head.version, head.status) : nullptr;
    if (line) {
        out.writeBytes(*line);
    } else {
        writeVersion(out, head.version);
        out.writeBytes(" ");
        writeDecimal(out, head.status);
        out.writeBytes(" ");
        out.writeBytes(reason);
        out.writeBytes("\r\n");
    }
    writeHeaderLines(out, head.headers);
    return out;
}

std::array<ByteBuffer, 3> frameChunk(const ByteBuffer& chunk) {
    ByteBuffer sizeLine(kSizeLineReserve);
    char digits[20];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, chunk.readableBytes(), 16);
    sizeLine.writeBytes(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    sizeLine.writeBytes("\r\n\r\n");
    const std::size_t lineLength = sizeLine.readableBytes() - 2;
    return {sizeLine.slice(0, lineLength), chunk, sizeLine.slice(lineLength, 2)};
}

ByteBuffer lastChunk(const std::optional<HttpHeaders>& trailers) {
    if (!trailers || trailers->empty()) {
        ByteBuffer out(8);
        out.writeBytes("0\r\n\r\n");
        return out;
    }
    ByteBuffer out(kHeadReserve);
    out.writeBytes("0\r\n");
    writeHeaderLines(out, *trailers);
    return out;
}

foundation::Data heldRequest(RequestHead head, const ByteBuffer& body) {
    prepareHeldHeaders(head.headers, body);
    return joined(writeRequestHead(head), body);
}

foundation::Data heldResponse(ResponseHead head, const ByteBuffer& body) {
    prepareHeldHeaders(head.headers, body);
    return joined(writeResponseHead(head), body);
}

}  // namespace wirepath::RawMessageWriter
