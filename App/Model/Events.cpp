#include "App/Model/Events.h"

#include <array>

#include "Platform/Foundation/PropertyList.h"

namespace tarn::Event {

using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

void Request::encode(KeyedEncoder& e) const {
    e.encode("uuid", uuid);
    e.encode("target", target);
    e.encode("request", request);
    e.encode("metrics", metrics);
}

Request Request::decode(const KeyedDecoder& d) {
    return {d.decode<foundation::UUID>("uuid"), d.decode<HTTP::Target>("target"), d.decode<HTTP::Request>("request"),
            d.decode<HTTP::Metrics>("metrics")};
}

void Response::encode(KeyedEncoder& e) const {
    e.encode("uuid", uuid);
    e.encode("response", response);
    e.encode("metrics", metrics);
}

Response Response::decode(const KeyedDecoder& d) {
    return {d.decode<foundation::UUID>("uuid"), d.decode<HTTP::Response>("response"),
            d.decode<HTTP::Metrics>("metrics")};
}

void WebSocketOpen::encode(KeyedEncoder& e) const {
    e.encode("channelUUID", channelUUID);
    e.encode("target", target);
    e.encode("uri", uri);
    e.encode("metrics", metrics);
}

WebSocketOpen WebSocketOpen::decode(const KeyedDecoder& d) {
    return {d.decode<foundation::UUID>("channelUUID"), d.decode<HTTP::Target>("target"), d.decode<std::string>("uri"),
            d.decode<WebSocket::Metrics>("metrics")};
}

void WebSocketMessage::encode(KeyedEncoder& e) const {
    e.encode("channelUUID", channelUUID);
    e.encode("direction", direction);
    e.encode("data", data);
    e.encode("date", date);
}

WebSocketMessage WebSocketMessage::decode(const KeyedDecoder& d) {
    return {d.decode<foundation::UUID>("channelUUID"), d.decode<Direction>("direction"),
            d.decode<foundation::Data>("data"), d.decode<foundation::Date>("date")};
}

void WebSocketClose::encode(KeyedEncoder& e) const {
    e.encode("channelUUID", channelUUID);
    e.encode("date", date);
}

WebSocketClose WebSocketClose::decode(const KeyedDecoder& d) {
    return {d.decode<foundation::UUID>("channelUUID"), d.decode<foundation::Date>("date")};
}

void Log::encode(KeyedEncoder& e) const { e.encode("item", item); }

Log Log::decode(const KeyedDecoder& d) { return {d.decode<LogItem>("item")}; }

}  // namespace tarn::Event

namespace tarn::Events {

PollReply decodePollReplyFromTree(const foundation::Data& data) {
    const foundation::Value root = foundation::parsePropertyList(data);
    const foundation::Decoder rootDecoder(root, {});
    const auto* list = root.get<foundation::Array>();
    if (!list) rootDecoder.typeMismatch("an array");
    PollReply reply;
    reply.events.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        try {
            reply.events.push_back(
                foundation::Coding<Proxy>::decode(foundation::Decoder((*list)[i], {"Index " + std::to_string(i)})));
        } catch (const foundation::DecodingError& error) {
            ++reply.skippedCount;
            reply.skipReasons.emplace_back(error.what());
        }
    }
    return reply;
}

}  // namespace tarn::Events

namespace foundation {

namespace {
constexpr std::array<std::string_view, 6> kProxyCases{"request",          "response",       "websocketOpen",
                                                      "websocketMessage", "websocketClose", "log"};
constexpr std::array<std::string_view, 2> kTransactionCases{"request", "response"};

template <class Payload> Value encodePayload(std::string_view caseName, const Payload& payload) {
    return encodeCase(caseName, {Coding<Payload>::encode(payload)});
}
}  // namespace

// The variants' alternatives are in the order of the case names.
Value Coding<tarn::Events::Proxy>::encode(const tarn::Events::Proxy& event) {
    return std::visit(
        [&event](const auto& payload) { return encodePayload(kProxyCases[event.value.index()], payload); },
        event.value);
}

tarn::Events::Proxy Coding<tarn::Events::Proxy>::decode(const Decoder& d) {
    namespace Event = tarn::Event;
    const CaseDecoder c = decodeCase(d, kProxyCases);
    if (c.name == "request") return {c.item<Event::Request>(0)};
    if (c.name == "response") return {c.item<Event::Response>(0)};
    if (c.name == "websocketOpen") return {c.item<Event::WebSocketOpen>(0)};
    if (c.name == "websocketMessage") return {c.item<Event::WebSocketMessage>(0)};
    if (c.name == "websocketClose") return {c.item<Event::WebSocketClose>(0)};
    return {c.item<Event::Log>(0)};
}

Value Coding<tarn::Events::Transaction>::encode(const tarn::Events::Transaction& event) {
    return std::visit(
        [&event](const auto& payload) { return encodePayload(kTransactionCases[event.value.index()], payload); },
        event.value);
}

tarn::Events::Transaction Coding<tarn::Events::Transaction>::decode(const Decoder& d) {
    const CaseDecoder c = decodeCase(d, kTransactionCases);
    if (c.name == "request") return {c.item<tarn::Event::Request>(0)};
    return {c.item<tarn::Event::Response>(0)};
}

}  // namespace foundation
