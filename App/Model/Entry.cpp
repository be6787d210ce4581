#include "App/Model/Entry.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Platform/Foundation/TextMatching.h"
#include "App/Model/Text.h"

namespace tarn {

namespace {
std::weak_ordering compareIntegers(std::int64_t a, std::int64_t b) { return a <=> b; }

std::weak_ordering compareDoubles(double a, double b) {
    if (a < b) return std::weak_ordering::less;
    if (a > b) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;  // equal, or unordered
}

// Unmarked sorts first, then the flags in their declared order.
std::int64_t flagRank(const std::optional<Flag>& flag) { return flag ? static_cast<std::int64_t>(*flag) + 1 : 0; }

std::int64_t statusKey(const Entry& e) { return e.transaction.response ? e.transaction.response->status : 0; }

std::int64_t contentLengthKey(const Entry& e) {
    if (!e.transaction.response) return 0;
    return e.transaction.response->body.size().value_or(0);
}

std::string_view familyKey(const Entry& e) {
    if (!e.transaction.response) return {};
    const auto family = e.transaction.response->body.family();
    return family ? rawValue(*family) : std::string_view();
}

// Absent dates sort as the distant future.
double requestStartKey(const Entry& e) {
    const auto& date = e.transaction.metrics.requestStartDate;
    return date ? date->timeIntervalSinceReferenceDate : std::numeric_limits<double>::max();
}

std::string bodyText(const foundation::Data& raw) { return decodeUTF8Lossy(raw); }
}  // namespace

void Entry::encode(foundation::KeyedEncoder& e) const {
    e.encode("uuid", uuid);
    e.encode("number", number);
    e.encode("transaction", transaction);
    e.encodeIfPresent("flag", flag);
    e.encodeIfPresent("notes", notes);
}

Entry Entry::decode(const foundation::KeyedDecoder& d) {
    return {d.decode<foundation::UUID>("uuid"), d.decode<std::int64_t>("number"),
            d.decode<HTTP::Transaction>("transaction"), d.decodeIfPresent<Flag>("flag"),
            d.decodeIfPresent<std::string>("notes")};
}

bool Entry::endedEarly() const {
    const auto& metrics = transaction.metrics;
    return transaction.response && metrics.responseStartDate && !metrics.responseEndDate;
}

std::optional<std::string> Entry::text(RowColumn column) const {
    const auto& request = transaction.request;
    const auto& response = transaction.response;
    const auto& metrics = transaction.metrics;
    switch (column) {
        case RowColumn::id: return "#" + std::to_string(number);
        case RowColumn::flag:
            if (flag) return std::string(flagMark);
            return std::nullopt;
        case RowColumn::host: return transaction.target.host;
        case RowColumn::httpMethod: return request.method;
        case RowColumn::url: return request.uri;
        case RowColumn::statusCode:
            if (response) return std::to_string(response->status);
            return std::nullopt;
        case RowColumn::contentLength:
            if (response)
                if (const auto size = response->body.size()) return std::to_string(*size);
            return std::nullopt;
        case RowColumn::family:
            if (response)
                if (const auto family = responseFamily()) return std::string(rawValue(*family));
            return std::nullopt;
        case RowColumn::hasParameters: return request.hasParameters() ? std::string(checkMark) : std::string();
        case RowColumn::requestStartDate:
            if (metrics.requestStartDate) return historyDateFormatter().string(*metrics.requestStartDate);
            return std::nullopt;
        case RowColumn::remoteAddress: return metrics.remoteAddress;
        case RowColumn::remotePort: return std::to_string(transaction.target.port);
        case RowColumn::isTLS: return transaction.target.isSSL ? std::string(checkMark) : std::string();
        case RowColumn::responseInterval:
            if (metrics.responseInterval) return durationMillisecondsText(*metrics.responseInterval);
            if (endedEarly()) return std::string(endedEarlyText);
            return std::nullopt;
        case RowColumn::httpVersion: return metrics.networkProtocolName;
        case RowColumn::notes:
            if (notes) return joiningLines(*notes);
            return std::nullopt;
        case RowColumn::direction:
        case RowColumn::message: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<colors::SystemColor> Entry::color(RowColumn column) const {
    switch (column) {
        case RowColumn::flag:
            if (flag) return tarn::color(*flag);
            return std::nullopt;
        case RowColumn::statusCode:
            return transaction.response ? statusColor(transaction.response->status) : colors::label;
        default: return std::nullopt;
    }
}

std::string Entry::partText(EntryPart part) const {
    const auto& request = transaction.request;
    const auto& response = transaction.response;
    switch (part) {
        case EntryPart::method: return request.method;
        case EntryPart::host: return transaction.target.host;
        case EntryPart::uri: return request.uri;
        case EntryPart::status: return response ? std::to_string(response->status) : std::string();
        case EntryPart::requestHeader: return request.headText();
        case EntryPart::requestBody: return bodyText(request.rawData());
        case EntryPart::responseHeader: return response ? response->headText() : std::string();
        case EntryPart::responseBody: return response ? bodyText(response->rawData()) : std::string();
        case EntryPart::notes: return notes.value_or(std::string());
    }
    return {};
}

Entry::SortKey Entry::sortKey(RowColumn column) const {
    const auto& t = transaction;
    switch (column) {
        case RowColumn::id: return number;
        case RowColumn::flag: return flagRank(flag);
        case RowColumn::host: return std::string_view(t.target.host);
        case RowColumn::httpMethod: return std::string_view(t.request.method);
        case RowColumn::url: return std::string_view(t.request.uri);
        case RowColumn::statusCode: return statusKey(*this);
        case RowColumn::contentLength: return contentLengthKey(*this);
        case RowColumn::family: return familyKey(*this);
        case RowColumn::hasParameters: return std::int64_t{t.request.hasParameters()};
        case RowColumn::requestStartDate: return requestStartKey(*this);
        case RowColumn::remoteAddress:
            return t.metrics.remoteAddress ? std::string_view(*t.metrics.remoteAddress) : std::string_view();
        case RowColumn::remotePort: return t.target.port;
        case RowColumn::isTLS: return std::int64_t{t.target.isSSL};
        case RowColumn::responseInterval: return t.metrics.responseInterval.value_or(0);
        case RowColumn::httpVersion: return HTTP::versionText(t.request.version);
        case RowColumn::notes: return notes ? std::string_view(*notes) : std::string_view();
        case RowColumn::direction:
        case RowColumn::message: return std::int64_t{0};
    }
    return std::int64_t{0};
}

namespace {

bool headIsASCII(std::string_view startLine, const HeaderList& headers) {
    return isASCII(startLine) && std::all_of(headers.begin(), headers.end(), [](const KeyValuePair& pair) {
               return isASCII(pair.name) && isASCII(pair.value);
           });
}
}  // namespace

std::string Entry::RawPieces::junction(std::size_t valueLength) const {
    const std::size_t reach = valueLength > 0 ? valueLength - 1 : 0;
    std::string text(head.substr(head.size() - std::min(reach, head.size())));
    text += blankLine;
    text += body.substr(0, std::min(reach, body.size()));
    return text;
}

std::optional<Entry::RawPieces> Entry::rawPieces(EntryPart part) const {
    // The raw text: the head, then the blank line and the body held inline, or the blank line alone for no body;
    // a body file adds nothing (see HTTP::Request::rawData).
    auto pieces = [](std::string head, const HTTP::Body& body) -> std::optional<RawPieces> {
        if (!isASCII(head)) return std::nullopt;
        RawPieces raw{std::move(head), {}, {}};
        if (const auto* bytes = body.inlineBody()) {
            const std::string_view text(reinterpret_cast<const char*>(bytes->bytes.data()), bytes->bytes.size());
            if (!isASCII(text)) return std::nullopt;
            raw.blankLine = "\r\n\r\n";
            raw.body = text;
        } else if (body.isNone()) {
            raw.blankLine = "\r\n\r\n";
        }
        return raw;
    };
    if (part == EntryPart::requestBody) return pieces(transaction.request.headText(), transaction.request.body);
    if (part == EntryPart::responseBody && transaction.response)
        return pieces(transaction.response->headText(), transaction.response->body);
    return std::nullopt;
}

Entry::Parts Entry::partsForContainment() const {
    const auto& request = transaction.request;
    const auto& response = transaction.response;
    Parts parts;
    // The request line (method and URI in it) and headers begin the request's raw text.
    if (!headIsASCII(request.method, request.headers) || !isASCII(request.uri))
        parts.add({EntryPart::method, EntryPart::uri, EntryPart::requestHeader});
    parts.add({EntryPart::host, EntryPart::requestBody});
    // The status line (the status in it) and headers begin the response's raw text.
    if (response && !headIsASCII(response->reasonPhrase(), response->headers)) parts.add({EntryPart::status, EntryPart::responseHeader});
    parts.add({EntryPart::responseBody, EntryPart::notes});
    return parts;
}

std::weak_ordering Entry::compareSortKeys(const SortKey& a, const SortKey& b, RowColumn column) {
    if (const auto* x = std::get_if<std::int64_t>(&a)) return compareIntegers(*x, std::get<std::int64_t>(b));
    if (const auto* x = std::get_if<double>(&a)) return compareDoubles(*x, std::get<double>(b));
    const auto x = std::get<std::string_view>(a), y = std::get<std::string_view>(b);
    return column == RowColumn::remoteAddress ? compareNumeric(x, y) : compareCaseInsensitive(x, y);
}

std::weak_ordering Entry::compare(const Entry& a, const Entry& b, RowColumn column) {
    return compareSortKeys(a.sortKey(column), b.sortKey(column), column);
}

std::optional<Family> Entry::requestFamily() const {
    const auto& request = transaction.request;
    return request.body.isNone() ? request.family : request.body.family();
}

std::optional<Family> Entry::responseFamily() const {
    if (!transaction.response) return std::nullopt;
    const auto& response = *transaction.response;
    return response.body.isNone() ? response.family : response.body.family();
}

bool hostMatchesAny(std::string_view host, const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [host](const std::string& pattern) { return foundation::matchesWildcard(host, pattern); });
}

}  // namespace tarn
