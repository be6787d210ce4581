#pragma once
// Everything a project document holds besides its body files, stored as "project.plist".
//
// "history", "editors" and "appVersion" are required: without them the project does not open. The WebSocket
// history, the test groups and the rules are optional; when one of them does not decode it reads as empty,
// and its stored value is kept and written back unchanged until that field is edited, so one unreadable
// element never costs the saved data. Editors and test groups are kept element by element: one that does not
// decode is left out of `editors` / `testGroups()` and kept as stored, and is written back unchanged at its
// place in the list (as far as the list still reaches).

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "App/Requests/Editor.h"
#include "App/Requests/Test.h"
#include "App/Model/Entry.h"
#include "App/Model/EntryMap.h"
#include "App/Model/UUIDMap.h"
#include "App/Model/WebSocket.h"
#include "App/Rules/Rewrite.h"
#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/PropertyListBinary.h"

namespace tarn {

class EntryWriter;

struct History {
    EntryMap entries;

    void encode(foundation::KeyedEncoder& e) const;
    static History decode(const foundation::KeyedDecoder& d);
};

struct WebsocketHistory {
    UUIDMap<WebSocket::Channel> channels;

    void encode(foundation::KeyedEncoder& e) const;
    static WebsocketHistory decode(const foundation::KeyedDecoder& d);
};

class Project {
public:
    History history;
    // The editors that could be read.
    std::vector<Editor> editors;
    std::string appVersion;

    // The optional fields: read freely; edit through the mutable accessors, which drop the kept stored value.
    const WebsocketHistory& websocketHistory() const { return websocketHistory_; }
    const std::vector<TestGroup>& testGroups() const { return testGroups_; }
    const std::vector<Rewrite>& rewrites() const { return rewrites_; }
    // Any change to the WebSocket history: the next save encodes all of it again.
    WebsocketHistory& mutableWebsocketHistory();
    // The changes a capture and the WebSocket screen make, which a save encodes at the cost of the messages they
    // touch: a channel put in place of the one of its UUID (its own fields and its messages added, changed or
    // deleted are noted), or added; every channel at once, the same way (channels deleted too); a message added
    // to a channel the history holds (false when it holds none of that UUID), or put in place of the one of its
    // UUID.
    void putWebsocketChannel(WebSocket::Channel channel);
    void setWebsocketChannels(UUIDMap<WebSocket::Channel> channels);
    bool recordWebsocketMessage(const foundation::UUID& channelUUID, WebSocket::Entry entry);
    // The WebSocket history's changes since it began (`lineage`, new at a change through
    // `mutableWebsocketHistory`): how many there were, and the last of them, each a message of a channel that was
    // added, changed or deleted, a channel put in place whole (`wholeChannel`), or a channel's own fields put in
    // place (the nil `message`).
    struct WebsocketEdits {
        struct Change {
            foundation::UUID channel;
            foundation::UUID message;
            bool wholeChannel = false;
        };
        std::uint64_t lineage = newLineage();
        std::uint64_t count = 0;
        std::vector<Change> recent;
        static constexpr std::size_t recentLimit = 1 << 17;
        static std::uint64_t newLineage();
        void note(Change change);
    };
    // The WebSocket part of a project: its history, its stored value kept unread, and its changes. A save's
    // file-access queue keeps a copy of it, brought up to date from the changes the main thread hands it, so that
    // the main thread's share of a save follows what changed, not the number of messages.
    struct WebsocketPart {
        WebsocketHistory history;
        std::optional<foundation::Value> stored;
        WebsocketEdits edits;
    };
    // How far such a copy follows: the lineage and count of the changes it took last (lineage 0: none yet).
    struct WebsocketFollows {
        std::uint64_t lineage = 0, count = 0;
    };
    struct WebsocketChanges {
        // The whole part, when the changes since the copy's cannot be told from those noted.
        bool whole = false;
        WebsocketPart all;
        // Otherwise the changes, as noted, and each channel they name: as it is now, with its fields and the
        // messages they name that it still holds (every message, for a channel put in place whole), or none
        // for a channel deleted.
        struct Channel {
            foundation::UUID uuid;
            bool whole = false;
            std::optional<WebSocket::Channel> now;
            std::vector<foundation::UUID> messages;
        };
        bool keepsStored = false;
        std::uint64_t lineage = 0, count = 0;
        std::vector<WebsocketEdits::Change> changes;
        std::vector<Channel> channels;
        // Brings `copy` up to date (and leaves these empty). Throws std::logic_error when the copy is not where
        // these changes follow from; it is then to be taken whole.
        void applyTo(WebsocketPart& copy);
    };
    // Main thread: the changes for the copy that follows as far as `follows`, which follows to here from then on.
    WebsocketChanges takeWebsocketChanges(WebsocketFollows& follows) const;
    // A copy of the project but its WebSocket part (the copy's is empty, its lineage and count this one's).
    Project copyApartFromWebsocket();
    // The WebSocket part put in place of this project's, and taken back out (this one's is then empty).
    void lendWebsocket(WebsocketPart&& part);
    WebsocketPart takeWebsocket();
    std::vector<TestGroup>& mutableTestGroups();
    std::vector<Rewrite>& mutableRewrites();

    // Editors and test groups that did not decode, as stored, with their places in the stored list.
    using KeptElements = std::vector<std::pair<std::size_t, foundation::Value>>;
    const KeptElements& unreadableEditors() const { return unreadableEditors_; }
    const KeptElements& unreadableTestGroups() const { return unreadableTestGroups_; }

    // Whether an optional field failed to decode and its stored value is kept.
    bool keepsStoredWebsocketHistory() const { return storedWebsocketHistory_.has_value(); }
    bool keepsStoredTestGroups() const { return storedTestGroups_.has_value(); }
    bool keepsStoredRewrites() const { return storedRewrites_.has_value(); }
    // Whether every part read as stored: no optional field and no editor or test group is kept unread. Only
    // then does the project say all it holds (what is kept unread may name anything).
    bool readWhole() const {
        return !storedWebsocketHistory_ && !storedTestGroups_ && !storedRewrites_ && unreadableEditors_.empty() &&
               unreadableTestGroups_.empty();
    }

    // The kept stored value of the rules; a list of them when only some could not be read (the readable ones
    // are then `rewrites()`).
    const std::optional<foundation::Value>& storedRewrites() const { return storedRewrites_; }
    // Rules whose stored list holds items this version cannot read: `stored` is written back as it stands, and
    // `readable` are the rules read from it.
    void setStoredRewrites(foundation::Value stored, std::vector<Rewrite> readable);

    // All six keys, every time.
    void encode(foundation::KeyedEncoder& e) const;
    // The same as a binary property list ("project.plist"), written entry by entry and channel by channel, so
    // that saving never holds a value tree of the whole history. Each completed entry's objects are kept from one list to
    // the next and copied as they stand while the entry is the same (an entry is never changed in place, so the
    // shared entry names its version); the writer's room is made from the size of the last list. What is kept is
    // shared by copies of the project (a save's snapshot) and lives in memory only.
    foundation::Data binaryPropertyList() const;
    // The same list handed to `sink` part by part as it is written (a few megabytes at a time), so that a save
    // never holds the whole file in memory either; what it answers is the list's size.
    std::size_t writeBinaryPropertyList(const foundation::binary_plist::Writer::Sink& sink) const;
    // The same, handed over as runs of parts (see `Writer::gatherTo`): what a save has kept goes without a copy.
    std::size_t writeBinaryPropertyList(const foundation::binary_plist::Writer::Gather& gather) const;
    // A list's objects are kept the same way for the WebSocket messages, as long as a message is the same: the
    // history is changed only through the calls above, which note the messages and channels they change (at
    // least the last 65,536 changes, with a count that lets a save tell whether it missed any), so that a save
    // looks at those alone; or through `mutableWebsocketHistory`, after which nothing kept of the messages is used.
    // Starts this project's lists afresh: nothing kept from earlier ones, and from now on apart from its copies.
    void forgetEncodings();
    // What the kept objects of the last list cost in memory.
    std::size_t encodingMemory() const;
    static Project decode(const foundation::KeyedDecoder& d);
    // A project from "project.plist" as stored, binary or XML: the project `decode` gives of the list, or the
    // DecodingError it throws; the history's entries are read straight into their records where they can be.
    static Project read(std::span<const std::uint8_t> bytes);

    // A new project: no traffic, editors or rules, one test group "Test Series", this build's version.
    static Project makeDefault();

    // The build version written into new projects.
    static constexpr std::string_view buildVersion = "1";

private:
    struct Encodings;
    foundation::Data encodeList(const foundation::binary_plist::Writer::Gather* gather) const;
    // The WebSocket messages' pieces brought up to date with the history, and the history written from them.
    void keepMessages(Encodings& kept, foundation::binary_plist::Writer& pieceWriter, EntryWriter& entryWriter) const;
    std::uint32_t writeChannels(Encodings& kept, foundation::binary_plist::Writer& writer) const;
    std::shared_ptr<Encodings> encodings_ = newEncodings();
    static std::shared_ptr<Encodings> newEncodings();

    WebsocketHistory websocketHistory_;
    std::vector<TestGroup> testGroups_;
    KeptElements unreadableEditors_;
    KeptElements unreadableTestGroups_;
    std::vector<Rewrite> rewrites_;
    std::optional<foundation::Value> storedWebsocketHistory_;
    WebsocketEdits websocketEdits_;
    // Notes the messages added, changed and deleted from `before` to `after`, a channel's.
    void noteChangedMessages(const foundation::UUID& channel, const UUIDMap<WebSocket::Entry>& before,
                             const UUIDMap<WebSocket::Entry>& after);
    std::optional<foundation::Value> storedTestGroups_;
    std::optional<foundation::Value> storedRewrites_;
};

}  // namespace tarn
