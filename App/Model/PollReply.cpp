// The poll reply written straight from the event records and read straight into them.
//
// The writer makes the bytes the keyed coding of the events would make through a value tree and the binary
// property-list writer (object for object, in the same order, with the same sharing and widths), without the
// tree: each record's keys first, then its values, then the record, as that writer walks a keyed container.
// It runs twice over a reply: once counting the objects the tree would hold (which sets the reference width),
// once writing.
//
// The reader takes the shapes that writer makes and nothing else: any key it does not know, a key twice, a
// value of another kind than the writer's, an explicit null where a value is required, or a reply whose
// values would expand past what the general reader allows, and the reply is read through the value tree
// instead, which skips what cannot be decoded and says why. So both readers give the same events.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>
#include <string_view>

#include "App/Model/Events.h"
#include "Platform/Foundation/PropertyListBinary.h"

namespace tarn::Events {

namespace {

namespace plist = foundation::binary_plist;

// The fixed texts of a reply: keys, case names and the case payloads' item keys.
enum class Text : std::uint8_t {
    uuid, target, request, metrics, response, channelUUID, uri, direction, data, date, item,
    host, port, isSSL, method, version, headers, body, family, status, name, value,
    requestStartDate, requestEndDate, responseStartDate, responseEndDate,
    countOfRequestBodyBytesSent, countOfResponseBodyBytesReceived,
    localAddress, localPort, remoteAddress, remotePort, networkProtocolName, responseInterval,
    openDate, closeDate, level, event, address, item0, item1, item2,
    websocketOpen, websocketMessage, websocketClose, log, none, file, incoming, outgoing,
};

constexpr auto texts = std::to_array<std::string_view>({
    "uuid", "target", "request", "metrics", "response", "channelUUID", "uri", "direction", "data", "date", "item",
    "host", "port", "isSSL", "method", "version", "headers", "body", "family", "status", "name", "value",
    "requestStartDate", "requestEndDate", "responseStartDate", "responseEndDate",
    "countOfRequestBodyBytesSent", "countOfResponseBodyBytesReceived",
    "localAddress", "localPort", "remoteAddress", "remotePort", "networkProtocolName", "responseInterval",
    "openDate", "closeDate", "level", "event", "address", "_0", "_1", "_2",
    "websocketOpen", "websocketMessage", "websocketClose", "log", "none", "file", "incoming", "outgoing",
});
static_assert(texts.size() == std::size_t(Text::outgoing) + 1);

constexpr std::string_view textOf(Text text) { return texts[static_cast<std::size_t>(text)]; }

// The event cases in the order of Proxy's alternatives.
constexpr std::array<Text, 6> eventCases{Text::request,        Text::response,       Text::websocketOpen,
                                         Text::websocketMessage, Text::websocketClose, Text::log};

using UUIDText = std::array<char, 36>;

UUIDText uuidText(const foundation::UUID& uuid) {
    static constexpr char digits[] = "0123456789ABCDEF";
    UUIDText text{};
    std::size_t at = 0;
    const auto& bytes = uuid.bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text[at++] = '-';
        text[at++] = digits[bytes[i] >> 4];
        text[at++] = digits[bytes[i] & 0x0F];
    }
    return text;
}

// ---- writing ----

// Counts the objects the value tree of a reply would hold, as the property-list writer bounds them: every
// value and every key of a container's members. Beside them, about the bytes they take, to size the output.
struct ObjectCount {
    std::uint64_t objects = 0;
    std::uint64_t bytes = 0;
    std::uint32_t add(std::uint64_t size) {
        ++objects;
        bytes += size + 16;
        return 0;
    }
    std::uint32_t text(Text) { return ++objects, 0; }
    std::uint32_t string(std::string_view text) { return add(text.size()); }
    std::uint32_t null() { return ++objects, 0; }
    std::uint32_t boolean(bool) { return ++objects, 0; }
    std::uint32_t integer(std::int64_t) { return add(0); }
    std::uint32_t real(double) { return add(0); }
    std::uint32_t date(foundation::Date) { return add(0); }
    std::uint32_t version(HTTP::Version) { return ++objects, 0; }
    std::uint32_t family(Family) { return ++objects, 0; }
    std::uint32_t data(std::span<const std::uint8_t> bytes) { return add(bytes.size()); }
    std::uint32_t array(std::span<const std::uint32_t> elements) { return add(4 * elements.size()); }
    std::uint32_t dictionary(std::span<const std::uint32_t> keys, std::span<const std::uint32_t>) {
        return add(8 * keys.size());
    }
};

// Writes the objects; the fixed texts are looked up once per reply and then named by their reference.
class ObjectWriter {
public:
    ObjectWriter(std::size_t referenceSize, std::size_t bytes) : writer_(referenceSize) {
        writer_.reserve(bytes);
        textRefs_.fill(unset);
        versionRefs_.fill(unset);
        familyRefs_.fill(unset);
    }

    std::uint32_t text(Text text) {
        auto& ref = textRefs_[static_cast<std::size_t>(text)];
        if (ref == unset) ref = writer_.addString(textOf(text));
        return ref;
    }
    std::uint32_t string(std::string_view text) { return writer_.addString(text); }
    std::uint32_t version(HTTP::Version version) {
        const auto index = static_cast<std::size_t>(version);
        if (index >= versionRefs_.size()) return writer_.addString(HTTP::rawValue(version));
        auto& ref = versionRefs_[index];
        if (ref == unset) ref = writer_.addString(HTTP::rawValue(version));
        return ref;
    }
    std::uint32_t family(Family family) {
        const auto index = static_cast<std::size_t>(family);
        if (index >= familyRefs_.size()) return writer_.addString(rawValue(family));
        auto& ref = familyRefs_[index];
        if (ref == unset) ref = writer_.addString(rawValue(family));
        return ref;
    }
    std::uint32_t null() { return writer_.addNull(); }
    std::uint32_t boolean(bool value) { return writer_.addBoolean(value); }
    std::uint32_t integer(std::int64_t value) { return writer_.addInteger(value); }
    std::uint32_t real(double value) { return writer_.addReal(value); }
    std::uint32_t date(foundation::Date value) { return writer_.addDate(value); }
    std::uint32_t data(std::span<const std::uint8_t> bytes) { return writer_.addData(bytes); }
    std::uint32_t array(std::span<const std::uint32_t> elements) { return writer_.addArray(elements); }
    std::uint32_t dictionary(std::span<const std::uint32_t> keys, std::span<const std::uint32_t> values) {
        return writer_.addDictionary(keys, values);
    }
    foundation::Data finish(std::uint32_t top) { return writer_.finish(top); }

private:
    static constexpr std::uint32_t unset = 0xFFFFFFFF;
    plist::Writer writer_;
    std::array<std::uint32_t, texts.size()> textRefs_{};
    std::array<std::uint32_t, 4> versionRefs_{};
    std::array<std::uint32_t, allFamilies.size()> familyRefs_{};
};

template <class Out> class EventWriter {
public:
    explicit EventWriter(Out& out) : out_(out) {}

    std::uint32_t event(const Proxy& event) {
        return std::visit([&](const auto& payload) { return oneCase(eventCases[event.value.index()], payload); },
                          event.value);
    }

private:
    // A keyed container: every key named first, then the values in the same order.
    class Record {
    public:
        explicit Record(Out& out) : out_(out) {}
        Record& key(Text text) {
            keys_[keyCount_++] = out_.text(text);
            return *this;
        }
        void value(std::uint32_t ref) { values_[valueCount_++] = ref; }
        std::uint32_t finish() {
            return out_.dictionary(std::span(keys_).first(keyCount_), std::span(values_).first(valueCount_));
        }

    private:
        Out& out_;
        std::array<std::uint32_t, 12> keys_{}, values_{};
        std::size_t keyCount_ = 0, valueCount_ = 0;
    };

    // {name: {"_0": payload}}
    template <class Payload> std::uint32_t oneCase(Text name, const Payload& payload) {
        Record outer(out_);
        outer.key(name);
        Record items(out_);
        items.key(Text::item0);
        items.value(record(payload));
        outer.value(items.finish());
        return outer.finish();
    }

    // {name: {}}
    std::uint32_t emptyCase(Text name) {
        Record outer(out_);
        outer.key(name);
        outer.value(Record(out_).finish());
        return outer.finish();
    }

    std::uint32_t uuid(const foundation::UUID& uuid) {
        const UUIDText text = uuidText(uuid);
        return out_.string(std::string_view(text.data(), text.size()));
    }

    std::uint32_t record(const Event::Request& e) {
        Record r(out_);
        r.key(Text::uuid).key(Text::target).key(Text::request).key(Text::metrics);
        r.value(uuid(e.uuid));
        r.value(record(e.target));
        r.value(record(e.request));
        r.value(metrics(e.metrics));
        return r.finish();
    }

    std::uint32_t record(const Event::Response& e) {
        Record r(out_);
        r.key(Text::uuid).key(Text::response).key(Text::metrics);
        r.value(uuid(e.uuid));
        r.value(record(e.response));
        r.value(metrics(e.metrics));
        return r.finish();
    }

    std::uint32_t record(const Event::WebSocketOpen& e) {
        Record r(out_);
        r.key(Text::channelUUID).key(Text::target).key(Text::uri).key(Text::metrics);
        r.value(uuid(e.channelUUID));
        r.value(record(e.target));
        r.value(out_.string(e.uri));
        r.value(metrics(e.metrics));
        return r.finish();
    }

    std::uint32_t record(const Event::WebSocketMessage& e) {
        Record r(out_);
        r.key(Text::channelUUID).key(Text::direction).key(Text::data).key(Text::date);
        r.value(uuid(e.channelUUID));
        r.value(emptyCase(e.direction == Direction::outgoing ? Text::outgoing : Text::incoming));
        r.value(out_.data(e.data));
        r.value(out_.date(e.date));
        return r.finish();
    }

    std::uint32_t record(const Event::WebSocketClose& e) {
        Record r(out_);
        r.key(Text::channelUUID).key(Text::date);
        r.value(uuid(e.channelUUID));
        r.value(out_.date(e.date));
        return r.finish();
    }

    std::uint32_t record(const Event::Log& e) {
        Record r(out_);
        r.key(Text::item);
        r.value(record(e.item));
        return r.finish();
    }

    std::uint32_t record(const LogItem& item) {
        Record r(out_);
        r.key(Text::uuid).key(Text::level).key(Text::event).key(Text::date);
        if (item.address) r.key(Text::address);
        r.value(uuid(item.uuid));
        r.value(out_.integer(static_cast<std::int64_t>(item.level)));
        r.value(out_.integer(static_cast<std::int64_t>(item.event)));
        r.value(out_.date(item.date));
        if (item.address) r.value(out_.string(*item.address));
        return r.finish();
    }

    std::uint32_t record(const HTTP::Target& target) {
        Record r(out_);
        r.key(Text::host).key(Text::port).key(Text::isSSL);
        r.value(out_.string(target.host));
        r.value(out_.integer(target.port));
        r.value(out_.boolean(target.isSSL));
        return r.finish();
    }

    std::uint32_t record(const HTTP::Request& request) {
        Record r(out_);
        r.key(Text::uri).key(Text::method).key(Text::version).key(Text::headers).key(Text::body).key(Text::family);
        r.value(out_.string(request.uri));
        r.value(out_.string(request.method));
        r.value(out_.version(request.version));
        r.value(headers(request.headers));
        r.value(body(request.body));
        r.value(request.family ? out_.family(*request.family) : out_.null());
        return r.finish();
    }

    std::uint32_t record(const HTTP::Response& response) {
        Record r(out_);
        r.key(Text::status).key(Text::version).key(Text::headers).key(Text::body);
        if (response.family) r.key(Text::family);
        r.value(out_.integer(response.status));
        r.value(out_.version(response.version));
        r.value(headers(response.headers));
        r.value(body(response.body));
        if (response.family) r.value(out_.family(*response.family));
        return r.finish();
    }

    std::uint32_t headers(const HeaderList& headers) {
        const std::size_t base = scratch_.size();
        for (const KeyValuePair& pair : headers) {
            Record r(out_);
            r.key(Text::name).key(Text::value);
            r.value(out_.string(pair.name));
            r.value(out_.string(pair.value));
            scratch_.push_back(r.finish());
        }
        const std::uint32_t ref = out_.array(std::span(scratch_).subspan(base));
        scratch_.resize(base);
        return ref;
    }

    std::uint32_t body(const HTTP::Body& body) {
        if (body.isNone()) return emptyCase(Text::none);
        Record outer(out_);
        outer.key(body.inlineBody() ? Text::data : Text::file);
        Record items(out_);
        items.key(Text::item0).key(Text::item1).key(Text::item2);
        if (const auto* b = body.inlineBody()) {
            items.value(out_.data(b->bytes));
            items.value(out_.family(b->family));
            items.value(out_.integer(b->size));
        } else {
            const auto* f = body.fileBody();
            items.value(uuid(f->uuid));
            items.value(out_.family(f->family));
            items.value(out_.integer(f->size));
        }
        outer.value(items.finish());
        return outer.finish();
    }

    template <class Metrics> std::uint32_t metrics(const Metrics& m) {
        Record r(out_);
        if constexpr (std::is_same_v<Metrics, HTTP::Metrics>) {
            if (m.requestStartDate) r.key(Text::requestStartDate);
            if (m.requestEndDate) r.key(Text::requestEndDate);
            if (m.responseStartDate) r.key(Text::responseStartDate);
            if (m.responseEndDate) r.key(Text::responseEndDate);
            r.key(Text::countOfRequestBodyBytesSent).key(Text::countOfResponseBodyBytesReceived);
            addressKeys(r, m);
            if (m.networkProtocolName) r.key(Text::networkProtocolName);
            if (m.responseInterval) r.key(Text::responseInterval);
            if (m.requestStartDate) r.value(out_.date(*m.requestStartDate));
            if (m.requestEndDate) r.value(out_.date(*m.requestEndDate));
            if (m.responseStartDate) r.value(out_.date(*m.responseStartDate));
            if (m.responseEndDate) r.value(out_.date(*m.responseEndDate));
            r.value(out_.integer(m.countOfRequestBodyBytesSent));
            r.value(out_.integer(m.countOfResponseBodyBytesReceived));
            addressValues(r, m);
            if (m.networkProtocolName) r.value(out_.string(*m.networkProtocolName));
            if (m.responseInterval) r.value(out_.real(*m.responseInterval));
        } else {
            addressKeys(r, m);
            r.key(Text::openDate);
            if (m.closeDate) r.key(Text::closeDate);
            addressValues(r, m);
            r.value(out_.date(m.openDate));
            if (m.closeDate) r.value(out_.date(*m.closeDate));
        }
        return r.finish();
    }

    template <class Metrics> static void addressKeys(Record& r, const Metrics& m) {
        if (m.localAddress) r.key(Text::localAddress);
        if (m.localPort) r.key(Text::localPort);
        if (m.remoteAddress) r.key(Text::remoteAddress);
        if (m.remotePort) r.key(Text::remotePort);
    }

    template <class Metrics> void addressValues(Record& r, const Metrics& m) {
        if (m.localAddress) r.value(out_.string(*m.localAddress));
        if (m.localPort) r.value(out_.integer(*m.localPort));
        if (m.remoteAddress) r.value(out_.string(*m.remoteAddress));
        if (m.remotePort) r.value(out_.integer(*m.remotePort));
    }

    Out& out_;
    std::vector<std::uint32_t> scratch_;
};

template <class Out, class List> std::uint32_t writeReply(Out& out, const List& events) {
    EventWriter<Out> writer(out);
    std::vector<std::uint32_t> refs;
    refs.reserve(events.size());
    for (const Proxy& event : events) refs.push_back(writer.event(event));
    return out.array(refs);
}

// ---- reading ----

// Anything the direct reader does not take: the reply goes to the general reader.
struct NotTaken {};

template <class T> T taken(std::optional<T> value) {
    if (!value) throw NotTaken{};
    return std::move(*value);
}

class EventReader {
public:
    explicit EventReader(plist::ObjectTable& table) : t_(table) {}

    std::vector<Proxy> reply() {
        const auto list = taken(t_.array(t_.top()));
        std::vector<Proxy> events;
        // A count is only as good as the elements behind it: room for a reply's usual size, more as they read.
        events.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(list.count, 8192)));
        for (std::uint64_t i = 0; i < list.count; ++i) {
            events.push_back(event(taken(t_.element(list, i))));
            budget();
        }
        return events;
    }

private:
    // The value references of a keyed container, by the position of their key in `names`; nothing for a key
    // that is absent.
    template <std::size_t N> using Fields = std::array<std::optional<std::uint64_t>, N>;

    template <std::size_t N> Fields<N> fields(std::uint64_t ref, const std::array<Text, N>& names) {
        const auto container = taken(t_.dictionary(ref));
        if (container.count > N) throw NotTaken{};
        Fields<N> found{};
        // Keys come in the order of `names` as written, so the search starts past the last one found.
        std::size_t next = 0;
        for (std::uint64_t i = 0; i < container.count; ++i) {
            const std::string_view key = taken(t_.asciiString(taken(t_.key(container, i))));
            std::size_t at = next;
            for (std::size_t tried = 0; tried < N && textOf(names[at]) != key; ++tried) at = (at + 1) % N;
            if (textOf(names[at]) != key || found[at]) throw NotTaken{};
            found[at] = taken(t_.value(container, i));
            next = (at + 1) % N;
        }
        return found;
    }

    static std::uint64_t required(const std::optional<std::uint64_t>& ref) { return taken(ref); }

    // The one case of a tagged union and its payload container's reference.
    template <std::size_t N> std::pair<std::size_t, std::uint64_t> oneCase(std::uint64_t ref, const std::array<Text, N>& cases) {
        const Fields<N> found = fields(ref, cases);
        std::optional<std::pair<std::size_t, std::uint64_t>> which;
        for (std::size_t i = 0; i < N; ++i)
            if (found[i]) {
                if (which) throw NotTaken{};
                which = std::pair{i, *found[i]};
            }
        return taken(which);
    }

    void budget() const {
        if (!t_.withinBudget()) throw NotTaken{};
    }

    std::string string(std::uint64_t ref) { return taken(t_.string(ref)); }
    std::int64_t integer(std::uint64_t ref) { return taken(t_.integer(ref)); }
    foundation::Date date(std::uint64_t ref) { return taken(t_.date(ref)); }
    foundation::Data data(std::uint64_t ref) {
        const auto bytes = taken(t_.data(ref));
        return foundation::Data(bytes.begin(), bytes.end());
    }
    foundation::UUID uuid(std::uint64_t ref) { return taken(foundation::UUID::fromString(taken(t_.asciiString(ref)))); }

    // An optional field: absent and null alike give nothing.
    template <class T, class Read> std::optional<T> optional(const std::optional<std::uint64_t>& ref, Read read) {
        if (!ref || t_.isNull(*ref)) return std::nullopt;
        return (this->*read)(*ref);
    }

    Proxy event(std::uint64_t ref) {
        const auto [which, items] = oneCase(ref, eventCases);
        const std::uint64_t payload = required(fields(items, std::array{Text::item0})[0]);
        switch (which) {
        case 0: return {request(payload)};
        case 1: return {response(payload)};
        case 2: return {webSocketOpen(payload)};
        case 3: return {webSocketMessage(payload)};
        case 4: return {webSocketClose(payload)};
        default: return {log(payload)};
        }
    }

    Event::Request request(std::uint64_t ref) {
        const auto f = fields(ref, std::array{Text::uuid, Text::target, Text::request, Text::metrics});
        Event::Request e;
        e.uuid = uuid(required(f[0]));
        e.target = target(required(f[1]));
        e.request = httpRequest(required(f[2]));
        e.metrics = httpMetrics(required(f[3]));
        return e;
    }

    Event::Response response(std::uint64_t ref) {
        const auto f = fields(ref, std::array{Text::uuid, Text::response, Text::metrics});
        Event::Response e;
        e.uuid = uuid(required(f[0]));
        e.response = httpResponse(required(f[1]));
        e.metrics = httpMetrics(required(f[2]));
        return e;
    }

    Event::WebSocketOpen webSocketOpen(std::uint64_t ref) {
        const auto f = fields(ref, std::array{Text::channelUUID, Text::target, Text::uri, Text::metrics});
        Event::WebSocketOpen e;
        e.channelUUID = uuid(required(f[0]));
        e.target = target(required(f[1]));
        e.uri = string(required(f[2]));
        e.metrics = webSocketMetrics(required(f[3]));
        return e;
    }

    Event::WebSocketMessage webSocketMessage(std::uint64_t ref) {
        const auto f = fields(ref, std::array{Text::channelUUID, Text::direction, Text::data, Text::date});
        Event::WebSocketMessage e;
        e.channelUUID = uuid(required(f[0]));
        const auto [which, payload] = oneCase(required(f[1]), std::array{Text::incoming, Text::outgoing});
        if (taken(t_.dictionary(payload)).count != 0) throw NotTaken{};
        e.direction = which == 0 ? Direction::incoming : Direction::outgoing;
        e.data = data(required(f[2]));
        e.date = date(required(f[3]));
        return e;
    }

    Event::WebSocketClose webSocketClose(std::uint64_t ref) {
        const auto f = fields(ref, std::array{Text::channelUUID, Text::date});
        return {uuid(required(f[0])), date(required(f[1]))};
    }

    Event::Log log(std::uint64_t ref) {
        const auto outer = fields(ref, std::array{Text::item});
        const auto f = fields(required(outer[0]),
                              std::array{Text::uuid, Text::level, Text::event, Text::date, Text::address});
        Event::Log e;
        e.item.uuid = uuid(required(f[0]));
        e.item.level = taken(logLevelFromRawValue(integer(required(f[1]))));
        e.item.event = taken(logEventFromRawValue(integer(required(f[2]))));
        e.item.date = date(required(f[3]));
        e.item.address = optional<std::string>(f[4], &EventReader::string);
        return e;
    }

    HTTP::Target target(std::uint64_t ref) {
        const auto f = fields(ref, std::array{Text::host, Text::port, Text::isSSL});
        return {string(required(f[0])), integer(required(f[1])), taken(t_.boolean(required(f[2])))};
    }

    Family family(std::uint64_t ref) { return taken(familyFromRawValue(string(ref))); }
    HTTP::Version version(std::uint64_t ref) { return taken(HTTP::versionFromRawValue(string(ref))); }

    HTTP::Request httpRequest(std::uint64_t ref) {
        const auto f = fields(ref, std::array{Text::uri, Text::method, Text::version, Text::headers, Text::body,
                                              Text::family});
        HTTP::Request r;
        r.uri = string(required(f[0]));
        r.method = string(required(f[1]));
        r.version = version(required(f[2]));
        r.headers = headers(required(f[3]));
        r.body = body(required(f[4]));
        r.family = optional<Family>(f[5], &EventReader::family);
        return r;
    }

    HTTP::Response httpResponse(std::uint64_t ref) {
        const auto f = fields(ref, std::array{Text::status, Text::version, Text::headers, Text::body, Text::family});
        HTTP::Response r;
        r.status = integer(required(f[0]));
        r.version = version(required(f[1]));
        r.headers = headers(required(f[2]));
        r.body = body(required(f[3]));
        r.family = optional<Family>(f[4], &EventReader::family);
        return r;
    }

    HeaderList headers(std::uint64_t ref) {
        const auto list = taken(t_.array(ref));
        HeaderList headers;
        headers.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(list.count, 4096)));
        for (std::uint64_t i = 0; i < list.count; ++i) {
            const auto f = fields(taken(t_.element(list, i)), std::array{Text::name, Text::value});
            std::string name = string(required(f[0]));
            headers.push_back({std::move(name), string(required(f[1]))});
            budget();
        }
        return headers;
    }

    HTTP::Body body(std::uint64_t ref) {
        const auto [which, payload] = oneCase(ref, std::array{Text::none, Text::data, Text::file});
        if (which == 0) {
            if (taken(t_.dictionary(payload)).count != 0) throw NotTaken{};
            return HTTP::Body::none();
        }
        const auto f = fields(payload, std::array{Text::item0, Text::item1, Text::item2});
        if (which == 1) {
            foundation::Data bytes = data(required(f[0]));
            const Family kind = family(required(f[1]));
            return HTTP::Body::inlineData(std::move(bytes), kind, integer(required(f[2])));
        }
        const foundation::UUID file = uuid(required(f[0]));
        const Family kind = family(required(f[1]));
        return HTTP::Body::file(file, kind, integer(required(f[2])));
    }

    std::optional<foundation::Date> optionalDate(const std::optional<std::uint64_t>& ref) {
        return optional<foundation::Date>(ref, &EventReader::date);
    }
    std::optional<std::string> optionalString(const std::optional<std::uint64_t>& ref) {
        return optional<std::string>(ref, &EventReader::string);
    }
    std::optional<std::int64_t> optionalInteger(const std::optional<std::uint64_t>& ref) {
        return optional<std::int64_t>(ref, &EventReader::integer);
    }
    double real(std::uint64_t ref) { return taken(t_.real(ref)); }

    HTTP::Metrics httpMetrics(std::uint64_t ref) {
        const auto f = fields(ref, std::array{Text::requestStartDate, Text::requestEndDate, Text::responseStartDate,
                                              Text::responseEndDate, Text::countOfRequestBodyBytesSent,
                                              Text::countOfResponseBodyBytesReceived, Text::localAddress,
                                              Text::localPort, Text::remoteAddress, Text::remotePort,
                                              Text::networkProtocolName, Text::responseInterval});
        HTTP::Metrics m;
        m.requestStartDate = optionalDate(f[0]);
        m.requestEndDate = optionalDate(f[1]);
        m.responseStartDate = optionalDate(f[2]);
        m.responseEndDate = optionalDate(f[3]);
        m.countOfRequestBodyBytesSent = integer(required(f[4]));
        m.countOfResponseBodyBytesReceived = integer(required(f[5]));
        m.localAddress = optionalString(f[6]);
        m.localPort = optionalInteger(f[7]);
        m.remoteAddress = optionalString(f[8]);
        m.remotePort = optionalInteger(f[9]);
        m.networkProtocolName = optionalString(f[10]);
        m.responseInterval = optional<double>(f[11], &EventReader::real);
        return m;
    }

    WebSocket::Metrics webSocketMetrics(std::uint64_t ref) {
        const auto f = fields(ref, std::array{Text::localAddress, Text::localPort, Text::remoteAddress,
                                              Text::remotePort, Text::openDate, Text::closeDate});
        WebSocket::Metrics m;
        m.localAddress = optionalString(f[0]);
        m.localPort = optionalInteger(f[1]);
        m.remoteAddress = optionalString(f[2]);
        m.remotePort = optionalInteger(f[3]);
        m.openDate = date(required(f[4]));
        m.closeDate = optionalDate(f[5]);
        return m;
    }

    plist::ObjectTable& t_;
};

template <class List> foundation::Data encodeReply(const List& events) {
    ObjectCount count;
    writeReply(count, events);
    ObjectWriter out(count.objects <= 0xFF ? 1 : count.objects <= 0xFFFF ? 2 : 4, count.bytes);
    const std::uint32_t top = writeReply(out, events);
    return out.finish(top);
}

}  // namespace

foundation::Data encodePollReply(const std::vector<Proxy>& events) { return encodeReply(events); }
foundation::Data encodeQueuedPollReply(const std::deque<Proxy>& events) { return encodeReply(events); }

PollReply decodePollReply(const foundation::Data& data) {
    if (auto table = plist::ObjectTable::open(data.data(), data.size())) {
        try {
            PollReply reply;
            reply.events = EventReader(*table).reply();
            return reply;
        } catch (const NotTaken&) {
        }
    }
    return decodePollReplyFromTree(data);
}

}  // namespace tarn::Events
