// Texts and byte forms printed from the HTTP records.
#include "App/Model/HTTP.h"

#include <cstdint>
#include <optional>
#include <span>

#include "App/Model/Text.h"
#include "Platform/Foundation/Memory.h"
#include "Platform/Intl/Intl.h"

namespace tarn::HTTP {

namespace {
constexpr std::string_view kCRLF = "\r\n";
constexpr std::string_view kBlankLine = "\r\n\r\n";

std::string headerBlock(const HeaderList& headers) {
    std::string block;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (i > 0) block += kCRLF;
        block += headers[i].name;
        block += ": ";
        block += headers[i].value;
    }
    return block;
}

std::string head(std::string startLine, const HeaderList& headers) {
    startLine += kCRLF;
    startLine += headerBlock(headers);
    return startLine;
}

void append(foundation::Data& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

foundation::Data raw(const std::string& headText, std::optional<std::span<const std::uint8_t>> body) {
    foundation::Data out;
    foundation::reserveLarge(out, headText.size() + (body ? kBlankLine.size() + body->size() : 0));
    append(out, headText);
    if (body) {
        append(out, kBlankLine);
        out.insert(out.end(), body->begin(), body->end());
    }
    return out;
}

foundation::Data raw(const std::string& headText, const Body& body) {
    if (const auto* b = body.inlineBody()) return raw(headText, b->bytes.span());
    if (body.isNone()) return raw(headText, std::span<const std::uint8_t>());
    return raw(headText, std::nullopt);
}

}  // namespace

std::string Request::headText() const {
    std::string line = method;
    line += ' ';
    line += uri;
    line += ' ';
    line += versionText(version);
    return head(std::move(line), headers);
}

foundation::Data Request::rawData() const { return raw(headText(), body); }

foundation::Data Request::rawData(const std::optional<foundation::Data>& fileBody) const {
    return raw(headText(), fileBody ? std::optional<std::span<const std::uint8_t>>(*fileBody) : std::nullopt);
}

bool Request::hasParameters() const { return uri.find('?') != std::string::npos || !body.isNone(); }

bool Request::needsContentLength() const {
    if (firstIndex(headers, "transfer-encoding")) return false;
    const std::string upper = uppercased(method);
    return upper == "POST" || upper == "PUT";
}

std::string_view Response::reasonPhrase() const { return HTTP::reasonPhrase(status); }

std::string Response::headText() const {
    std::string line(versionText(version));
    line += ' ';
    line += std::to_string(status);
    line += ' ';
    line += uppercased(reasonPhrase());
    return head(std::move(line), headers);
}

foundation::Data Response::rawData() const { return raw(headText(), body); }

foundation::Data Response::rawData(const std::optional<foundation::Data>& fileBody) const {
    return raw(headText(), fileBody ? std::optional<std::span<const std::uint8_t>>(*fileBody) : std::nullopt);
}

std::string Transaction::summaryText() const {
    std::string summary;
    if (response) {
        if (const auto size = response->body.size()) summary = intl::decimalText(*size) + " bytes";
    }
    if (metrics.responseInterval) {
        if (!summary.empty()) summary += " \u2022 ";
        summary += durationMillisecondsText(*metrics.responseInterval);
    }
    return summary;
}

// The app's names of the status codes, which its rows and viewers show and its raw texts of a response write
// (413 "Request Entity Too Large", 414, 416 and 422 by their older names, and 418; no 103 or 425). The engine
// keeps the registered names it sends on the wire in its own table: one table for both would change what one of
// them writes.
std::string_view reasonPhrase(std::int64_t status) {
    switch (status) {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 102: return "Processing";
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
        case 413: return "Request Entity Too Large";
        case 414: return "Request-URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Requested Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 418: return "I'm a teapot";
        case 421: return "Misdirected Request";
        case 422: return "Unprocessable Entity";
        case 423: return "Locked";
        case 424: return "Failed Dependency";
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

}  // namespace tarn::HTTP

namespace tarn {

std::string_view pathWithoutQuery(std::string_view uri) { return uri.substr(0, uri.find('?')); }

}  // namespace tarn
