#include "App/Capture/EntryWriter.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string_view>

namespace tarn {

namespace {

constexpr std::uint32_t unset = 0xFFFFFFFF;

constexpr auto keyTexts = std::to_array<std::string_view>({
    "uuid", "number", "transaction", "flag", "notes",
    "request", "response", "target", "metrics",
    "uri", "method", "version", "headers", "body", "family", "status",
    "host", "port", "isSSL", "name", "value",
    "requestStartDate", "requestEndDate", "responseStartDate", "responseEndDate",
    "countOfRequestBodyBytesSent", "countOfResponseBodyBytesReceived",
    "localAddress", "localPort", "remoteAddress", "remotePort", "networkProtocolName", "responseInterval",
    "none", "data", "file", "_0", "_1", "_2",
    "message", "direction", "contentLength", "date", "incoming", "outgoing",
});

}  // namespace

enum class EntryWriter::Key : std::uint8_t {
    uuid, number, transaction, flag, notes,
    request, response, target, metrics,
    uri, method, version, headers, body, family, status,
    host, port, isSSL, name, value,
    requestStartDate, requestEndDate, responseStartDate, responseEndDate,
    countOfRequestBodyBytesSent, countOfResponseBodyBytesReceived,
    localAddress, localPort, remoteAddress, remotePort, networkProtocolName, responseInterval,
    none, data, file, item0, item1, item2,
    message, direction, contentLength, date, incoming, outgoing,
};


// The keys of the largest record, the metrics, in their order: every one of them can be there at once.
constexpr std::array metricsKeys{
    EntryWriter::Key::requestStartDate, EntryWriter::Key::requestEndDate, EntryWriter::Key::responseStartDate,
    EntryWriter::Key::responseEndDate, EntryWriter::Key::countOfRequestBodyBytesSent,
    EntryWriter::Key::countOfResponseBodyBytesReceived, EntryWriter::Key::localAddress, EntryWriter::Key::localPort,
    EntryWriter::Key::remoteAddress, EntryWriter::Key::remotePort, EntryWriter::Key::networkProtocolName,
    EntryWriter::Key::responseInterval,
};

// A keyed container: every key named first, then the values in the same order, as the writer walks a value tree.
// Its slots are counted: a record given more keys or values than it holds, or values that do not match its keys,
// throws instead of writing past them.
class EntryWriter::Record {
public:
    static constexpr std::size_t slots = 12;
    explicit Record(EntryWriter& out) : out_(out) {}
    Record& key(Key key) {
        if (keyCount_ == slots) overflow();
        keys_[keyCount_++] = out_.key(key);
        return *this;
    }
    void value(std::uint32_t ref) {
        if (valueCount_ == keyCount_) overflow();
        values_[valueCount_++] = ref;
    }
    std::uint32_t finish() {
        if (valueCount_ != keyCount_) overflow();
        return out_.writer_.addDictionary(std::span(keys_).first(keyCount_), std::span(values_).first(valueCount_));
    }

private:
    [[noreturn]] static void overflow() { throw std::logic_error("A record's values do not match its keys."); }
    EntryWriter& out_;
    std::array<std::uint32_t, slots> keys_{}, values_{};
    std::size_t keyCount_ = 0, valueCount_ = 0;
};


EntryWriter::EntryWriter(foundation::binary_plist::Writer& writer) : writer_(writer) {
    static_assert(keyTexts.size() == std::size_t(Key::outgoing) + 1 && keyTexts.size() == keyCount);
    keys_.fill(unset);
}

std::uint32_t EntryWriter::key(Key key) {
    std::uint32_t& kept = keys_[static_cast<std::size_t>(key)];
    if (kept != unset) return kept;
    const std::uint32_t ref = writer_.addKey(keyTexts[static_cast<std::size_t>(key)]);
    // A key a piece keeps to itself is named again in the next piece.
    if (writer_.outlivesPiece(ref)) kept = ref;
    return ref;
}

std::uint32_t addUUID(foundation::binary_plist::Writer& writer, const foundation::UUID& uuid) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::array<char, 36> text{};
    std::size_t at = 0;
    const auto& bytes = uuid.bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text[at++] = '-';
        text[at++] = digits[bytes[i] >> 4];
        text[at++] = digits[bytes[i] & 0x0F];
    }
    return writer.addString(std::string_view(text.data(), at));
}

std::uint32_t EntryWriter::uuid(const foundation::UUID& uuid) { return addUUID(writer_, uuid); }

// Texts that recur across entries (header names, methods, versions, families, hosts, addresses) are shared with
// every other entry's encoding, as the keys are, while the prelude has room: an entry's kept encoding then holds
// only what is its own.
std::uint32_t EntryWriter::interned(std::string_view text) { return writer_.addKey(text); }

EntryWriter::Lent::Lent(const Entry& entry) {
    if (const auto* inlined = entry.transaction.request.body.inlineBody()) bodies_[count_++] = inlined->bytes;
    if (entry.transaction.response)
        if (const auto* inlined = entry.transaction.response->body.inlineBody()) bodies_[count_++] = inlined->bytes;
}

std::uint32_t EntryWriter::write(const Entry& entry) {
    Record r(*this);
    r.key(Key::uuid).key(Key::number).key(Key::transaction);
    if (entry.flag) r.key(Key::flag);
    if (entry.notes) r.key(Key::notes);
    lastUUID_ = uuid(entry.uuid);
    r.value(lastUUID_);
    r.value(writer_.addInteger(entry.number));
    r.value(transaction(entry.transaction));
    if (entry.flag) r.value(writer_.addString(rawValue(*entry.flag)));
    if (entry.notes) r.value(writer_.addString(*entry.notes));
    return r.finish();
}

std::uint32_t EntryWriter::transaction(const HTTP::Transaction& t) {
    Record r(*this);
    r.key(Key::request).key(Key::response).key(Key::target).key(Key::metrics);
    r.value(request(t.request));
    r.value(t.response ? response(*t.response) : writer_.addNull());
    r.value(target(t.target));
    r.value(metrics(t.metrics));
    return r.finish();
}

std::uint32_t EntryWriter::request(const HTTP::Request& request) {
    Record r(*this);
    r.key(Key::uri).key(Key::method).key(Key::version).key(Key::headers).key(Key::body).key(Key::family);
    r.value(writer_.addString(request.uri));
    r.value(interned(request.method));
    r.value(interned(HTTP::rawValue(request.version)));
    r.value(headers(request.headers));
    r.value(body(request.body));
    r.value(request.family ? interned(rawValue(*request.family)) : writer_.addNull());
    return r.finish();
}

std::uint32_t EntryWriter::response(const HTTP::Response& response) {
    Record r(*this);
    r.key(Key::status).key(Key::version).key(Key::headers).key(Key::body);
    if (response.family) r.key(Key::family);
    r.value(writer_.addInteger(response.status));
    r.value(interned(HTTP::rawValue(response.version)));
    r.value(headers(response.headers));
    r.value(body(response.body));
    if (response.family) r.value(interned(rawValue(*response.family)));
    return r.finish();
}

std::uint32_t EntryWriter::target(const HTTP::Target& target) {
    Record r(*this);
    r.key(Key::host).key(Key::port).key(Key::isSSL);
    r.value(interned(target.host));
    r.value(writer_.addInteger(target.port));
    r.value(writer_.addBoolean(target.isSSL));
    return r.finish();
}

std::uint32_t EntryWriter::metrics(const HTTP::Metrics& m) {
    Record r(*this);
    const bool there[] = {m.requestStartDate.has_value(), m.requestEndDate.has_value(), m.responseStartDate.has_value(),
                          m.responseEndDate.has_value(), true, true, m.localAddress.has_value(), m.localPort.has_value(),
                          m.remoteAddress.has_value(), m.remotePort.has_value(), m.networkProtocolName.has_value(),
                          m.responseInterval.has_value()};
    static_assert(std::size(there) == metricsKeys.size());
    static_assert(metricsKeys.size() <= Record::slots, "the metrics record has more keys than a record holds");
    for (std::size_t i = 0; i < metricsKeys.size(); ++i)
        if (there[i]) r.key(metricsKeys[i]);
    if (m.requestStartDate) r.value(writer_.addDate(*m.requestStartDate));
    if (m.requestEndDate) r.value(writer_.addDate(*m.requestEndDate));
    if (m.responseStartDate) r.value(writer_.addDate(*m.responseStartDate));
    if (m.responseEndDate) r.value(writer_.addDate(*m.responseEndDate));
    r.value(writer_.addInteger(m.countOfRequestBodyBytesSent));
    r.value(writer_.addInteger(m.countOfResponseBodyBytesReceived));
    if (m.localAddress) r.value(interned(*m.localAddress));
    if (m.localPort) r.value(writer_.addInteger(*m.localPort));
    if (m.remoteAddress) r.value(interned(*m.remoteAddress));
    if (m.remotePort) r.value(writer_.addInteger(*m.remotePort));
    if (m.networkProtocolName) r.value(interned(*m.networkProtocolName));
    if (m.responseInterval) r.value(writer_.addReal(*m.responseInterval));
    return r.finish();
}

namespace {
// Whether a header's values recur from one exchange to the next (a server's name, a content type, how the
// connection is kept): those are shared with the other entries' encodings, as the names are. Values that change
// with each exchange or each second (dates, lengths, tags, cookies) are each entry's own, and would only fill the
// prelude.
bool valuesRecur(std::string_view name) {
    static constexpr std::array<std::string_view, 16> names{
        "accept", "accept-encoding", "accept-language", "accept-ranges", "access-control-allow-origin",
        "cache-control", "connection", "content-encoding", "content-type", "host", "pragma", "server",
        "transfer-encoding", "user-agent", "vary", "x-content-type-options"};
    const auto lowered = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::any_of(names.begin(), names.end(), [&](std::string_view known) {
        return known.size() == name.size() &&
               std::equal(known.begin(), known.end(), name.begin(), [&](char a, char b) { return a == lowered(b); });
    });
}
}  // namespace

std::uint32_t EntryWriter::headers(const HeaderList& headers) {
    const std::size_t base = scratch_.size();
    for (const KeyValuePair& pair : headers) {
        Record r(*this);
        r.key(Key::name).key(Key::value);
        r.value(interned(pair.name));
        r.value(valuesRecur(pair.name) ? interned(pair.value) : writer_.addString(pair.value));
        scratch_.push_back(r.finish());
    }
    const std::uint32_t ref = writer_.addArray(std::span(scratch_).subspan(base));
    scratch_.resize(base);
    return ref;
}

// {"uuid", "number", "message": {"direction": {"incoming": {}}, "data", "contentLength", "date"}, "flag", "notes"}.
std::uint32_t EntryWriter::write(const WebSocket::Entry& entry) {
    Record r(*this);
    r.key(Key::uuid).key(Key::number).key(Key::message);
    if (entry.flag) r.key(Key::flag);
    if (entry.notes) r.key(Key::notes);
    lastUUID_ = uuid(entry.uuid);
    r.value(lastUUID_);
    r.value(writer_.addInteger(entry.number));
    r.value(message(entry.message));
    if (entry.flag) r.value(writer_.addString(rawValue(*entry.flag)));
    if (entry.notes) r.value(writer_.addString(*entry.notes));
    return r.finish();
}

std::uint32_t EntryWriter::message(const WebSocket::Message& message) {
    Record r(*this);
    r.key(Key::direction).key(Key::data).key(Key::contentLength).key(Key::date);
    Record direction(*this);
    direction.key(message.direction == Direction::incoming ? Key::incoming : Key::outgoing);
    direction.value(Record(*this).finish());
    r.value(direction.finish());
    r.value(writer_.addData(message.data));
    r.value(writer_.addInteger(message.contentLength));
    r.value(writer_.addDate(message.date));
    return r.finish();
}

// A tagged union: {"data": {"_0": bytes, "_1": family, "_2": size}}, the same with "file" and the body file's
// UUID, or {"none": {}}.
std::uint32_t EntryWriter::body(const HTTP::Body& body) {
    Record outer(*this);
    if (body.isNone()) {
        outer.key(Key::none);
        outer.value(Record(*this).finish());
        return outer.finish();
    }
    const auto* inlined = body.inlineBody();
    const auto* file = body.fileBody();
    outer.key(inlined ? Key::data : Key::file);
    Record items(*this);
    items.key(Key::item0).key(Key::item1).key(Key::item2);
    if (inlined) {
        items.value(writer_.addLentData(std::span<const std::uint8_t>(inlined->bytes)));
        items.value(interned(rawValue(inlined->family)));
        items.value(writer_.addInteger(inlined->size));
    } else {
        items.value(uuid(file->uuid));
        items.value(interned(rawValue(file->family)));
        items.value(writer_.addInteger(file->size));
    }
    outer.value(items.finish());
    return outer.finish();
}

}  // namespace tarn
