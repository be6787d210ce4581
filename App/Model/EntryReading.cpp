#include "App/Model/EntryReading.h"

#include <algorithm>
#include <array>
#include <memory>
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
    // The block is sealed before the entries go to other threads; what they hold of it keeps it.
    void letGo() {
        if (!block_) return;
        block_->seal();
        block_->release();
        block_ = nullptr;
    }
    foundation::Block* block_ = nullptr;
    // By object number, for the numbers where the app writes keys: 0 for a number not met as a key, else the key's
    // number plus one.
    std::array<std::uint8_t, foundation::binary_plist::Prelude::capacity> known_{};
};

// A dictionary's values by the keys a record has, each key at most once; a key the record does not have, a
// repeated key or a key that is not ASCII text ends the reading.
template <std::size_t N> struct Fields {
    std::array<std::optional<std::uint64_t>, N> values{};

    Fields(Reader& reader, std::uint64_t ref, const std::array<Key, N>& keys) {
        ObjectTable& table = reader.table;
        const auto container = table.dictionary(ref);
        if (!container) throw NotOwnForm{};
        for (std::uint64_t i = 0; i < container->count; ++i) {
            const auto keyRef = table.key(*container, i);
            const auto valueRef = table.value(*container, i);
            if (!keyRef || !valueRef) throw NotOwnForm{};
            const Key key = reader.key(*keyRef);
            std::size_t index = 0;
            while (index < N && keys[index] != key) ++index;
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

HeaderList headers(Reader& reader, std::uint64_t ref) {
    ObjectTable& table = reader.table;
    const auto list = must(table.array(ref));
    HeaderList out;
    out.reserve(static_cast<std::size_t>(list.count));
    static constexpr std::array<Key, 2> names{Key::name, Key::value};
    for (std::uint64_t i = 0; i < list.count; ++i) {
        const Fields pair(reader, must(table.element(list, i)), names);
        out.push_back({text(table, pair[0]), text(table, pair[1])});
    }
    return out;
}

HTTP::Body body(Reader& reader, std::uint64_t ref) {
    ObjectTable& table = reader.table;
    // One case and nothing beside it: keys beside the case are the keyed decoding's to judge.
    static constexpr std::array<Key, 3> cases{Key::none, Key::data, Key::file};
    const Fields tagged(reader, ref, cases);
    const std::size_t taken = static_cast<std::size_t>(tagged.values[0].has_value()) + tagged.values[1].has_value() +
                              tagged.values[2].has_value();
    if (taken != 1) throw NotOwnForm{};
    if (tagged.values[0]) {
        if (must(table.dictionary(*tagged.values[0])).count != 0) throw NotOwnForm{};
        return HTTP::Body::none();
    }
    static constexpr std::array<Key, 3> items{Key::item0, Key::item1, Key::item2};
    if (tagged.values[1]) {
        const Fields payload(reader, *tagged.values[1], items);
        const auto bytes = must(table.data(payload[0]));
        return HTTP::Body::inlineData(foundation::Data(bytes.begin(), bytes.end()), rawText<Family>(table, payload[1]),
                                      must(table.integer(payload[2])));
    }
    const Fields payload(reader, *tagged.values[2], items);
    return HTTP::Body::file(uuid(table, payload[0]),
                            rawText<Family>(table, payload[1]), must(table.integer(payload[2])));
}

HTTP::Request request(Reader& reader, std::uint64_t ref) {
    ObjectTable& table = reader.table;
    static constexpr std::array<Key, 6> names{Key::uri, Key::method, Key::version,
                                              Key::headers, Key::body, Key::family};
    const Fields f(reader, ref, names);
    HTTP::Request r;
    r.uri = text(table, f[0]);
    r.method = text(table, f[1]);
    r.version = rawText<HTTP::Version>(table, f[2]);
    r.headers = headers(reader, f[3]);
    r.body = body(reader, f[4]);
    r.family = optionalFamily(table, f.values[5]);
    return r;
}

HTTP::Response response(Reader& reader, std::uint64_t ref) {
    ObjectTable& table = reader.table;
    static constexpr std::array<Key, 5> names{Key::status, Key::version, Key::headers, Key::body, Key::family};
    const Fields f(reader, ref, names);
    HTTP::Response r;
    r.status = must(table.integer(f[0]));
    r.version = rawText<HTTP::Version>(table, f[1]);
    r.headers = headers(reader, f[2]);
    r.body = body(reader, f[3]);
    r.family = optionalFamily(table, f.values[4]);
    return r;
}

HTTP::Target target(Reader& reader, std::uint64_t ref) {
    ObjectTable& table = reader.table;
    static constexpr std::array<Key, 3> names{Key::host, Key::port, Key::isSSL};
    const Fields f(reader, ref, names);
    return {text(table, f[0]), must(table.integer(f[1])), must(table.boolean(f[2]))};
}

HTTP::Metrics metrics(Reader& reader, std::uint64_t ref) {
    ObjectTable& table = reader.table;
    static constexpr std::array<Key, 12> names{
        Key::requestStartDate, Key::requestEndDate, Key::responseStartDate, Key::responseEndDate,
        Key::countOfRequestBodyBytesSent, Key::countOfResponseBodyBytesReceived, Key::localAddress, Key::localPort,
        Key::remoteAddress, Key::remotePort, Key::networkProtocolName, Key::responseInterval};
    const Fields f(reader, ref, names);
    HTTP::Metrics m;
    m.requestStartDate = optionalDate(table, f.values[0]);
    m.requestEndDate = optionalDate(table, f.values[1]);
    m.responseStartDate = optionalDate(table, f.values[2]);
    m.responseEndDate = optionalDate(table, f.values[3]);
    m.countOfRequestBodyBytesSent = must(table.integer(f[4]));
    m.countOfResponseBodyBytesReceived = must(table.integer(f[5]));
    m.localAddress = optionalText(table, f.values[6]);
    m.localPort = optionalInteger(table, f.values[7]);
    m.remoteAddress = optionalText(table, f.values[8]);
    m.remotePort = optionalInteger(table, f.values[9]);
    m.networkProtocolName = optionalText(table, f.values[10]);
    if (present(table, f.values[11])) m.responseInterval = must(table.real(*f.values[11]));
    return m;
}

HTTP::Transaction transaction(Reader& reader, std::uint64_t ref) {
    ObjectTable& table = reader.table;
    // Records of older versions kept the target inside the request: the keyed decoding reads those.
    static constexpr std::array<Key, 4> names{Key::request, Key::response, Key::target, Key::metrics};
    const Fields f(reader, ref, names);
    HTTP::Transaction t;
    t.request = request(reader, f[0]);
    // "response" is always written, as an explicit null when there is none.
    if (!table.isNull(f[1])) t.response = response(reader, f[1]);
    if (table.isNull(f[2])) throw NotOwnForm{};
    t.target = target(reader, f[2]);
    t.metrics = metrics(reader, f[3]);
    return t;
}

Entry entry(Reader& reader, std::uint64_t ref) {
    ObjectTable& table = reader.table;
    static constexpr std::array<Key, 5> names{Key::uuid, Key::number, Key::transaction, Key::flag, Key::notes};
    const Fields f(reader, ref, names);
    Entry e;
    e.uuid = uuid(table, f[0]);
    e.number = must(table.integer(f[1]));
    e.transaction = transaction(reader, f[2]);
    // Flags are lenient: a text of another version reads as orange.
    if (present(table, f.values[3]))
        e.flag = flagFromRawValue(text(table, *f.values[3])).value_or(Flag::orange);
    e.notes = optionalText(table, f.values[4]);
    return e;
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
                Entry read = entry(reader, must(part.element(pairs, i + 1)));
                // The entry with its shared pointer's count and allocator.
                auto allocator = reader.room<Entry>(sizeof(Entry) + 64);
                out.emplace_back(key, std::allocate_shared<Entry>(allocator, std::move(read)));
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
