#include "App/Model/Entry.h"

#include <limits>

#include "App/Model/StringMatching.h"
#include "App/Model/Text.h"

namespace tarn {

namespace {
std::weak_ordering compareIntegers(std::int64_t a, std::int64_t b) { return a <=> b; }

std::weak_ordering compareBooleans(bool a, bool b) { return a <=> b; }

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

std::weak_ordering Entry::compare(const Entry& a, const Entry& b, RowColumn column) {
    const auto& ta = a.transaction;
    const auto& tb = b.transaction;
    switch (column) {
        case RowColumn::id: return compareIntegers(a.number, b.number);
        case RowColumn::flag: return compareIntegers(flagRank(a.flag), flagRank(b.flag));
        case RowColumn::host: return compareCaseInsensitive(ta.target.host, tb.target.host);
        case RowColumn::httpMethod: return compareCaseInsensitive(ta.request.method, tb.request.method);
        case RowColumn::url: return compareCaseInsensitive(ta.request.uri, tb.request.uri);
        case RowColumn::statusCode: return compareIntegers(statusKey(a), statusKey(b));
        case RowColumn::contentLength: return compareIntegers(contentLengthKey(a), contentLengthKey(b));
        case RowColumn::family: return compareCaseInsensitive(familyKey(a), familyKey(b));
        case RowColumn::hasParameters:
            return compareBooleans(ta.request.hasParameters(), tb.request.hasParameters());
        case RowColumn::requestStartDate: return compareDoubles(requestStartKey(a), requestStartKey(b));
        case RowColumn::remoteAddress:
            return compareNumeric(ta.metrics.remoteAddress.value_or(""), tb.metrics.remoteAddress.value_or(""));
        case RowColumn::remotePort: return compareIntegers(ta.target.port, tb.target.port);
        case RowColumn::isTLS: return compareBooleans(ta.target.isSSL, tb.target.isSSL);
        case RowColumn::responseInterval:
            return compareDoubles(ta.metrics.responseInterval.value_or(0), tb.metrics.responseInterval.value_or(0));
        case RowColumn::httpVersion:
            return compareCaseInsensitive(HTTP::versionText(ta.request.version), HTTP::versionText(tb.request.version));
        case RowColumn::notes: return compareCaseInsensitive(a.notes.value_or(""), b.notes.value_or(""));
        case RowColumn::direction:
        case RowColumn::message: return std::weak_ordering::equivalent;
    }
    return std::weak_ordering::equivalent;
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
                       [host](const std::string& pattern) { return matchesWildcard(host, pattern); });
}

}  // namespace tarn
