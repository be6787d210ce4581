#include "App/Rules/Column.h"

namespace tarn {

using K = Column::Kind;

const std::array<Column::Kind, 37> Column::allKinds = [] {
    std::array<Kind, 37> kinds{};
    for (std::size_t i = 0; i < kinds.size(); ++i) kinds[i] = foundation::EnumCases<Kind>::cases[i].first;
    return kinds;
}();

std::string_view storedName(Column::Kind kind) { return foundation::caseName(kind); }

std::optional<Column::Kind> columnKind(std::string_view name) { return foundation::caseNamed<Column::Kind>(name); }

std::string_view title(Column::Kind kind) {
    switch (kind) {
        case K::id: return "ID";
        case K::flag: return "Flag";
        case K::host: return "Host";
        case K::httpMethod: return "Method";
        case K::url: return "URL";
        case K::statusCode: return "Status";
        case K::contentLength: return "Length";
        case K::family: return "MIME";
        case K::hasParameters: return "Parameters";
        case K::requestStartDate: return "Time";
        case K::remoteAddress: return "IP";
        case K::remotePort: return "Port";
        case K::isTLS: return "TLS";
        case K::responseInterval: return "Duration";
        case K::httpVersion: return "HTTP";
        case K::notes: return "Notes";
        case K::direction: return "→ / ←";
        case K::message: return "Message";
        case K::name: return "Name";
        case K::channelOpenInterval: return "Duration";
        case K::channelLocalHost: return "Local Address";
        case K::channelLocalPort: return "Local Port";
        case K::channelRemoteHost: return "Remote Address";
        case K::channelRemotePort: return "Remote Port";
        case K::channelBytesIn: return "Bytes In";
        case K::channelBytesOut: return "Bytes Out";
        case K::consoleLevel: return "Level";
        case K::consoleEvent: return "Event";
        case K::consoleAddress: return "Address";
        case K::consoleTime: return "Timestamp";
        case K::parameterKey: return "Name";
        case K::parameterValue: return "Value";
        case K::cookieDomain: return "Domain";
        case K::cookieName: return "Name";
        case K::cookieValue: return "Value";
        case K::cookiePath: return "Path";
        case K::lastConnected: return "Last Connected";
    }
    return "";
}

Column::Alignment textAlignment(Column::Kind kind) {
    using A = Column::Alignment;
    // The kinds of the two history tables have their own alignment; every later kind is left-aligned.
    static constexpr std::array<A, 19> byCase{
        A::right,  A::center, A::left,  A::left,  A::left,   A::right, A::right, A::right, A::center, A::right,
        A::right,  A::right,  A::center, A::right, A::left,  A::left,  A::left,  A::left,  A::left,
    };
    const auto index = static_cast<std::size_t>(kind);
    return index < byCase.size() ? byCase[index] : A::left;
}

std::string_view title(HistoryStyle style) {
    switch (style) {
        case HistoryStyle::compact: return "Compact";
        case HistoryStyle::terminal: return "Terminal";
    }
    return "";
}

void Column::encode(foundation::KeyedEncoder& e) const {
    e.encode("kind", kind);
    e.encode("width", width);
    e.encode("isHidden", isHidden);
}

Column Column::decode(const foundation::KeyedDecoder& d) {
    return {d.decode<Kind>("kind"), d.decode<double>("width"), d.decode<bool>("isHidden")};
}

void Column::SortOrder::encode(foundation::KeyedEncoder& e) const {
    e.encode("kind", kind);
    e.encode("order", order);
}

Column::SortOrder Column::SortOrder::decode(const foundation::KeyedDecoder& d) {
    return {d.decode<Kind>("kind"), d.decode<Order>("order")};
}

}  // namespace tarn

std::size_t std::hash<tarn::Column>::operator()(const tarn::Column& column) const noexcept {
    const double width = column.width == 0 ? 0.0 : column.width;  // -0 and 0 are equal, so hash alike
    const std::size_t name = std::hash<std::string_view>{}(tarn::storedName(column.kind));
    return name ^ (std::hash<double>{}(width) + 0x9e3779b97f4a7c15ULL + (name << 6) + (name >> 2));
}
