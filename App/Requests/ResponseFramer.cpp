#include "App/Requests/ResponseFramer.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>

#include "App/Model/RawMessage.h"
#include "App/Model/Text.h"

namespace tarn {

namespace {

using Bytes = std::span<const std::uint8_t>;

// The end of the line that starts at `from` (just past its LF), or nothing while no LF has arrived.
std::optional<std::size_t> lineEnd(Bytes bytes, std::size_t from) {
    const auto lf = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), '\n');
    if (lf == bytes.end()) return std::nullopt;
    return static_cast<std::size_t>(lf - bytes.begin()) + 1;
}

bool isBlankLine(Bytes bytes, std::size_t from, std::size_t end) {
    return end - from == 1 || (end - from == 2 && bytes[from] == '\r');
}

std::string_view textOf(Bytes bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

enum class Chunked { incomplete, malformed };

// The length of a chunked body (chunks, last chunk, trailers and the final blank line), or why there is none.
std::variant<std::size_t, Chunked> chunkedLength(Bytes body) {
    std::size_t position = 0;
    while (true) {
        const auto end = lineEnd(body, position);
        if (!end) return Chunked::incomplete;
        std::string_view line = textOf(body.subspan(position, *end - position));
        line = line.substr(0, line.find_first_of(";\r\n \t"));
        if (line.empty() || line.size() > 15) return Chunked::malformed;
        std::size_t size = 0;
        for (char c : line) {
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return Chunked::malformed;
            size = size * 16 + static_cast<std::size_t>(digit);
        }
        position = *end;
        if (size == 0) break;
        if (body.size() - position < size) return Chunked::incomplete;
        position += size;
        const auto dataEnd = lineEnd(body, position);
        if (!dataEnd) return body.size() - position >= 2 ? Chunked::malformed : Chunked::incomplete;
        if (!isBlankLine(body, position, *dataEnd)) return Chunked::malformed;
        position = *dataEnd;
    }
    // Trailer fields, then the blank line that ends the message.
    while (true) {
        const auto end = lineEnd(body, position);
        if (!end) return Chunked::incomplete;
        const bool blank = isBlankLine(body, position, *end);
        position = *end;
        if (blank) return position;
    }
}

// Content-Length: one decimal value, or a list of equal values; nothing when invalid.
std::optional<std::size_t> contentLength(const HeaderList& headers) {
    std::optional<std::size_t> length;
    for (const auto& header : headers) {
        if (lowercased(header.name) != "content-length") continue;
        std::string_view list = header.value;
        while (true) {
            const auto comma = list.find(',');
            std::string_view item = list.substr(0, comma);
            while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
            while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
            if (item.empty() || item.size() > 18 ||
                !std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return std::nullopt;
            const auto value = static_cast<std::size_t>(std::stoull(std::string(item)));
            if (length && *length != value) return std::nullopt;
            length = value;
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
        }
    }
    return length;
}

// Whether the transfer codings (all Transfer-Encoding headers, in order) end with chunked; nothing when
// there is no Transfer-Encoding header.
std::optional<bool> endsChunked(const HeaderList& headers) {
    std::optional<std::string> last;
    for (const auto& header : headers) {
        if (lowercased(header.name) != "transfer-encoding") continue;
        std::string_view list = header.value;
        const auto comma = list.rfind(',');
        std::string_view coding = comma == std::string_view::npos ? list : list.substr(comma + 1);
        while (!coding.empty() && (coding.front() == ' ' || coding.front() == '\t')) coding.remove_prefix(1);
        while (!coding.empty() && (coding.back() == ' ' || coding.back() == '\t')) coding.remove_suffix(1);
        if (!coding.empty() || !last) last = lowercased(coding);
    }
    if (!last) return std::nullopt;
    return *last == "chunked";
}

}  // namespace

std::optional<std::size_t> headLength(Bytes bytes) {
    std::size_t position = 0;
    bool first = true;
    while (true) {
        const auto end = lineEnd(bytes, position);
        if (!end) return std::nullopt;
        if (!first && isBlankLine(bytes, position, *end)) return *end;
        first = false;
        position = *end;
    }
}

std::optional<std::size_t> completeResponseLength(Bytes bytes, bool isResponseToHead) {
    const auto head = headLength(bytes);
    if (!head) return std::nullopt;
    const auto response = HTTP::parseResponse(bytes.first(*head));
    if (!response) return std::nullopt;
    const auto status = response->status;
    if ((status >= 100 && status < 200) || status == 204 || status == 304 || isResponseToHead) return *head;

    const Bytes body = bytes.subspan(*head);
    if (const auto chunked = endsChunked(response->headers)) {
        if (!*chunked) return std::nullopt;
        const auto length = chunkedLength(body);
        if (const auto* size = std::get_if<std::size_t>(&length)) return *head + *size;
        return std::nullopt;
    }
    const bool hasLength = firstIndex(response->headers, "content-length").has_value();
    if (!hasLength) return std::nullopt;
    const auto length = contentLength(response->headers);
    if (!length || body.size() < *length) return std::nullopt;
    return *head + *length;
}

std::vector<std::string> requestMethods(Bytes bytes) {
    std::vector<std::string> methods;
    while (!bytes.empty()) {
        const auto head = headLength(bytes);
        const auto request = head ? HTTP::parseRequest(bytes.first(*head)) : HTTP::parseRequest(bytes);
        if (!request) break;
        methods.push_back(request->method);
        if (!head) break;
        std::size_t length = *head;
        const Bytes body = bytes.subspan(*head);
        if (const auto chunked = endsChunked(request->headers)) {
            const auto size = chunkedLength(body);
            if (!*chunked || !std::holds_alternative<std::size_t>(size)) break;
            length += std::get<std::size_t>(size);
        } else if (const auto contentLengthValue = contentLength(request->headers)) {
            length += std::min(*contentLengthValue, body.size());
        }
        bytes = bytes.subspan(length);
    }
    return methods;
}

}  // namespace tarn
