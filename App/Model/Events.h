#pragma once
// The events the app polls from the tunnel: each report of the engine that travels to the app becomes one
// Events::Proxy, a tagged union whose case holds its payload record under "_0". The poll reply is a
// property list whose root is an array of them.

#include <cstddef>
#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "App/Model/HTTP.h"
#include "App/Model/LogItem.h"
#include "App/Model/WebSocket.h"
#include "Platform/Foundation/Coding.h"

namespace tarn::Event {

struct Request {
    foundation::UUID uuid;
    HTTP::Target target;
    HTTP::Request request;
    HTTP::Metrics metrics;

    void encode(foundation::KeyedEncoder& e) const;
    static Request decode(const foundation::KeyedDecoder& d);
};

// The response of the transaction whose Request event has the same uuid.
struct Response {
    foundation::UUID uuid;
    HTTP::Response response;
    HTTP::Metrics metrics;

    void encode(foundation::KeyedEncoder& e) const;
    static Response decode(const foundation::KeyedDecoder& d);
};

struct WebSocketOpen {
    foundation::UUID channelUUID;
    HTTP::Target target;
    std::string uri;
    WebSocket::Metrics metrics;

    void encode(foundation::KeyedEncoder& e) const;
    static WebSocketOpen decode(const foundation::KeyedDecoder& d);
};

struct WebSocketMessage {
    foundation::UUID channelUUID;
    Direction direction = Direction::incoming;
    foundation::Data data;
    foundation::Date date;

    void encode(foundation::KeyedEncoder& e) const;
    static WebSocketMessage decode(const foundation::KeyedDecoder& d);
};

struct WebSocketClose {
    foundation::UUID channelUUID;
    foundation::Date date;

    void encode(foundation::KeyedEncoder& e) const;
    static WebSocketClose decode(const foundation::KeyedDecoder& d);
};

struct Log {
    LogItem item;

    void encode(foundation::KeyedEncoder& e) const;
    static Log decode(const foundation::KeyedDecoder& d);
};

}  // namespace tarn::Event

namespace tarn::Events {

// Case keys "request", "response", "websocketOpen", "websocketMessage", "websocketClose", "log".
struct Proxy {
    std::variant<Event::Request, Event::Response, Event::WebSocketOpen, Event::WebSocketMessage,
                 Event::WebSocketClose, Event::Log>
        value;
};

// The request and response cases alone, coded like Proxy.
struct Transaction {
    std::variant<Event::Request, Event::Response> value;
};

// A decoded poll reply: its good events in list order, and how many elements failed to decode and were
// left out. One bad element does not cost the reply's other events.
struct PollReply {
    std::vector<Proxy> events;
    std::size_t skippedCount = 0;
    // Why each left-out element failed, for the log.
    std::vector<std::string> skipReasons;
};

// Decodes the reply data (binary or XML property list). Throws foundation::DecodingError when the data is
// not a property list or its root is not an array. A binary reply in the shapes encodePollReply writes is read
// straight into the records; any other goes to decodePollReplyFromTree, with the same result.
PollReply decodePollReply(const foundation::Data& data);
// The same through the property list's value tree and the keyed coding of the events.
PollReply decodePollReplyFromTree(const foundation::Data& data);
// The reply as the tunnel side writes it: the binary property list of the events' keyed coding (the bytes
// foundation::toBinaryPropertyList(foundation::encode(events)) makes), written straight from the records.
foundation::Data encodePollReply(const std::vector<Proxy>& events);
// The same from the tunnel's queue as it was taken.
foundation::Data encodeQueuedPollReply(const std::deque<Proxy>& events);

}  // namespace tarn::Events

template <> struct foundation::Coding<tarn::Events::Proxy> {
    static Value encode(const tarn::Events::Proxy& event);
    static tarn::Events::Proxy decode(const Decoder& d);
};

template <> struct foundation::Coding<tarn::Events::Transaction> {
    static Value encode(const tarn::Events::Transaction& event);
    static tarn::Events::Transaction decode(const Decoder& d);
};
