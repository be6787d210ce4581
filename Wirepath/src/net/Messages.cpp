#include "net/Messages.h"

#include <algorithm>
#include <cctype>

namespace wirepath {

namespace {
// Header names and the tokens of values are compared as ASCII: no locale is consulted (the program runs in
// the "C" one, where this is what std::tolower does, at a call per character).
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}
}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

void HttpHeaders::replaceOrAdd(std::string_view name, std::string value) {
    auto it = std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return equalsIgnoringCase(f.first, name); });
    if (it == fields_.end()) {
        add(std::string(name), std::move(value));
        return;
    }
    it->second = std::move(value);
    fields_.erase(std::remove_if(std::next(it), fields_.end(), [&](const Field& f) { return equalsIgnoringCase(f.first, name); }),
                  fields_.end());
}

void HttpHeaders::remove(std::string_view name) {
    std::erase_if(fields_, [&](const Field& f) { return equalsIgnoringCase(f.first, name); });
}

std::optional<std::string> HttpHeaders::first(std::string_view name) const {
    for (const auto& [fieldName, value] : fields_) {
        if (equalsIgnoringCase(fieldName, name)) return value;
    }
    return std::nullopt;
}

const std::string* HttpHeaders::firstValue(std::string_view name) const {
    for (const auto& [fieldName, value] : fields_) {
        if (equalsIgnoringCase(fieldName, name)) return &value;
    }
    return nullptr;
}

std::vector<std::string> HttpHeaders::all(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [fieldName, value] : fields_) {
        if (equalsIgnoringCase(fieldName, name)) values.push_back(value);
    }
    return values;
}

std::vector<std::string> HttpHeaders::tokens(std::string_view name) const {
    std::vector<std::string> result;
    for (const auto& value : all(name)) {
        std::string_view rest = value;
        while (true) {
            auto comma = rest.find(',');
            auto token = trim(rest.substr(0, comma));
            if (!token.empty()) {
                std::string lowered(token);
                std::transform(lowered.begin(), lowered.end(), lowered.begin(), lower);
                result.push_back(std::move(lowered));
            }
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return result;
}

bool keepsAlive(HttpVersion version, const HttpHeaders& headers) {
    auto tokens = headers.tokens("connection");
    auto has = [&](std::string_view t) { return std::find(tokens.begin(), tokens.end(), t) != tokens.end(); };
    if (has("close")) return false;
    if (version.major == 1 && version.minor == 0) return has("keep-alive");
    return version.major >= 1;
}

std::string_view relayedReason(int status, std::string_view reason) {
    const bool safe = std::all_of(reason.begin(), reason.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || byte == ' ' || (byte >= 0x21 && byte != 0x7F);
    });
    return safe ? reason : standardReason(status);
}

std::string_view standardReason(int status) {
    // The status codes registered for HTTP.
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Content";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return "";
    }
}

void applyWebSocketMask(std::span<std::uint8_t> bytes, const std::array<std::uint8_t, 4>& key) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= key[i % 4];
}

ByteBuffer WebSocketFrame::unmaskedPayload() const {
    if (!maskKey) return payload;
    ByteBuffer copy = ByteBuffer::copyOf(payload.readableView());
    applyWebSocketMask(copy.mutableReadableView(), *maskKey);
    return copy;
}

const char* messageKindName(const Message& message) {
    static constexpr const char* names[] = {"ByteBuffer", "RequestHead", "RequestEnd", "ResponseHead",
                                            "ResponseEnd", "WebSocketFrame", "ChildChannel"};
    return names[message.index()];
}

}  // namespace wirepath
