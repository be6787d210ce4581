#include "App/Model/EntryReading.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Foundation/Blocks.h"
#include "Platform/Foundation/Concurrent.h"

namespace tarn {

namespace {

using foundation::binary_plist::ObjectTable;

// What failed to read in the app's own form: the caller leaves the list to the keyed decoding.
struct NotOwnForm {};

// The keys of the records, by number.
enum class Key : std::uint8_t {
    uuid, number, transaction, flag, notes, request, response, target, metrics, uri, method, version, headers, body,
    family, status, host, port, isSSL, requestStartDate, requestEndDate, responseStartDate, responseEndDate,
    countOfRequestBodyBytesSent, countOfResponseBodyBytesReceived, localAddress, localPort, remoteAddress,
    remotePort, networkProtocolName, responseInterval, name, value, none, data, file, item0, item1, item2, count
};
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::count)> keyNames{
    "uuid", "number", "transaction", "flag", "notes", "request", "response", "target", "metrics", "uri", "method",
    "version", "headers", "body", "family", "status", "host", "port", "isSSL", "requestStartDate", "requestEndDate",
    "responseStartDate", "responseEndDate", "countOfRequestBodyBytesSent", "countOfResponseBodyBytesReceived",
    "localAddress", "localPort", "remoteAddress", "remotePort", "networkProtocolName", "responseInterval", "name",
    "value", "none", "data", "file", "_0", "_1", "_2"};

// The table a part of the list is read with, the keys it met, and the blocks its entries are made in. The app
// writes each key once, among the first objects of the list, and every record names it there: a key's object is
// read and compared with the names once, and after that known by its number.
class Reader {
public:
    explicit Reader(ObjectTable& table) : table(table) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() { letGo(); }
    ObjectTable& table;

    // An allocator from a block with room for `bytes` more: the entries lie together in blocks of a megabyte,
    // not in an allocation each. The heap's when no block is to be had.
    template <class T> foundation::BlockAllocator<T> room(std::size_t bytes) {
        if (!block_ || block_->room() < bytes + alignof(std::max_align_t)) {
            letGo();
            block_ = foundation::Block::make(std::max(blockSize, bytes + alignof(std::max_align_t)));
        }
        return foundation::BlockAllocator<T>(block_);
    }
    // The allocator for an entry, from a block with room for the entry and what it usually holds: its texts are
    // lent by the block that holds the entry, which keeps it.
    foundation::BlockAllocator<Entry> roomForEntry() {
        auto allocator = room<Entry>(sizeof(Entry) + entryHolds);
        entryBlock_ = block_;
        return allocator;
    }
    // `into` (a text or bytes) becomes `value`, lent by the entry's block while it has room (a list in that block
    // holds it); in another block, it gets memory of its own.
    template <class Compact, class Source> void lend(Compact& into, Source value) {
        if (block_ && block_ == entryBlock_) into.lend(*block_, value);
        else into = Compact(value);
    }

    // The key a dictionary key's object names; a key no record has, or one that is not ASCII text, ends the
    // reading.
    Key key(std::uint64_t ref) {
        if (ref < known_.size() && known_[ref] != 0) {
            const auto key = static_cast<std::size_t>(known_[ref] - 1);
            table.countRead(keyNames[key].size());
            return static_cast<Key>(key);
        }
        const auto text = table.asciiString(ref);
        if (!text) throw NotOwnForm{};
        const auto found = std::find(keyNames.begin(), keyNames.end(), *text);
        if (found == keyNames.end()) throw NotOwnForm{};
        const auto key = static_cast<std::size_t>(found - keyNames.begin());
        if (ref < known_.size()) known_[ref] = static_cast<std::uint8_t>(key + 1);
        return static_cast<Key>(key);
    }

private:
    static constexpr std::size_t blockSize = std::size_t{1} << 20;
    // What an entry holds beside itself, in a block, as the app's entries usually have it: its header lists and
    // their texts.
    static constexpr std::size_t entryHolds = 2048;
    // The block is sealed before the entries go to other threads; what they hold of it keeps it.
    void letGo() {
        if (!block_) return;
        block_->seal();
        block_->release();
        block_ = nullptr;
        entryBlock_ = nullptr;
    }
    foundation::Block* block_ = nullptr;
    foundation::Block* entryBlock_ = nullptr;
    // By object number, for the numbers where the app writes keys: 0 for a number not met as a key, else the key's
    // number plus one.
    std::array<std::uint8_t, foundation::binary_plist::Prelude::capacity> known_{};
};

// Where each key stands among a record's keys, by the key's number: `N` for a key the record does not have.
using Slots = std::array<std::uint8_t, static_cast<std::size_t>(Key::count)>;
template <std::size_t N> constexpr Slots slotsOf(const std::array<Key, N>& keys) {
    Slots slots{};
    for (auto& slot : slots) slot = static_cast<std::uint8_t>(N);
    for (std::size_t index = 0; index < N; ++index)
        slots[static_cast<std::size_t>(keys[index])] = static_cast<std::uint8_t>(index);
    return slots;
}

// A dictionary's values by the keys a record has, each key at most once; a key the record does not have, a
// repeated key or a key that is not ASCII text ends the reading. `Keys` names the record's keys (a static
// array), whose places are looked up by number, not searched for.
template <const auto& Keys> struct Fields {
    static constexpr std::size_t N = Keys.size();
    static constexpr auto slots = slotsOf(Keys);
    std::array<std::optional<std::uint64_t>, N> values{};

    Fields(Reader& reader, std::uint64_t ref) {
        ObjectTable& table = reader.table;
        const auto container = table.dictionary(ref);
        if (!container) throw NotOwnForm{};
        for (std::uint64_t i = 0; i < container->count; ++i) {
            const auto keyRef = table.key(*container, i);
            const auto valueRef = table.value(*container, i);
            if (!keyRef || !valueRef) throw NotOwnForm{};
            const std::size_t index = slots[static_cast<std::size_t>(reader.key(*keyRef))];
            if (index == N || values[index]) throw NotOwnForm{};
            values[index] = *valueRef;
        }
    }
    // A required field.
    std::uint64_t operator[](std::size_t index) const {
        if (!values[index]) throw NotOwnForm{};
        return *values[index];
    }
};

// The keys of each record, in the order its fields are read.
constexpr std::array pairKeys{Key::name, Key::value};
// One case and nothing beside it: keys beside the case are the keyed decoding's to judge.
constexpr std::array bodyCases{Key::none, Key::data, Key::file};
constexpr std::array bodyItems{Key::item0, Key::item1, Key::item2};
constexpr std::array requestKeys{Key::uri, Key::method, Key::version, Key::headers, Key::body, Key::family};
constexpr std::array responseKeys{Key::status, Key::version, Key::headers, Key::body, Key::family};
constexpr std::array targetKeys{Key::host, Key::port, Key::isSSL};
constexpr std::array metricsKeys{
    Key::requestStartDate, Key::requestEndDate, Key::responseStartDate, Key::responseEndDate,
    Key::countOfRequestBodyBytesSent, Key::countOfResponseBodyBytesReceived, Key::localAddress, Key::localPort,
    Key::remoteAddress, Key::remotePort, Key::networkProtocolName, Key::responseInterval};
// Records of older versions kept the target inside the request: the keyed decoding reads those.
constexpr std::array transactionKeys{Key::request, Key::response, Key::target, Key::metrics};
constexpr std::array entryKeys{Key::uuid, Key::number, Key::transaction, Key::flag, Key::notes};

template <class T> T must(std::optional<T> value) {
    if (!value) throw NotOwnForm{};
    return std::move(*value);
}

// An optional field as the keyed decoding reads it: absent and null alike are none.
bool present(ObjectTable& table, const std::optional<std::uint64_t>& ref) { return ref && !table.isNull(*ref); }

std::string text(ObjectTable& table, std::uint64_t ref) { return must(table.string(ref)); }

// A UUID's text: read in place when it is ASCII, as the app writes it.
foundation::UUID uuid(ObjectTable& table, std::uint64_t ref) {
    if (const auto ascii = table.asciiString(ref)) return must(foundation::UUID::fromString(*ascii));
    return must(foundation::UUID::fromString(text(table, ref)));
}

template <foundation::CodableEnum E> E rawText(ObjectTable& table, std::uint64_t ref) {
    return must(foundation::caseNamed<E>(text(table, ref)));
}

std::optional<std::string> optionalText(ObjectTable& table, const std::optional<std::uint64_t>& ref) {
    if (!present(table, ref)) return std::nullopt;
    return text(table, *ref);
}

std::optional<std::int64_t> optionalInteger(ObjectTable& table, const std::optional<std::uint64_t>& ref) {
    if (!present(table, ref)) return std::nullopt;
    return must(table.integer(*ref));
}

std::optional<foundation::Date> optionalDate(ObjectTable& table, const std::optional<std::uint64_t>& ref) {
    if (!present(table, ref)) return std::nullopt;
    return must(table.date(*ref));
}

std::optional<Family> optionalFamily(ObjectTable& table, const std::optional<std::uint64_t>& ref) {
    if (!present(table, ref)) return std::nullopt;
    return rawText<Family>(table, *ref);
}

// More headers than this in one list are not expected of a message: past it, the list grows on the heap.
constexpr std::uint64_t maxHeaders = 4096;

// A text of a record (a header's name or value, an address), lent by the block with its entry. Text that is not
// plain ASCII (and the null marker, which the keyed decoding judges) is read as a text first.
void lentText(Reader& reader, std::uint64_t ref, foundation::CompactText& into) {
    const auto ascii = reader.table.asciiString(ref);
    if (ascii && *ascii != "$null") reader.lend(into, *ascii);
    else reader.lend(into, text(reader.table, ref));
}

// An optional text of a record, lent as the others are.
void optionalText(Reader& reader, const std::optional<std::uint64_t>& ref,
                  std::optional<foundation::CompactText>& into) {
    if (present(reader.table, ref)) lentText(reader, *ref, into.emplace());
}

HeaderList headers(Reader& reader, std::uint64_t ref) {
    ObjectTable& table = reader.table;
    const auto list = must(table.array(ref));
    // The list lies in the block with its entry, and so do its texts, while the block has room.
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(list.count, maxHeaders));
    HeaderList out(reader.room<KeyValuePair>(count * sizeof(KeyValuePair)));
    out.reserve(count);
    for (std::uint64_t i = 0; i < list.count; ++i) {
        const Fields<pairKeys> pair(reader, must(table.element(list, i)));
        auto& made = out.emplace_back();
        lentText(reader, pair[0], made.name);
        lentText(reader, pair[1], made.value);
    }
    return out;
}

// Filled where it lies in its entry, whose block lends an inline body its bytes.
void body(Reader& reader, std::uint64_t ref, HTTP::Body& into) {
    ObjectTable& table = reader.table;
    const Fields<bodyCases> tagged(reader, ref);
    const std::size_t taken = static_cast<std::size_t>(tagged.values[0].has_value()) + tagged.values[1].has_value() +
                              tagged.values[2].has_value();
    if (taken != 1) throw NotOwnForm{};
    if (tagged.values[0]) {
        if (must(table.dictionary(*tagged.values[0])).count != 0) throw NotOwnForm{};
        into = HTTP::Body::none();
        return;
    }
    if (tagged.values[1]) {
        const Fields<bodyItems> payload(reader, *tagged.values[1]);
        const auto bytes = must(table.data(payload[0]));
        auto& data = into.value.emplace<HTTP::Body::Inline>();
        reader.lend(data.bytes, bytes);
        data.family = rawText<Family>(table, payload[1]);
        data.size = must(table.integer(payload[2]));
        return;
    }
    const Fields<bodyItems> payload(reader, *tagged.values[2]);
    into = HTTP::Body::file(uuid(table, payload[0]), rawText<Family>(table, payload[1]),
                            must(table.integer(payload[2])));
}

// The records below are filled where they lie, in the entry made in the block beforehand, rather than built
// apart and moved in.
void request(Reader& reader, std::uint64_t ref, HTTP::Request& r) {
    ObjectTable& table = reader.table;
    const Fields<requestKeys> f(reader, ref);
    r.uri = text(table, f[0]);
    r.method = text(table, f[1]);
    r.version = rawText<HTTP::Version>(table, f[2]);
    r.headers = headers(reader, f[3]);
    body(reader, f[4], r.body);
    r.family = optionalFamily(table, f.values[5]);
}

void response(Reader& reader, std::uint64_t ref, HTTP::Response& r) {
    ObjectTable& table = reader.table;
    const Fields<responseKeys> f(reader, ref);
    r.status = must(table.integer(f[0]));
    r.version = rawText<HTTP::Version>(table, f[1]);
    r.headers = headers(reader, f[2]);
    body(reader, f[3], r.body);
    r.family = optionalFamily(table, f.values[4]);
}

void target(Reader& reader, std::uint64_t ref, HTTP::Target& t) {
    ObjectTable& table = reader.table;
    const Fields<targetKeys> f(reader, ref);
    t.host = text(table, f[0]);
    t.port = must(table.integer(f[1]));
    t.isSSL = must(table.boolean(f[2]));
}

void metrics(Reader& reader, std::uint64_t ref, HTTP::Metrics& m) {
    ObjectTable& table = reader.table;
    const Fields<metricsKeys> f(reader, ref);
    m.requestStartDate = optionalDate(table, f.values[0]);
    m.requestEndDate = optionalDate(table, f.values[1]);
    m.responseStartDate = optionalDate(table, f.values[2]);
    m.responseEndDate = optionalDate(table, f.values[3]);
    m.countOfRequestBodyBytesSent = must(table.integer(f[4]));
    m.countOfResponseBodyBytesReceived = must(table.integer(f[5]));
    optionalText(reader, f.values[6], m.localAddress);
    m.localPort = optionalInteger(table, f.values[7]);
    optionalText(reader, f.values[8], m.remoteAddress);
    m.remotePort = optionalInteger(table, f.values[9]);
    optionalText(reader, f.values[10], m.networkProtocolName);
    if (present(table, f.values[11])) m.responseInterval = must(table.real(*f.values[11]));
}

void transaction(Reader& reader, std::uint64_t ref, HTTP::Transaction& t) {
    ObjectTable& table = reader.table;
    const Fields<transactionKeys> f(reader, ref);
    request(reader, f[0], t.request);
    // "response" is always written, as an explicit null when there is none.
    if (!table.isNull(f[1])) response(reader, f[1], t.response.emplace());
    if (table.isNull(f[2])) throw NotOwnForm{};
    target(reader, f[2], t.target);
    metrics(reader, f[3], t.metrics);
}

void entry(Reader& reader, std::uint64_t ref, Entry& e) {
    ObjectTable& table = reader.table;
    const Fields<entryKeys> f(reader, ref);
    e.uuid = uuid(table, f[0]);
    e.number = must(table.integer(f[1]));
    transaction(reader, f[2], e.transaction);
    // Flags are lenient: a text of another version reads as orange.
    if (present(table, f.values[3]))
        e.flag = flagFromRawValue(text(table, *f.values[3])).value_or(Flag::orange);
    e.notes = optionalText(table, f.values[4]);
}

}  // namespace

std::optional<EntryMap::Storage> readEntries(ObjectTable& table, std::uint64_t list) {
    using Pairs = std::vector<std::pair<foundation::UUID, EntryMap::Pointer>>;
    // A part of the list, read with a table of its own; nothing when it is not in the app's form.
    const auto readPart = [list](ObjectTable& part, std::uint64_t first, std::uint64_t end) -> std::optional<Pairs> {
        try {
            Reader reader(part);
            const auto pairs = must(part.array(list));
            Pairs out;
            out.reserve(static_cast<std::size_t>((end - first) / 2));
            for (std::uint64_t i = first; i < end; i += 2) {
                const auto key = uuid(part, must(part.element(pairs, i)));
                const auto ref = must(part.element(pairs, i + 1));
                // A list the app wrote lies record by record, each record's objects before its own: the next
                // entry's objects lie between this entry and the next, and are fetched while this one is read.
                if (i + 3 < end)
                    if (const auto next = part.element(pairs, i + 3)) part.prefetchBetween(ref, *next);
                // The entry with its shared pointer's count and allocator, and then its header lists, made in the
                // block in the order they are read.
                auto allocator = reader.roomForEntry();
                auto read = std::allocate_shared<Entry>(allocator);
                entry(reader, ref, *read);
                out.emplace_back(key, std::move(read));
                if (!part.withinBudget()) return std::nullopt;
            }
            return out;
        } catch (const NotOwnForm&) {
            return std::nullopt;
        }
    };
    const auto pairs = table.array(list);
    if (!pairs || pairs->count % 2 != 0) return std::nullopt;
    // A large list is read in parts across the cores, each with a copy of the table, and put together in order.
    constexpr std::uint64_t partElements = 2 * 1024;
    const std::uint64_t parts = (pairs->count + partElements - 1) / partElements;
    std::vector<ObjectTable> tables(static_cast<std::size_t>(parts), table);
    std::vector<std::optional<Pairs>> read(static_cast<std::size_t>(parts));
    foundation::concurrentPerform(static_cast<std::size_t>(parts), [&](std::size_t index) {
        const std::uint64_t first = index * partElements;
        read[index] = readPart(tables[index], first, std::min(pairs->count, first + partElements));
    });
    EntryMap::Storage entries;
    for (std::size_t index = 0; index < read.size(); ++index) {
        if (!read[index]) return std::nullopt;
        table.countReadBy(tables[index]);
        if (!table.withinBudget()) return std::nullopt;
        // Lists written from a map come in key order: the hint makes each insertion constant time.
        for (auto& [key, entry] : *read[index]) entries.insert_or_assign(entries.end(), key, std::move(entry));
    }
    return entries;
}

}  // namespace tarn
