#include "App/Capture/Project.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "Platform/Foundation/PropertyListBinary.h"

namespace tarn {

using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

void History::encode(KeyedEncoder& e) const { e.encode("entries", entries); }
History History::decode(const KeyedDecoder& d) { return {d.decode<EntryMap>("entries")}; }

void WebsocketHistory::encode(KeyedEncoder& e) const { e.encode("channels", channels); }
WebsocketHistory WebsocketHistory::decode(const KeyedDecoder& d) {
    return {d.decode<UUIDMap<WebSocket::Channel>>("channels")};
}

WebsocketHistory& Project::mutableWebsocketHistory() {
    storedWebsocketHistory_.reset();
    return websocketHistory_;
}

std::vector<TestGroup>& Project::mutableTestGroups() {
    storedTestGroups_.reset();
    return testGroups_;
}

std::vector<Rewrite>& Project::mutableRewrites() {
    storedRewrites_.reset();
    return rewrites_;
}

void Project::setStoredRewrites(foundation::Value stored, std::vector<Rewrite> readable) {
    storedRewrites_ = std::move(stored);
    rewrites_ = std::move(readable);
}

namespace {

// Decodes an optional field; on failure the field stays empty and its stored value, if any, is kept.
template <class T>
void decodeOptional(const KeyedDecoder& d, std::string_view key, T& field, std::optional<foundation::Value>& stored) {
    if (!d.contains(key)) return;
    try {
        field = d.decode<T>(key);
    } catch (const foundation::DecodingError&) {
        stored = d.at(key).value();
    }
}

// A list read element by element: what decodes goes to `readable`, the rest is kept with its place.
template <class T>
void decodeElements(const foundation::Decoder& d, std::vector<T>& readable, Project::KeptElements& unreadable) {
    const foundation::Array* list = d.value().get<foundation::Array>();
    if (!list) d.typeMismatch("an array");
    for (std::size_t i = 0; i < list->size(); ++i) {
        try {
            readable.push_back(foundation::Coding<T>::decode(d.element((*list)[i], i)));
        } catch (const foundation::DecodingError&) {
            unreadable.emplace_back(i, (*list)[i]);
        }
    }
}

// The list as stored: the records, with the kept elements back at their places.
template <class T> foundation::Value encodeElements(const std::vector<T>& readable, const Project::KeptElements& unreadable) {
    foundation::Array list;
    list.reserve(readable.size() + unreadable.size());
    for (const auto& record : readable) list.push_back(foundation::encode(record));
    for (const auto& [place, value] : unreadable)
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(place, list.size())), value);
    return list;
}

}  // namespace

void Project::encode(KeyedEncoder& e) const {
    e.encode("history", history);
    if (storedWebsocketHistory_) e.encodeValue("websocketHistory", *storedWebsocketHistory_);
    else e.encode("websocketHistory", websocketHistory_);
    e.encodeValue("editors", encodeElements(editors, unreadableEditors_));
    if (storedTestGroups_) e.encodeValue("testGroups", *storedTestGroups_);
    else e.encodeValue("testGroups", encodeElements(testGroups_, unreadableTestGroups_));
    if (storedRewrites_) e.encodeValue("rewrites", *storedRewrites_);
    else e.encode("rewrites", rewrites_);
    e.encode("appVersion", appVersion);
}

namespace binary_plist = foundation::binary_plist;

// What the last list written held: its size, and each entry's objects, by the entry.
struct Project::Encodings {
    std::mutex lock;
    std::size_t lastSize = 0;
    std::size_t lastObjects = 0;
    std::uint64_t generation = 0;
    binary_plist::Prelude prelude;
    struct Kept {
        EntryMap::Pointer entry;  // held, so that its address names no other entry while it is kept
        binary_plist::Piece piece;
        std::uint64_t generation = 0;  // of the last list that held it
    };
    std::unordered_map<const Entry*, Kept> entries;

    std::size_t memory() const {
        std::size_t total = sizeof(Encodings);
        for (const auto& text : prelude.strings()) total += sizeof(std::string) + text.capacity();
        // The map's nodes and buckets, and each piece.
        total += entries.bucket_count() * sizeof(void*);
        for (const auto& [entry, kept] : entries) total += 2 * sizeof(void*) + sizeof(kept) + kept.piece.memory();
        return total;
    }
};

std::shared_ptr<Project::Encodings> Project::newEncodings() { return std::make_shared<Encodings>(); }

void Project::forgetEncodings() { encodings_ = newEncodings(); }

std::size_t Project::encodingMemory() const {
    std::lock_guard hold(encodings_->lock);
    return encodings_->memory();
}

foundation::Data Project::binaryPropertyList() const {
    // Another copy of the project writing at the same time writes without what is kept.
    Encodings& encodings = *encodings_;
    std::unique_lock hold(encodings.lock, std::try_to_lock);
    Encodings spare;
    Encodings& kept = hold.owns_lock() ? encodings : spare;

    // The entries' pieces first, new ones encoded (which may add to the prelude), kept ones taken over; the
    // pieces of entries no longer in the history are let go.
    const auto& storage = history.entries.storage();
    std::vector<const binary_plist::Piece*> pieces;
    pieces.reserve(storage.size());
    const std::uint64_t generation = ++kept.generation;
    kept.entries.reserve(storage.size());
    {
        binary_plist::Writer pieceWriter(kept.prelude);
        for (const auto& [uuid, entry] : storage) {
            const auto [at, added] = kept.entries.try_emplace(entry.get());
            if (added) {
                try {
                    at->second.piece = pieceWriter.finishPiece(pieceWriter.add(foundation::encode(*entry)));
                    at->second.entry = entry;
                } catch (...) {
                    kept.entries.erase(at);
                    throw;
                }
            }
            at->second.generation = generation;
            pieces.push_back(&at->second.piece);
        }
    }
    std::erase_if(kept.entries, [generation](const auto& item) { return item.second.generation != generation; });

    // Room for the pieces, the UUIDs and the entries' array beside them, or the last list's size when larger.
    std::size_t bytes = 0, objects = 0;
    for (const binary_plist::Piece* piece : pieces) bytes += piece->bytes.size(), objects += piece->offsets.size();
    bytes += storage.size() * (37 + 2 * 4 + 2 * 8) + (1 << 16);
    objects += storage.size() + (1 << 12);
    bytes += objects * 4 + 32;  // the offset table
    binary_plist::Writer writer;
    writer.reserve(std::max(bytes, kept.lastSize + kept.lastSize / 16), std::max(objects, kept.lastObjects + kept.lastObjects / 16));
    writer.addPrelude(kept.prelude);
    // {key: [uuid, record, uuid, record, ...]}, the form of History and WebsocketHistory.
    const auto wrapped = [&writer](std::string_view key, const auto& map) {
        std::vector<std::uint32_t> list;
        list.reserve(map.size() * 2);
        for (const auto& [uuid, record] : map) {
            list.push_back(writer.addString(uuid.uuidString()));
            list.push_back(writer.add(foundation::encode(record)));
        }
        const std::uint32_t keys[] = {writer.addString(key)};
        const std::uint32_t values[] = {writer.addArray(list)};
        return writer.addDictionary(keys, values);
    };
    std::vector<std::uint32_t> values;
    {
        std::vector<std::uint32_t> list;
        list.reserve(storage.size() * 2);
        std::size_t index = 0;
        for (const auto& [uuid, entry] : storage) {
            list.push_back(writer.addString(uuid.uuidString()));
            list.push_back(writer.addPiece(*pieces[index++]));
        }
        const std::uint32_t keys[] = {writer.addString("entries")};
        const std::uint32_t entries[] = {writer.addArray(list)};
        values.push_back(writer.addDictionary(keys, entries));
    }
    values.push_back(storedWebsocketHistory_ ? writer.add(*storedWebsocketHistory_)
                                             : wrapped("channels", websocketHistory_.channels));
    values.push_back(writer.add(encodeElements(editors, unreadableEditors_)));
    values.push_back(storedTestGroups_ ? writer.add(*storedTestGroups_)
                                       : writer.add(encodeElements(testGroups_, unreadableTestGroups_)));
    values.push_back(storedRewrites_ ? writer.add(*storedRewrites_) : writer.add(foundation::encode(rewrites_)));
    values.push_back(writer.addString(appVersion));
    std::vector<std::uint32_t> keys;
    for (const auto key : {"history", "websocketHistory", "editors", "testGroups", "rewrites", "appVersion"})
        keys.push_back(writer.addString(key));
    const std::uint32_t top = writer.addDictionary(keys, values);
    kept.lastObjects = writer.objectCount();
    foundation::Data data = writer.finish(top);
    kept.lastSize = data.size();
    return data;
}

Project Project::decode(const KeyedDecoder& d) {
    Project project;
    project.history = d.decode<History>("history");
    decodeElements(d.at("editors"), project.editors, project.unreadableEditors_);
    project.appVersion = d.decode<std::string>("appVersion");
    decodeOptional(d, "websocketHistory", project.websocketHistory_, project.storedWebsocketHistory_);
    if (d.contains("testGroups")) {
        try {
            decodeElements(d.at("testGroups"), project.testGroups_, project.unreadableTestGroups_);
        } catch (const foundation::DecodingError&) {
            // Not a list at all: kept whole.
            project.testGroups_.clear();
            project.unreadableTestGroups_.clear();
            project.storedTestGroups_ = d.at("testGroups").value();
        }
    }
    decodeOptional(d, "rewrites", project.rewrites_, project.storedRewrites_);
    // The rules that can be read still apply while the rest are kept.
    if (project.storedRewrites_)
        if (const auto* items = project.storedRewrites_->get<foundation::Array>())
            for (const foundation::Value& item : *items) {
                try {
                    project.rewrites_.push_back(foundation::decode<Rewrite>(item));
                } catch (const foundation::DecodingError&) {
                }
            }
    return project;
}

Project Project::makeDefault() {
    Project project;
    project.testGroups_.push_back(TestGroup::makeDefault());
    project.appVersion = std::string(buildVersion);
    return project;
}

}  // namespace tarn
