#pragma once
// The app's records of HTTP traffic: requests, responses, bodies, targets, metrics, transactions, versions.
// They are stored in project documents and arrive in tunnel messages, so their keyed forms are a file
// and wire format: keys, explicit nulls and tagged unions are as written by the encoders below.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "App/Model/Family.h"
#include "App/Model/KeyValuePair.h"
#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/CompactText.h"

namespace tarn::HTTP {

enum class Version { http10, http11, http20, http30 };

// "1.0", "1.1", "2.0", "3.0": the stored form.
std::string_view rawValue(Version version);
std::optional<Version> versionFromRawValue(std::string_view raw);
// "HTTP/1.0", "HTTP/1.1", "HTTP/2", "HTTP/3": the form written in start lines.
std::string_view versionText(Version version);

// A message body: none, held inline, or held in a body file named by its UUID. Stored as a tagged union
// {"none": {}} | {"data": {"_0": bytes, "_1": family, "_2": size}} | {"file": {"_0": uuid, "_1": family, "_2": size}}.
struct Body {
    struct None {
        friend bool operator==(None, None) = default;
    };
    // Bytes read with a project lie in the block that holds their entry.
    struct Inline {
        foundation::CompactBytes bytes;
        Family family = Family::other;
        std::int64_t size = 0;
        friend bool operator==(const Inline&, const Inline&) = default;
    };
    struct File {
        foundation::UUID uuid;
        Family family = Family::other;
        std::int64_t size = 0;
        friend bool operator==(const File&, const File&) = default;
    };

    std::variant<None, Inline, File> value;

    static Body none() { return {}; }
    static Body inlineData(foundation::Data bytes, Family family, std::int64_t size) {
        return {Inline{std::move(bytes), family, size}};
    }
    // An inline body whose size is its byte count.
    static Body inlineData(foundation::Data bytes, Family family) {
        const auto size = static_cast<std::int64_t>(bytes.size());
        return inlineData(std::move(bytes), family, size);
    }
    static Body file(foundation::UUID uuid, Family family, std::int64_t size) { return {File{uuid, family, size}}; }

    bool isNone() const { return std::holds_alternative<None>(value); }
    const Inline* inlineBody() const { return std::get_if<Inline>(&value); }
    const File* fileBody() const { return std::get_if<File>(&value); }
    // The family and size of a data or file body; nothing for none.
    std::optional<Family> family() const;
    std::optional<std::int64_t> size() const;

    friend bool operator==(const Body&, const Body&) = default;
};

// The origin of an exchange. Equal when host (exact text), port and isSSL are equal.
struct Target {
    std::string host;
    std::int64_t port = 0;
    bool isSSL = false;

    void encode(foundation::KeyedEncoder& e) const;
    static Target decode(const foundation::KeyedDecoder& d);
    friend bool operator==(const Target&, const Target&) = default;
};

struct Metrics {
    std::optional<foundation::Date> requestStartDate{};
    std::optional<foundation::Date> requestEndDate{};
    std::optional<foundation::Date> responseStartDate{};
    std::optional<foundation::Date> responseEndDate{};
    std::int64_t countOfRequestBodyBytesSent = 0;
    std::int64_t countOfResponseBodyBytesReceived = 0;
    // Compact: every exchange has them, and a project read from its file lends them from its entries' blocks.
    std::optional<foundation::CompactText> localAddress{};
    std::optional<std::int64_t> localPort{};
    std::optional<foundation::CompactText> remoteAddress{};
    std::optional<std::int64_t> remotePort{};
    std::optional<foundation::CompactText> networkProtocolName{};
    std::optional<double> responseInterval{};  // seconds

    void encode(foundation::KeyedEncoder& e) const;
    static Metrics decode(const foundation::KeyedDecoder& d);
    friend bool operator==(const Metrics&, const Metrics&) = default;
};

struct Request {
    std::string uri;
    std::string method;
    Version version = Version::http11;
    HeaderList headers;
    Body body;
    std::optional<Family> family;

    // Always writes "family", as an explicit null when absent; never writes "target".
    void encode(foundation::KeyedEncoder& e) const;
    static Request decode(const foundation::KeyedDecoder& d);

    // Texts and bytes printed from the record.
    std::string headText() const;                                        // request line and header lines
    foundation::Data rawData() const;                                    // head, blank line, inline body
    foundation::Data rawData(const std::optional<foundation::Data>& body) const;  // with a body read from a file
    bool hasParameters() const;        // a query in the URI, or a data or file body
    bool needsContentLength() const;   // POST or PUT without "transfer-encoding"
};

struct Response {
    std::int64_t status = 0;
    Version version = Version::http11;
    HeaderList headers;
    Body body;
    std::optional<Family> family;

    // Writes "family" only when present.
    void encode(foundation::KeyedEncoder& e) const;
    static Response decode(const foundation::KeyedDecoder& d);

    std::string_view reasonPhrase() const;
    std::string headText() const;  // status line (reason phrase upper-cased) and header lines
    foundation::Data rawData() const;
    foundation::Data rawData(const std::optional<foundation::Data>& body) const;
};

struct Transaction {
    Request request;
    std::optional<Response> response;
    Target target;
    Metrics metrics;

    // Always writes "response", as an explicit null when absent. Decoding takes "target" from the top level,
    // else from inside "request", where records of older versions kept it.
    void encode(foundation::KeyedEncoder& e) const;
    static Transaction decode(const foundation::KeyedDecoder& d);

    // "1,234 bytes • 45 ms": the response body's size and the response interval, each when known.
    std::string summaryText() const;
};

// The reason phrase of a status code; empty for a code without one.
std::string_view reasonPhrase(std::int64_t status);

}  // namespace tarn::HTTP

namespace tarn {
// The text up to, not including, the first "?"; the whole text when it holds none.
std::string_view pathWithoutQuery(std::string_view uri);
}  // namespace tarn

template <> struct foundation::EnumCases<tarn::HTTP::Version> {
    static constexpr EnumForm form = EnumForm::rawText;
    static constexpr std::array cases{
        std::pair{tarn::HTTP::Version::http10, std::string_view("1.0")},
        std::pair{tarn::HTTP::Version::http11, std::string_view("1.1")},
        std::pair{tarn::HTTP::Version::http20, std::string_view("2.0")},
        std::pair{tarn::HTTP::Version::http30, std::string_view("3.0")},
    };
};

template <> struct foundation::Coding<tarn::HTTP::Body> {
    static Value encode(const tarn::HTTP::Body& body);
    static tarn::HTTP::Body decode(const Decoder& d);
};

template <> struct std::hash<tarn::HTTP::Target> {
    std::size_t operator()(const tarn::HTTP::Target& target) const noexcept;
};
