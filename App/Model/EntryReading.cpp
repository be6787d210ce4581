#include "App/Model/EntryReading.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Foundation/Concurrent.h"

namespace tarn {

namespace {

using foundation::binary_plist::ObjectTable;

// What failed to read in the app's own form: the caller leaves the list to the keyed decoding.
struct NotOwnForm {};

// A dictionary's values by the keys a record has, each key at most once; a key the record does not have, a
// repeated key or a key that is not ASCII text ends the reading.
template <std::size_t N> struct Fields {
    std::array<std::optional<std::uint64_t>, N> values{};

    Fields(ObjectTable& table, std::uint64_t ref, const std::array<std::string_view, N>& names) {
        const auto container = table.dictionary(ref);
        if (!container) throw NotOwnForm{};
        for (std::uint64_t i = 0; i < container->count; ++i) {
            const auto keyRef = table.key(*container, i);
            const auto valueRef = table.value(*container, i);
            if (!keyRef || !valueRef) throw NotOwnForm{};
            const auto key = table.asciiString(*keyRef);
            if (!key) throw NotOwnForm{};
            std::size_t index = 0;
            while (index < N && names[index] != *key) ++index;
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

HeaderList headers(ObjectTable& table, std::uint64_t ref) {
    const auto list = must(table.array(ref));
    HeaderList out;
    out.reserve(static_cast<std::size_t>(list.count));
    static constexpr std::array<std::string_view, 2> names{"name", "value"};
    for (std::uint64_t i = 0; i < list.count; ++i) {
        const Fields pair(table, must(table.element(list, i)), names);
        out.push_back({text(table, pair[0]), text(table, pair[1])});
    }
    return out;
}

HTTP::Body body(ObjectTable& table, std::uint64_t ref) {
    // One case and nothing beside it: keys beside the case are the keyed decoding's to judge.
    static constexpr std::array<std::string_view, 3> cases{"none", "data", "file"};
    const Fields tagged(table, ref, cases);
    const std::size_t taken = static_cast<std::size_t>(tagged.values[0].has_value()) + tagged.values[1].has_value() +
                              tagged.values[2].has_value();
    if (taken != 1) throw NotOwnForm{};
    if (tagged.values[0]) {
        if (must(table.dictionary(*tagged.values[0])).count != 0) throw NotOwnForm{};
        return HTTP::Body::none();
    }
    static constexpr std::array<std::string_view, 3> items{"_0", "_1", "_2"};
    if (tagged.values[1]) {
        const Fields payload(table, *tagged.values[1], items);
        const auto bytes = must(table.data(payload[0]));
        return HTTP::Body::inlineData(foundation::Data(bytes.begin(), bytes.end()), rawText<Family>(table, payload[1]),
                                      must(table.integer(payload[2])));
    }
    const Fields payload(table, *tagged.values[2], items);
    return HTTP::Body::file(must(foundation::UUID::fromString(text(table, payload[0]))),
                            rawText<Family>(table, payload[1]), must(table.integer(payload[2])));
}

HTTP::Request request(ObjectTable& table, std::uint64_t ref) {
    static constexpr std::array<std::string_view, 6> names{"uri", "method", "version", "headers", "body", "family"};
    const Fields f(table, ref, names);
    HTTP::Request r;
    r.uri = text(table, f[0]);
    r.method = text(table, f[1]);
    r.version = rawText<HTTP::Version>(table, f[2]);
    r.headers = headers(table, f[3]);
    r.body = body(table, f[4]);
    r.family = optionalFamily(table, f.values[5]);
    return r;
}

HTTP::Response response(ObjectTable& table, std::uint64_t ref) {
    static constexpr std::array<std::string_view, 5> names{"status", "version", "headers", "body", "family"};
    const Fields f(table, ref, names);
    HTTP::Response r;
    r.status = must(table.integer(f[0]));
    r.version = rawText<HTTP::Version>(table, f[1]);
    r.headers = headers(table, f[2]);
    r.body = body(table, f[3]);
    r.family = optionalFamily(table, f.values[4]);
    return r;
}

HTTP::Target target(ObjectTable& table, std::uint64_t ref) {
    static constexpr std::array<std::string_view, 3> names{"host", "port", "isSSL"};
    const Fields f(table, ref, names);
    return {text(table, f[0]), must(table.integer(f[1])), must(table.boolean(f[2]))};
}

HTTP::Metrics metrics(ObjectTable& table, std::uint64_t ref) {
    static constexpr std::array<std::string_view, 12> names{
        "requestStartDate", "requestEndDate", "responseStartDate", "responseEndDate",
        "countOfRequestBodyBytesSent", "countOfResponseBodyBytesReceived", "localAddress", "localPort",
        "remoteAddress", "remotePort", "networkProtocolName", "responseInterval"};
    const Fields f(table, ref, names);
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

HTTP::Transaction transaction(ObjectTable& table, std::uint64_t ref) {
    // Records of older versions kept the target inside the request: the keyed decoding reads those.
    static constexpr std::array<std::string_view, 4> names{"request", "response", "target", "metrics"};
    const Fields f(table, ref, names);
    HTTP::Transaction t;
    t.request = request(table, f[0]);
    // "response" is always written, as an explicit null when there is none.
    if (!table.isNull(f[1])) t.response = response(table, f[1]);
    if (table.isNull(f[2])) throw NotOwnForm{};
    t.target = target(table, f[2]);
    t.metrics = metrics(table, f[3]);
    return t;
}

Entry entry(ObjectTable& table, std::uint64_t ref) {
    static constexpr std::array<std::string_view, 5> names{"uuid", "number", "transaction", "flag", "notes"};
    const Fields f(table, ref, names);
    Entry e;
    e.uuid = must(foundation::UUID::fromString(text(table, f[0])));
    e.number = must(table.integer(f[1]));
    e.transaction = transaction(table, f[2]);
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
            const auto pairs = must(part.array(list));
            Pairs out;
            out.reserve(static_cast<std::size_t>((end - first) / 2));
            for (std::uint64_t i = first; i < end; i += 2) {
                const auto key = must(foundation::UUID::fromString(text(part, must(part.element(pairs, i)))));
                out.emplace_back(key, std::make_shared<const Entry>(entry(part, must(part.element(pairs, i + 1)))));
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
