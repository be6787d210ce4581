#pragma once
// The vocabulary of the column tables: columns, their kinds, stored sort orders, header sort requests,
// and the row style of the compact history lists.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "Platform/Foundation/Coding.h"

namespace tarn {

struct Column {
    // Stored by case name; the case order is fixed (alignment is decided by it).
    enum class Kind {
        id, flag, host, httpMethod, url, statusCode, contentLength, family, hasParameters, requestStartDate,
        remoteAddress, remotePort, isTLS, responseInterval, httpVersion, notes, direction, message, name,
        channelOpenInterval, channelLocalHost, channelLocalPort, channelRemoteHost, channelRemotePort,
        channelBytesIn, channelBytesOut, consoleLevel, consoleEvent, consoleAddress, consoleTime, parameterKey,
        parameterValue, cookieDomain, cookieName, cookieValue, cookiePath, lastConnected,
    };
    static const std::array<Kind, 37> allKinds;

    enum class Alignment { left, center, right };

    struct SortOrder {
        enum class Order : std::int64_t { ascending = 0, descending = 1 };
        Kind kind = Kind::id;
        Order order = Order::descending;

        void encode(foundation::KeyedEncoder& e) const;
        static SortOrder decode(const foundation::KeyedDecoder& d);
    };

    Kind kind = Kind::id;
    double width = 0;
    bool isHidden = false;

    // Kind and width only: a hidden and a shown column of the same kind and width are equal.
    friend bool operator==(const Column& a, const Column& b) { return a.kind == b.kind && a.width == b.width; }

    void encode(foundation::KeyedEncoder& e) const;
    static Column decode(const foundation::KeyedDecoder& d);
};

// The stored name, which is also the case name.
std::string_view storedName(Column::Kind kind);
// Exact, case-sensitive match of a stored name.
std::optional<Column::Kind> columnKind(std::string_view storedName);
// The header title (English source text of the localization; "ID" and "→ / ←" are never translated).
std::string_view title(Column::Kind kind);
Column::Alignment textAlignment(Column::Kind kind);

// The sort request a column header raises; never stored.
struct Sorting {
    enum class Order { ascending, descending };
    Column::Kind kind = Column::Kind::id;
    Order order = Order::ascending;
};

enum class HistoryStyle { compact, terminal };
inline constexpr std::array<HistoryStyle, 2> allHistoryStyles{HistoryStyle::compact, HistoryStyle::terminal};
std::string_view title(HistoryStyle style);

}  // namespace tarn

template <>
struct std::hash<tarn::Column> {
    std::size_t operator()(const tarn::Column& column) const noexcept;
};

template <> struct foundation::EnumCases<tarn::Column::Kind> {
    using K = tarn::Column::Kind;
    static constexpr EnumForm form = EnumForm::rawText;
    static constexpr std::array cases{
        std::pair{K::id, std::string_view("id")},
        std::pair{K::flag, std::string_view("flag")},
        std::pair{K::host, std::string_view("host")},
        std::pair{K::httpMethod, std::string_view("httpMethod")},
        std::pair{K::url, std::string_view("url")},
        std::pair{K::statusCode, std::string_view("statusCode")},
        std::pair{K::contentLength, std::string_view("contentLength")},
        std::pair{K::family, std::string_view("family")},
        std::pair{K::hasParameters, std::string_view("hasParameters")},
        std::pair{K::requestStartDate, std::string_view("requestStartDate")},
        std::pair{K::remoteAddress, std::string_view("remoteAddress")},
        std::pair{K::remotePort, std::string_view("remotePort")},
        std::pair{K::isTLS, std::string_view("isTLS")},
        std::pair{K::responseInterval, std::string_view("responseInterval")},
        std::pair{K::httpVersion, std::string_view("httpVersion")},
        std::pair{K::notes, std::string_view("notes")},
        std::pair{K::direction, std::string_view("direction")},
        std::pair{K::message, std::string_view("message")},
        std::pair{K::name, std::string_view("name")},
        std::pair{K::channelOpenInterval, std::string_view("channelOpenInterval")},
        std::pair{K::channelLocalHost, std::string_view("channelLocalHost")},
        std::pair{K::channelLocalPort, std::string_view("channelLocalPort")},
        std::pair{K::channelRemoteHost, std::string_view("channelRemoteHost")},
        std::pair{K::channelRemotePort, std::string_view("channelRemotePort")},
        std::pair{K::channelBytesIn, std::string_view("channelBytesIn")},
        std::pair{K::channelBytesOut, std::string_view("channelBytesOut")},
        std::pair{K::consoleLevel, std::string_view("consoleLevel")},
        std::pair{K::consoleEvent, std::string_view("consoleEvent")},
        std::pair{K::consoleAddress, std::string_view("consoleAddress")},
        std::pair{K::consoleTime, std::string_view("consoleTime")},
        std::pair{K::parameterKey, std::string_view("parameterKey")},
        std::pair{K::parameterValue, std::string_view("parameterValue")},
        std::pair{K::cookieDomain, std::string_view("cookieDomain")},
        std::pair{K::cookieName, std::string_view("cookieName")},
        std::pair{K::cookieValue, std::string_view("cookieValue")},
        std::pair{K::cookiePath, std::string_view("cookiePath")},
        std::pair{K::lastConnected, std::string_view("lastConnected")},
    };
};

template <> struct foundation::EnumCases<tarn::Column::SortOrder::Order> {
    using O = tarn::Column::SortOrder::Order;
    static constexpr EnumForm form = EnumForm::rawInteger;
    static constexpr std::array cases{
        std::pair{O::ascending, std::string_view("ascending")},
        std::pair{O::descending, std::string_view("descending")},
    };
};

template <> struct foundation::EnumCases<tarn::Sorting::Order> {
    using O = tarn::Sorting::Order;
    static constexpr EnumForm form = EnumForm::rawText;
    static constexpr std::array cases{
        std::pair{O::ascending, std::string_view("ascending")},
        std::pair{O::descending, std::string_view("descending")},
    };
};

template <> struct foundation::EnumCases<tarn::HistoryStyle> {
    static constexpr EnumForm form = EnumForm::rawText;
    static constexpr std::array cases{
        std::pair{tarn::HistoryStyle::compact, std::string_view("compact")},
        std::pair{tarn::HistoryStyle::terminal, std::string_view("terminal")},
    };
};
