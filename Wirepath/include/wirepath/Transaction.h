#pragma once
// One HTTP exchange as the engine reports it to its host: request, response, target and metrics.
// The transaction coordinator builds the request and response records; the host joins them by UUID.
// The engine encodes none of these itself; their keyed coding is offered to the host.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Foundation/Coding.h"
#include "wirepath/BodyBytes.h"
#include "wirepath/ValueRecords.h"

namespace wirepath {

namespace coordinator {
struct Request;
struct Response;
}  // namespace coordinator

struct Transaction {
    // Tagged union: {"data": {"_0": bytes, "_1": size}}, {"file": {"_0": UUID, "_1": size}} or {"none": {}}.
    struct Body {
        struct InMemory {
            BodyBytes bytes{};
            std::int64_t size = 0;
            friend bool operator==(const InMemory&, const InMemory&) = default;
        };
        struct File {
            foundation::UUID uuid{};  // names the body file in the options' fileStorageURL directory
            std::int64_t size = 0;
            friend bool operator==(const File&, const File&) = default;
        };
        struct None {
            friend bool operator==(None, None) { return true; }
        };

        std::variant<None, InMemory, File> content{};

        friend bool operator==(const Body&, const Body&) = default;
    };

    struct Metrics {
        std::optional<foundation::Date> requestStartDate{};
        std::optional<foundation::Date> requestEndDate{};
        std::optional<foundation::Date> responseStartDate{};
        std::optional<foundation::Date> responseEndDate{};
        std::int64_t countOfRequestBodyBytesSent = 0;
        std::int64_t countOfResponseBodyBytesReceived = 0;
        std::optional<std::string> localAddress{};
        std::optional<std::int64_t> localPort{};
        std::optional<std::string> remoteAddress{};
        std::optional<std::int64_t> remotePort{};
        std::optional<std::string> networkProtocolName{};
        std::optional<double> responseInterval{};

        void encode(foundation::KeyedEncoder& e) const;
        static Metrics decode(const foundation::KeyedDecoder& d);
    };

    struct Request {
        std::string uri{};
        std::string method{};
        std::string version{};  // "1.1" for HTTP/1.1
        std::vector<Header> headers{};
        Body body{};

        // From the coordinator's record; the metrics give only the size of a body kept in a file.
        static Request from(const coordinator::Request& record, const Metrics& metrics);

        void encode(foundation::KeyedEncoder& e) const;
        static Request decode(const foundation::KeyedDecoder& d);
    };

    struct Response {
        std::int64_t status = 0;
        std::string version{};
        std::vector<Header> headers{};
        Body body{};

        static Response from(const coordinator::Response& record, const Metrics& metrics);

        void encode(foundation::KeyedEncoder& e) const;
        static Response decode(const foundation::KeyedDecoder& d);
    };

    Request request{};
    std::optional<Response> response{};
    Target target{};
    Metrics metrics{};

    void encode(foundation::KeyedEncoder& e) const;
    static Transaction decode(const foundation::KeyedDecoder& d);
};

}  // namespace wirepath

namespace foundation {
template <> struct Coding<wirepath::Transaction::Body> {
    static Value encode(const wirepath::Transaction::Body& body);
    static wirepath::Transaction::Body decode(const Decoder& d);
};
}  // namespace foundation
