#include "App/Capture/Project.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <mutex>
#include <unordered_set>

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
    websocketEdits_ = {};
    return websocketHistory_;
}

std::uint64_t Project::WebsocketEdits::newLineage() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void Project::WebsocketEdits::note(Change change) {
    ++count;
    // The oldest half goes: a save that follows from before them encodes every message again.
    if (recent.size() >= recentLimit)
        recent.erase(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(recentLimit / 2));
    recent.push_back(change);
}

namespace {

// Whether two messages' records are the same, field for field (a message's `==` compares UUIDs alone).
bool sameRecord(const WebSocket::Entry& a, const WebSocket::Entry& b) {
    return a.uuid == b.uuid && a.number == b.number && a.message.direction == b.message.direction &&
           a.message.contentLength == b.message.contentLength &&
           std::bit_cast<std::uint64_t>(a.message.date.timeIntervalSinceReferenceDate) ==
               std::bit_cast<std::uint64_t>(b.message.date.timeIntervalSinceReferenceDate) &&
           a.flag == b.flag && a.notes == b.notes && a.message.data == b.message.data;
}

}  // namespace

namespace {

// The message a change of a channel's own fields names.
foundation::UUID nilUUID() { return foundation::UUID(foundation::UUID::Bytes{}); }

}  // namespace

Project::WebsocketChanges Project::takeWebsocketChanges(WebsocketFollows& follows) const {
    WebsocketChanges taken;
    const WebsocketEdits& edits = websocketEdits_;
    taken.lineage = edits.lineage;
    taken.count = edits.count;
    taken.keepsStored = storedWebsocketHistory_.has_value();
    if (follows.lineage != edits.lineage || follows.count > edits.count || edits.count - follows.count > edits.recent.size()) {
        taken.whole = true;
        taken.all = {websocketHistory_, storedWebsocketHistory_, edits};
    } else {
        taken.changes.assign(edits.recent.end() - static_cast<std::ptrdiff_t>(edits.count - follows.count), edits.recent.end());
        // Channel by channel, each message once.
        std::vector<WebsocketEdits::Change> sorted = taken.changes;
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return a.channel != b.channel ? a.channel < b.channel : a.wholeChannel != b.wholeChannel ? a.wholeChannel : a.message < b.message;
        });
        for (auto change = sorted.begin(); change != sorted.end();) {
            const auto end = std::find_if(change, sorted.end(), [&](const auto& c) { return c.channel != change->channel; });
            WebsocketChanges::Channel& carried = taken.channels.emplace_back();
            carried.uuid = change->channel;
            carried.whole = change->wholeChannel;
            if (const auto found = websocketHistory_.channels.find(change->channel); found != websocketHistory_.channels.end()) {
                const WebSocket::Channel& channel = found->second;
                if (carried.whole) {
                    carried.now = channel;
                } else {
                    carried.now = WebSocket::Channel{channel.uuid, channel.number, channel.target, channel.uri, channel.metrics, {}};
                    for (auto at = change; at != end; ++at) {
                        if (at != change && at[-1].message == at->message) continue;
                        carried.messages.push_back(at->message);
                        if (const auto message = channel.entries.find(at->message); message != channel.entries.end())
                            carried.now->entries.insert_or_assign(message->first, message->second);
                    }
                }
            }
            change = end;
        }
    }
    follows = {edits.lineage, edits.count};
    return taken;
}

void Project::WebsocketChanges::applyTo(WebsocketPart& copy) {
    if (whole) {
        copy = std::exchange(all, {});
        return;
    }
    if (copy.edits.lineage != lineage || copy.edits.count + changes.size() != count)
        throw std::logic_error("The copy of the WebSocket history does not follow the changes handed to it.");
    auto& held = copy.history.channels;
    for (Channel& channel : channels) {
        if (!channel.now) {
            held.erase(channel.uuid);
        } else if (channel.whole) {
            held.insert_or_assign(channel.uuid, std::move(*channel.now));
        } else {
            const auto found = held.find(channel.uuid);
            if (found == held.end())
                throw std::logic_error("The copy of the WebSocket history does not hold a channel that changed.");
            WebSocket::Channel& mine = found->second;
            mine.number = channel.now->number;
            mine.target = std::move(channel.now->target);
            mine.uri = std::move(channel.now->uri);
            mine.metrics = std::move(channel.now->metrics);
            for (const foundation::UUID& uuid : channel.messages) {
                if (auto node = channel.now->entries.extract(uuid)) mine.entries.insert_or_assign(uuid, std::move(node.mapped()));
                else mine.entries.erase(uuid);
            }
        }
    }
    if (!keepsStored) copy.stored.reset();
    for (const auto& change : changes) copy.edits.note(change);
    changes.clear();
    channels.clear();
}

Project Project::copyApartFromWebsocket() {
    WebsocketPart part = takeWebsocket();
    const std::uint64_t lineage = part.edits.lineage, count = part.edits.count;
    std::optional<Project> copy;
    try {
        copy.emplace(*this);
    } catch (...) {
        lendWebsocket(std::move(part));
        throw;
    }
    lendWebsocket(std::move(part));
    copy->websocketEdits_.lineage = lineage;
    copy->websocketEdits_.count = count;
    return std::move(*copy);
}

void Project::lendWebsocket(WebsocketPart&& part) {
    websocketHistory_ = std::move(part.history);
    storedWebsocketHistory_ = std::move(part.stored);
    websocketEdits_ = std::move(part.edits);
}

Project::WebsocketPart Project::takeWebsocket() {
    WebsocketPart part{std::move(websocketHistory_), std::move(storedWebsocketHistory_), std::move(websocketEdits_)};
    websocketHistory_ = {};
    storedWebsocketHistory_.reset();
    websocketEdits_.recent.clear();
    return part;
}

void Project::noteChangedMessages(const foundation::UUID& channel, const UUIDMap<WebSocket::Entry>& before,
                                  const UUIDMap<WebSocket::Entry>& after) {
    auto old = before.begin();
    auto now = after.begin();
    while (old != before.end() || now != after.end()) {
        if (now == after.end() || (old != before.end() && old->first < now->first)) {
            websocketEdits_.note({channel, old++->first});
        } else if (old == before.end() || now->first < old->first) {
            websocketEdits_.note({channel, now++->first});
        } else {
            if (!sameRecord(old->second, now->second)) websocketEdits_.note({channel, now->first});
            ++old, ++now;
        }
    }
}

void Project::putWebsocketChannel(WebSocket::Channel channel) {
    storedWebsocketHistory_.reset();
    auto& channels = websocketHistory_.channels;
    if (const auto found = channels.find(channel.uuid); found != channels.end()) {
        noteChangedMessages(channel.uuid, found->second.entries, channel.entries);
        websocketEdits_.note({channel.uuid, nilUUID()});
        found->second = std::move(channel);
    } else {
        const auto uuid = channel.uuid;
        websocketEdits_.note({uuid, {}, true});
        channels.emplace(uuid, std::move(channel));
    }
}

void Project::setWebsocketChannels(UUIDMap<WebSocket::Channel> channels) {
    storedWebsocketHistory_.reset();
    auto old = websocketHistory_.channels.begin();
    const auto end = websocketHistory_.channels.end();
    auto now = channels.begin();
    while (old != end || now != channels.end()) {
        if (now == channels.end() || (old != end && old->first < now->first)) {
            websocketEdits_.note({old++->first, {}, true});
        } else if (old == end || now->first < old->first) {
            websocketEdits_.note({now++->first, {}, true});
        } else {
            noteChangedMessages(now->first, old->second.entries, now->second.entries);
            websocketEdits_.note({now->first, nilUUID()});
            ++old, ++now;
        }
    }
    websocketHistory_.channels = std::move(channels);
}

bool Project::recordWebsocketMessage(const foundation::UUID& channelUUID, WebSocket::Entry entry) {
    if (storedWebsocketHistory_) return false;
    const auto found = websocketHistory_.channels.find(channelUUID);
    if (found == websocketHistory_.channels.end()) return false;
    auto& entries = found->second.entries;
    const auto uuid = entry.uuid;
    const auto [at, added] = entries.try_emplace(uuid, std::move(entry));
    if (added) {
        websocketEdits_.note({channelUUID, uuid});
    } else if (!sameRecord(at->second, entry)) {
        websocketEdits_.note({channelUUID, uuid});
        at->second = std::move(entry);
    }
    return true;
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

    // The WebSocket messages' objects. Messages are small and many: those encoded by one save share a piece (up
    // to `messagesPerPiece` of them), and each message kept is a UUID with where its record and its UUID's text
    // lie in its piece, channel by channel in the history's order, each channel's messages in its order. A piece
    // goes when no kept message is in it; one that holds less than half of what it was made with (messages
    // changed or deleted since) has the rest encoded again at the next save, so that a list never carries more
    // objects no message names than it carries others. Kept for the edits of the history's `lineage` up to `edits`.
    struct KeptMessage {
        foundation::UUID uuid;
        std::uint32_t piece = 0;
        std::uint32_t record = 0;
        std::uint32_t uuidText = Kept::listedApart;
    };
    struct KeptChannel {
        foundation::UUID uuid;
        std::vector<KeptMessage> messages;
    };
    struct MessagePiece {
        binary_plist::Piece piece;
        std::uint32_t made = 0, live = 0;
    };
    static constexpr std::size_t messagesPerPiece = 256;
    std::vector<KeptChannel> channels;
    std::vector<MessagePiece> messagePieces;
    std::uint64_t lineage = 0, edits = 0;
    // Emptied lists of messages, filled again by the next save, and the room for a channel's references.
    std::vector<std::vector<KeptMessage>> spareMessages;
    std::vector<std::uint32_t> spareChannelList;

    // The number of the piece's objects, from the next free one on.
    void place(binary_plist::Piece& piece) {
        if (std::uint64_t{nextNumber} + piece.objectCount() > std::numeric_limits<std::int32_t>::max())
            throw std::length_error("The project has too many values to save.");
        piece.place(nextNumber);
        nextNumber += static_cast<std::uint32_t>(piece.objectCount());
    }
    // The record's UUID among the objects of the piece just finished, or `listedApart` for a record listed under
    // another UUID (or, were the text ever shared with the prelude, one not of the piece's own).
    static std::uint32_t ownUUIDText(bool same, const EntryWriter& written, const binary_plist::Writer& pieceWriter) {
        return same && !pieceWriter.outlivesPiece(written.lastUUID()) ? written.lastUUID() : Kept::listedApart;
    }

    void forgetMessages() {
        for (KeptChannel& channel : channels) spare(std::move(channel.messages));
        channels.clear();
        messagePieces.clear();
        lineage = 0;
    }
    std::vector<KeptMessage> messageList() {
        if (spareMessages.empty()) return {};
        std::vector<KeptMessage> list = std::move(spareMessages.back());
        spareMessages.pop_back();
        return list;
    }
    void spare(std::vector<KeptMessage>&& list) {
        list.clear();
        if (spareMessages.size() < 4 && list.capacity() > 0) spareMessages.push_back(std::move(list));
    }

    std::size_t memory() const {
        std::size_t total = sizeof(Encodings) + (entries.capacity() + spareEntries.capacity()) * sizeof(Kept) +
                            (spareList.capacity() + spareChannelList.capacity()) * sizeof(std::uint32_t) +
                            room.memory() + channels.capacity() * sizeof(KeptChannel);
        for (const auto& text : prelude.strings()) total += sizeof(std::string) + text.capacity();
        std::vector<const binary_plist::Piece*> pieces;
        for (const Kept& kept : entries) pieces.push_back(&kept.piece);
        for (const KeptChannel& channel : channels) total += channel.messages.capacity() * sizeof(KeptMessage);
        for (const auto& list : spareMessages) total += list.capacity() * sizeof(KeptMessage);
        total += messagePieces.capacity() * sizeof(MessagePiece);
        for (const MessagePiece& held : messagePieces) pieces.push_back(&held.piece);
        return total + store.memory(pieces);
    }
};

// The UUID a record holds is found among its piece's objects as the text a list names it by: a text as long as
// a UUID's is never shared with the prelude, so it is always one of the piece's own.
static_assert(binary_plist::sharedStringLimit < 36, "a UUID's text must be an object of the piece that holds it");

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
                kept.place(piece);
                next.push_back({uuid, entry, std::move(piece), Encodings::ownUUIDText(entry->uuid == uuid, entryWriter, pieceWriter),
                                EntryWriter::Lent(*entry)});
            }
        }
        keepMessages(kept, pieceWriter, entryWriter);
    } catch (...) {
        kept.entries.clear();
        kept.forgetMessages();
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
    std::size_t messages = 0;
    for (const Encodings::KeptChannel& channel : kept.channels) messages += channel.messages.size();
    for (Encodings::MessagePiece& held : kept.messagePieces)
        if (held.piece.strands(kept.store)) held.piece.moveTo(kept.store);

    // Room for the pieces, the UUIDs and the entries' array beside them, or the last list's size when larger.
    std::size_t bytes = 0, objects = 0, placed = 0;
    for (const Encodings::Kept& entry : kept.entries)
        if (!entry.piece.empty()) bytes += entry.piece.size(), placed += entry.piece.objectCount();
        else bytes += 2048, objects += 48;
    for (const Encodings::MessagePiece& held : kept.messagePieces)
        bytes += held.piece.size(), placed += held.piece.objectCount();
    objects += placed;
    // Numbers let go of outnumber those in use: every piece is numbered again, in the list's order.
    const std::size_t unused = kept.nextNumber - binary_plist::Prelude::capacity - placed;
    if (unused > placed && unused > (std::size_t{1} << 12)) {
        std::uint32_t number = binary_plist::Prelude::capacity;
        const auto renumber = [&number](binary_plist::Piece& piece) {
            if (piece.empty()) return;
            piece.place(number);
            number += static_cast<std::uint32_t>(piece.objectCount());
        };
        for (Encodings::Kept& entry : kept.entries) renumber(entry.piece);
        for (Encodings::MessagePiece& held : kept.messagePieces) renumber(held.piece);
        kept.nextNumber = number;
    }
    bytes += storage.size() * (37 + 2 * 4 + 2 * 8) + messages * (2 * 4 + 37) + (1 << 16);
    objects += storage.size() + messages + (1 << 12) + (kept.nextNumber - placed);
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
    values.push_back(storedWebsocketHistory_ ? writer.add(*storedWebsocketHistory_) : writeChannels(kept, writer));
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

void Project::keepMessages(Encodings& kept, binary_plist::Writer& pieceWriter, EntryWriter& entryWriter) const {
    if (storedWebsocketHistory_) return kept.forgetMessages();
    // The changes since the kept messages were encoded, channel by channel: the messages they touched (sorted),
    // or the whole channel. When they cannot be told (a change through the history as a whole, or more of them
    // than are noted), nothing kept is used.
    const WebsocketEdits& edits = websocketEdits_;
    std::vector<WebsocketEdits::Change> changes;
    if (kept.lineage == edits.lineage && kept.edits <= edits.count && edits.count - kept.edits <= edits.recent.size())
        changes.assign(edits.recent.end() - static_cast<std::ptrdiff_t>(edits.count - kept.edits), edits.recent.end());
    else
        kept.forgetMessages();
    std::sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) {
        return a.channel != b.channel ? a.channel < b.channel : a.wholeChannel != b.wholeChannel ? a.wholeChannel : a.message < b.message;
    });
    // Pieces left with less than half of their messages give them up: they are encoded again below.
    std::vector<bool> dissolved(kept.messagePieces.size());
    bool anyDissolved = false;
    for (std::size_t i = 0; i < kept.messagePieces.size(); ++i) {
        const Encodings::MessagePiece& held = kept.messagePieces[i];
        dissolved[i] = !held.piece.empty() && held.live < held.made / 2;
        anyDissolved = anyDissolved || dissolved[i];
    }
    // The messages encoded by this save go into new pieces; where each is in its piece is noted as it is written,
    // and which piece that is once the piece is finished.
    std::vector<std::pair<std::size_t, std::size_t>> pending;  // (channel, message) in `next`
    std::vector<std::size_t> freeSlots;
    for (std::size_t i = 0; i < kept.messagePieces.size(); ++i)
        if (kept.messagePieces[i].piece.empty()) freeSlots.push_back(i);
    std::vector<Encodings::KeptChannel> next;
    next.reserve(websocketHistory_.channels.size());
    std::size_t inPiece = 0;
    const auto finish = [&] {
        if (inPiece == 0) return;
        binary_plist::Piece piece = pieceWriter.finishPiece(0, kept.store);
        kept.place(piece);
        std::size_t slot = 0;
        if (!freeSlots.empty()) {
            slot = freeSlots.back();
            freeSlots.pop_back();
        } else {
            slot = kept.messagePieces.size();
            kept.messagePieces.emplace_back();
            dissolved.push_back(false);
        }
        kept.messagePieces[slot] = {std::move(piece), static_cast<std::uint32_t>(inPiece), 0};
        for (const auto& [channel, message] : pending) next[channel].messages[message].piece = static_cast<std::uint32_t>(slot);
        pending.clear();
        inPiece = 0;
    };
    const auto encode = [&](std::vector<Encodings::KeptMessage>& messages, const foundation::UUID& uuid,
                            const WebSocket::Entry& entry) {
        const std::uint32_t record = entryWriter.write(entry);
        pending.emplace_back(next.size() - 1, messages.size());
        messages.push_back({uuid, 0, record, Encodings::ownUUIDText(entry.uuid == uuid, entryWriter, pieceWriter)});
        if (++inPiece == Encodings::messagesPerPiece) finish();
    };
    auto last = kept.channels.begin();
    auto change = changes.begin();
    for (const auto& [channelUUID, channel] : websocketHistory_.channels) {
        while (last != kept.channels.end() && last->uuid < channelUUID) ++last;
        while (change != changes.end() && change->channel < channelUUID) ++change;
        const auto changesEnd = std::find_if(change, changes.end(), [&](const auto& c) { return c.channel != channelUUID; });
        const bool whole = change != changesEnd && change->wholeChannel;
        const std::vector<Encodings::KeptMessage>* before =
            !whole && last != kept.channels.end() && last->uuid == channelUUID ? &last->messages : nullptr;
        next.push_back({channelUUID, kept.messageList()});
        std::vector<Encodings::KeptMessage>& messages = next.back().messages;
        messages.reserve(channel.entries.size());
        if (!before) {
            // New to what is kept, or put in place whole: every message is encoded.
            for (const auto& [uuid, entry] : channel.entries) encode(messages, uuid, entry);
            change = changesEnd;
            continue;
        }
        // The kept messages as they stand, but those the changes touched (looked up in the channel: encoded
        // again, or gone) and those of pieces that give them up; both lists are in UUID order.
        for (const Encodings::KeptMessage& message : *before) {
            while (change != changesEnd && change->message < message.uuid) {
                if (const auto found = channel.entries.find(change->message); found != channel.entries.end())
                    encode(messages, found->first, found->second);
                ++change;
                while (change != changesEnd && change[-1].message == change->message) ++change;
            }
            if (change != changesEnd && change->message == message.uuid) continue;
            if (anyDissolved && dissolved[message.piece]) {
                if (const auto found = channel.entries.find(message.uuid); found != channel.entries.end())
                    encode(messages, found->first, found->second);
                continue;
            }
            messages.push_back(message);
        }
        while (change != changesEnd) {
            if (const auto found = channel.entries.find(change->message); found != channel.entries.end())
                encode(messages, found->first, found->second);
            ++change;
            while (change != changesEnd && change[-1].message == change->message) ++change;
        }
    }
    finish();
    for (Encodings::KeptChannel& channel : kept.channels) kept.spare(std::move(channel.messages));
    kept.channels = std::move(next);
    // Each piece's messages counted again: pieces no message is in any more are let go.
    for (Encodings::MessagePiece& held : kept.messagePieces) held.live = 0;
    for (const Encodings::KeptChannel& channel : kept.channels)
        for (const Encodings::KeptMessage& message : channel.messages) ++kept.messagePieces[message.piece].live;
    for (Encodings::MessagePiece& held : kept.messagePieces)
        if (held.live == 0) held = {};
    kept.lineage = edits.lineage;
    kept.edits = edits.count;
}

// {"channels": [uuid, channel, ...]}: the messages' pieces first, then each channel with its references to them.
std::uint32_t Project::writeChannels(Encodings& kept, binary_plist::Writer& writer) const {
    if (kept.channels.size() != websocketHistory_.channels.size())
        throw std::logic_error("The kept WebSocket messages are not the history's.");
    for (const Encodings::MessagePiece& held : kept.messagePieces)
        if (!held.piece.empty()) writer.addPlacedPiece(held.piece);
    std::vector<std::uint32_t> channelList;
    channelList.reserve(2 * kept.channels.size());
    std::vector<std::uint32_t> list = std::move(kept.spareChannelList);
    std::array<std::uint32_t, 6> keys{};
    std::size_t k = 0;
    for (const auto key : {"uuid", "number", "target", "uri", "metrics", "entries"}) keys[k++] = writer.addString(key);
    auto held = kept.channels.begin();
    for (const auto& [channelUUID, channel] : websocketHistory_.channels) {
        const Encodings::KeptChannel& messages = *held++;
        if (messages.uuid != channelUUID) throw std::logic_error("The kept WebSocket messages are not the history's.");
        list.clear();
        list.reserve(2 * messages.messages.size());
        for (const Encodings::KeptMessage& message : messages.messages) {
            const std::uint32_t base = kept.messagePieces[message.piece].piece.base();
            list.push_back(message.uuidText != Encodings::Kept::listedApart ? base + message.uuidText
                                                                           : addUUID(writer, message.uuid));
            list.push_back(base + message.record);
        }
        const std::uint32_t values[] = {
            addUUID(writer, channel.uuid),        writer.addInteger(channel.number),
            writer.add(foundation::encode(channel.target)), writer.addString(channel.uri),
            writer.add(foundation::encode(channel.metrics)), writer.addArray(list),
        };
        channelList.push_back(addUUID(writer, channelUUID));
        channelList.push_back(writer.addDictionary(keys, values));
    }
    kept.spareChannelList = std::move(list);
    const std::uint32_t outerKeys[] = {writer.addString("channels")};
    const std::uint32_t outerValues[] = {writer.addArray(channelList)};
    return writer.addDictionary(outerKeys, outerValues);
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
