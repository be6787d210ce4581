#include "App/Capture/Project.h"

#include <algorithm>
#include <mutex>

#include "App/Capture/EntryWriter.h"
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

// What the last list written held: its size, and each entry's objects in the history's order (by UUID).
struct Project::Encodings {
    std::mutex lock;
    std::size_t lastSize = 0;
    std::size_t lastObjects = 0;
    binary_plist::Prelude prelude;
    binary_plist::PieceStore store;  // before the pieces, which let go of its blocks
    struct Kept {
        foundation::UUID uuid;
        EntryMap::Pointer entry;  // held, so that its address names no other entry while it is kept
        binary_plist::Piece piece;
        // The record's UUID among the piece's objects, which the list names too; `listedApart` for a record
        // listed under another UUID than its own.
        std::uint32_t uuidText = listedApart;
        // The bodies the piece left out, as the entry holds them: a save copies the piece without reading the
        // entry again, which at a large history was a walk through memory the size of the history.
        EntryWriter::Lent lent;
        static constexpr std::uint32_t listedApart = 0xFFFFFFFFu;
    };
    std::vector<Kept> entries;
    // The last list's buffers, filled again by the next: a save then writes into memory already touched.
    binary_plist::Writer::Room room;
    // The same for the save's own lists: the entries' list it left behind, emptied (the next save makes its
    // list there), and the list of the entries' references. Made anew at every save, a history of 100,000
    // entries took megabytes of fresh pages each time.
    std::vector<Kept> spareEntries;
    std::vector<std::uint32_t> spareList;
    // The kept pieces have numbers of their own for as long as they are kept, past the prelude's: a save then
    // copies them as they stand, wherever the entries before them changed. The next piece's numbers begin here;
    // those of pieces let go stay unused until there are more of them than of numbers in use, and all are given
    // again in the list's order.
    std::uint32_t nextNumber = binary_plist::Prelude::capacity;

    std::size_t memory() const {
        std::size_t total = sizeof(Encodings) + (entries.capacity() + spareEntries.capacity()) * sizeof(Kept) +
                            spareList.capacity() * sizeof(std::uint32_t) + room.memory();
        for (const auto& text : prelude.strings()) total += sizeof(std::string) + text.capacity();
        std::vector<const binary_plist::Piece*> pieces;
        for (const Kept& kept : entries) pieces.push_back(&kept.piece);
        return total + store.memory(pieces);
    }
};

std::shared_ptr<Project::Encodings> Project::newEncodings() { return std::make_shared<Encodings>(); }

void Project::forgetEncodings() { encodings_ = newEncodings(); }

std::size_t Project::encodingMemory() const {
    std::lock_guard hold(encodings_->lock);
    return encodings_->memory();
}

foundation::Data Project::binaryPropertyList() const { return encodeList(nullptr); }

std::size_t Project::writeBinaryPropertyList(const binary_plist::Writer::Sink& sink) const {
    return writeBinaryPropertyList([&sink](std::span<const std::span<const std::uint8_t>> parts) {
        for (const auto part : parts) sink(part);
    });
}

std::size_t Project::writeBinaryPropertyList(const binary_plist::Writer::Gather& gather) const {
    std::size_t size = 0;
    const binary_plist::Writer::Gather counted = [&](std::span<const std::span<const std::uint8_t>> parts) {
        gather(parts);
        for (const auto part : parts) size += part.size();
    };
    encodeList(&counted);
    return size;
}

foundation::Data Project::encodeList(const binary_plist::Writer::Gather* gather) const {
    // Another copy of the project writing at the same time writes without what is kept.
    Encodings& encodings = *encodings_;
    std::unique_lock hold(encodings.lock, std::try_to_lock);
    Encodings spare;
    Encodings& kept = hold.owns_lock() ? encodings : spare;

    // The entries' pieces first, in the history's order: an entry that is the same as in the last list (the
    // lists are in the same order, so the two are walked side by side) keeps its piece, others are encoded (which
    // may add to the prelude); the pieces of entries no longer in the history are let go.
    const auto& storage = history.entries.storage();
    std::vector<Encodings::Kept> next = std::move(kept.spareEntries);
    next.clear();
    next.reserve(storage.size());
    try {
        binary_plist::Writer pieceWriter(kept.prelude);
        EntryWriter entryWriter(pieceWriter);
        auto last = kept.entries.begin();
        const auto lastEnd = kept.entries.end();
        for (const auto& [uuid, entry] : storage) {
            while (last != lastEnd && last->uuid < uuid) ++last;
            if (last != lastEnd && last->uuid == uuid && last->entry == entry) {
                next.push_back(std::move(*last++));
                continue;
            }
            // An exchange still under way is replaced when it completes: it is written straight into the list.
            if (!entry->transaction.response) {
                next.push_back({uuid, entry, {}, Encodings::Kept::listedApart, {}});
            } else {
                const std::uint32_t record = entryWriter.write(*entry);
                binary_plist::Piece piece = pieceWriter.finishPiece(record, kept.store);
                if (std::uint64_t{kept.nextNumber} + piece.objectCount() > std::numeric_limits<std::int32_t>::max())
                    throw std::length_error("The project has too many values to save.");
                piece.place(kept.nextNumber);
                kept.nextNumber += static_cast<std::uint32_t>(piece.objectCount());
                next.push_back({uuid, entry, std::move(piece),
                                entry->uuid == uuid ? entryWriter.lastUUID() : Encodings::Kept::listedApart,
                                EntryWriter::Lent(*entry)});
            }
        }
    } catch (...) {
        kept.entries.clear();
        kept.nextNumber = binary_plist::Prelude::capacity;
        throw;
    }
    // The last list's entries not carried over (deleted or changed) let go of their pieces here; what is left
    // of it is the next save's room.
    std::swap(kept.entries, next);
    next.clear();
    kept.spareEntries = std::move(next);
    // Pieces left nearly alone in a block, by the entries changed and deleted since, move together.
    for (Encodings::Kept& entry : kept.entries)
        if (entry.piece.strands(kept.store)) entry.piece.moveTo(kept.store);

    // Room for the pieces, the UUIDs and the entries' array beside them, or the last list's size when larger.
    std::size_t bytes = 0, objects = 0, placed = 0;
    for (const Encodings::Kept& entry : kept.entries)
        if (!entry.piece.empty()) bytes += entry.piece.size(), placed += entry.piece.objectCount();
        else bytes += 2048, objects += 48;
    objects += placed;
    // Numbers let go of outnumber those in use: every piece is numbered again, in the list's order.
    const std::size_t unused = kept.nextNumber - binary_plist::Prelude::capacity - placed;
    if (unused > placed && unused > (std::size_t{1} << 12)) {
        std::uint32_t number = binary_plist::Prelude::capacity;
        for (Encodings::Kept& entry : kept.entries) {
            if (entry.piece.empty()) continue;
            entry.piece.place(number);
            number += static_cast<std::uint32_t>(entry.piece.objectCount());
        }
        kept.nextNumber = number;
    }
    bytes += storage.size() * (37 + 2 * 4 + 2 * 8) + (1 << 16);
    objects += storage.size() + (1 << 12) + (kept.nextNumber - placed);
    bytes += objects * 4 + 32;  // the offset table
    binary_plist::Writer writer;
    // A history that grows between saves would outgrow the offsets' room at every save: room made anew is made
    // with half as much again to spare, so that the next saves fill it instead of new memory.
    std::size_t objectRoom = std::max(objects, kept.lastObjects + kept.lastObjects / 16);
    if (objectRoom > kept.room.offsets.capacity()) objectRoom += objectRoom / 2;
    writer.useRoom(std::move(kept.room));
    std::size_t streamed = 0;
    if (gather)
        writer.gatherTo([&](std::span<const std::span<const std::uint8_t>> parts) {
            (*gather)(parts);
            for (const auto part : parts) streamed += part.size();
        });
    writer.reserve(std::max(bytes, kept.lastSize + kept.lastSize / 16), objectRoom);
    writer.addPrelude(kept.prelude);
    writer.reserveNumbers(kept.nextNumber);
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
        std::vector<std::uint32_t> list = std::move(kept.spareList);
        list.clear();
        list.reserve(storage.size() * 2);
        EntryWriter straight(writer);
        // The list's UUID of an entry is the text its record holds (the same string, written once), unless the
        // record has another UUID than the one it is listed under.
        // A kept entry's record is not looked at again: which UUID it holds was noted when it was encoded.
        for (const Encodings::Kept& entry : kept.entries) {
            if (entry.piece.empty()) {
                const bool same = entry.entry->uuid == entry.uuid;
                const std::uint32_t listed = same ? 0 : addUUID(writer, entry.uuid);
                const std::uint32_t record = straight.write(*entry.entry);
                list.push_back(same ? straight.lastUUID() : listed);
                list.push_back(record);
            } else {
                const bool same = entry.uuidText != Encodings::Kept::listedApart;
                const std::uint32_t listed = same ? 0 : addUUID(writer, entry.uuid);
                // The bodies the piece left out are the entry's own, which the kept entry holds as they were.
                const std::uint32_t record = writer.addPlacedPiece(entry.piece, entry.lent.data());
                list.push_back(same ? record - entry.piece.top() + entry.uuidText : listed);
                list.push_back(record);
            }
        }
        const std::uint32_t keys[] = {writer.addString("entries")};
        const std::uint32_t entries[] = {writer.addArray(list)};
        values.push_back(writer.addDictionary(keys, entries));
        kept.spareList = std::move(list);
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
    kept.lastSize = gather ? streamed : data.size();
    kept.room = writer.spareRoom();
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
