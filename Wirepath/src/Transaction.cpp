#include "wirepath/Transaction.h"

#include <algorithm>
#include <array>

#include "BodyFileWriter.h"
#include "TransactionCoordinatorRecords.h"

namespace wirepath {

using foundation::Date;
using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

namespace {

std::string versionText(int major, int minor) { return std::to_string(major) + "." + std::to_string(minor); }

// An in-memory body with nothing readable is reported as none, not as empty data; so is a body file that
// kept no byte. A body file with a writer is reported with the bytes its file holds, never more.
Transaction::Body convertedBody(const coordinator::Body& body, std::int64_t fileBodySize) {
    using Body = Transaction::Body;
    return std::visit(
        [&](const auto& b) -> Body {
            using T = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<T, coordinator::BufferedBody>) {
                const std::size_t readable = b.readableBytes();
                if (readable == 0) return Body{Body::None{}};
                // The parts are handed on as they are: no copy.
                BodyBytes bytes;
                for (const auto& part : b.parts) bytes.append(part.sharedReadableBytes(), part.readableBytes());
                return Body{Body::InMemory{std::move(bytes), static_cast<std::int64_t>(readable)}};
            } else if constexpr (std::is_same_v<T, coordinator::FileWrite>) {
                std::int64_t size = fileBodySize;
                if (b.writer) size = std::min<std::int64_t>(size, static_cast<std::int64_t>(b.writer->keptBytes()));
                if (size <= 0) return Body{Body::None{}};
                return Body{Body::File{b.uuid, size}};
            } else {
                return Body{Body::None{}};
            }
        },
        body);
}

}  // namespace

Transaction::Request Transaction::Request::from(const coordinator::Request& record, const Metrics& metrics) {
    return {.uri = record.head.uri,
            .method = record.head.method,
            .version = versionText(record.head.versionMajor, record.head.versionMinor),
            .headers = record.head.headers,
            .body = convertedBody(record.body, metrics.countOfRequestBodyBytesSent)};
}

Transaction::Response Transaction::Response::from(const coordinator::Response& record, const Metrics& metrics) {
    return {.status = record.head.status,
            .version = versionText(record.head.versionMajor, record.head.versionMinor),
            .headers = record.head.headers,
            .body = convertedBody(record.body, metrics.countOfResponseBodyBytesReceived)};
}

void Transaction::Metrics::encode(KeyedEncoder& e) const {
    e.encodeIfPresent("requestStartDate", requestStartDate);
    e.encodeIfPresent("requestEndDate", requestEndDate);
    e.encodeIfPresent("responseStartDate", responseStartDate);
    e.encodeIfPresent("responseEndDate", responseEndDate);
    e.encode("countOfRequestBodyBytesSent", countOfRequestBodyBytesSent);
    e.encode("countOfResponseBodyBytesReceived", countOfResponseBodyBytesReceived);
    e.encodeIfPresent("localAddress", localAddress);
    e.encodeIfPresent("localPort", localPort);
    e.encodeIfPresent("remoteAddress", remoteAddress);
    e.encodeIfPresent("remotePort", remotePort);
    e.encodeIfPresent("networkProtocolName", networkProtocolName);
    e.encodeIfPresent("responseInterval", responseInterval);
}

Transaction::Metrics Transaction::Metrics::decode(const KeyedDecoder& d) {
    return {.requestStartDate = d.decodeIfPresent<Date>("requestStartDate"),
            .requestEndDate = d.decodeIfPresent<Date>("requestEndDate"),
            .responseStartDate = d.decodeIfPresent<Date>("responseStartDate"),
            .responseEndDate = d.decodeIfPresent<Date>("responseEndDate"),
            .countOfRequestBodyBytesSent = d.decode<std::int64_t>("countOfRequestBodyBytesSent"),
            .countOfResponseBodyBytesReceived = d.decode<std::int64_t>("countOfResponseBodyBytesReceived"),
            .localAddress = d.decodeIfPresent<std::string>("localAddress"),
            .localPort = d.decodeIfPresent<std::int64_t>("localPort"),
            .remoteAddress = d.decodeIfPresent<std::string>("remoteAddress"),
            .remotePort = d.decodeIfPresent<std::int64_t>("remotePort"),
            .networkProtocolName = d.decodeIfPresent<std::string>("networkProtocolName"),
            .responseInterval = d.decodeIfPresent<double>("responseInterval")};
}

void Transaction::Request::encode(KeyedEncoder& e) const {
    e.encode("uri", uri);
    e.encode("method", method);
    e.encode("version", version);
    e.encode("headers", headers);
    e.encode("body", body);
}

Transaction::Request Transaction::Request::decode(const KeyedDecoder& d) {
    return {.uri = d.decode<std::string>("uri"),
            .method = d.decode<std::string>("method"),
            .version = d.decode<std::string>("version"),
            .headers = d.decode<std::vector<Header>>("headers"),
            .body = d.decode<Body>("body")};
}

void Transaction::Response::encode(KeyedEncoder& e) const {
    e.encode("status", status);
    e.encode("version", version);
    e.encode("headers", headers);
    e.encode("body", body);
}

Transaction::Response Transaction::Response::decode(const KeyedDecoder& d) {
    return {.status = d.decode<std::int64_t>("status"),
            .version = d.decode<std::string>("version"),
            .headers = d.decode<std::vector<Header>>("headers"),
            .body = d.decode<Body>("body")};
}

void Transaction::encode(KeyedEncoder& e) const {
    e.encode("request", request);
    e.encodeIfPresent("response", response);
    e.encode("target", target);
    e.encode("metrics", metrics);
}

Transaction Transaction::decode(const KeyedDecoder& d) {
    return {.request = d.decode<Request>("request"),
            .response = d.decodeIfPresent<Response>("response"),
            .target = d.decode<Target>("target"),
            .metrics = d.decode<Metrics>("metrics")};
}

}  // namespace wirepath

namespace foundation {

using Body = wirepath::Transaction::Body;

Value Coding<Body>::encode(const Body& body) {
    return std::visit(
        [](const auto& b) -> Value {
            using T = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<T, Body::InMemory>)
                return encodeCase("data", {b.bytes.data(), b.size});
            else if constexpr (std::is_same_v<T, Body::File>)
                return encodeCase("file", {Coding<UUID>::encode(b.uuid), b.size});
            else
                return encodeCase("none");
        },
        body.content);
}

Body Coding<Body>::decode(const Decoder& d) {
    static constexpr std::array<std::string_view, 3> names{"data", "file", "none"};
    const CaseDecoder c = decodeCase(d, names);
    if (c.name == "data") return Body{Body::InMemory{c.item<Data>(0), c.item<std::int64_t>(1)}};
    if (c.name == "file") return Body{Body::File{c.item<UUID>(0), c.item<std::int64_t>(1)}};
    return Body{Body::None{}};
}

}  // namespace foundation
