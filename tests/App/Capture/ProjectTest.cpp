#include "App/Capture/Project.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "App/Capture/EntryWriter.h"
#include "CaptureTesting.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/PropertyListBinary.h"
#include "support/Processes.h"
#include "support/TestPaths.h"

namespace tarn {
namespace {

using foundation::Array;
using foundation::Object;
using foundation::Value;

Entry entry(std::int64_t number) {
    Entry e;
    e.number = number;
    e.transaction.request = test::getRequest("/" + std::to_string(number));
    e.transaction.target = test::target();
    return e;
}

Object encoded(const Project& project) { return *foundation::encode(project).get<Object>(); }

TEST(ProjectTest, DefaultProjectWritesAllSixKeysWithEmptyAlternatingArrays) {
    const auto object = encoded(Project::makeDefault());
    for (auto key : {"history", "websocketHistory", "editors", "testGroups", "rewrites", "appVersion"})
        EXPECT_TRUE(object.contains(key)) << key;
    EXPECT_TRUE(object.find("history")->get<Object>()->find("entries")->get<Array>()->empty());
    EXPECT_TRUE(object.find("websocketHistory")->get<Object>()->find("channels")->get<Array>()->empty());
    const auto& groups = *object.find("testGroups")->get<Array>();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(*groups[0].get<Object>()->find("title")->get<std::string>(), "Test Series");
}

TEST(ProjectTest, RoundTripsEntriesThroughTheBinaryPropertyList) {
    Project project = Project::makeDefault();
    const auto first = entry(41);
    project.history.entries.insert_or_assign(first.uuid, first);
    const auto data = foundation::toBinaryPropertyList(foundation::encode(project));
    const auto back = foundation::decode<Project>(foundation::parsePropertyList(data));
    ASSERT_EQ(back.history.entries.size(), 1u);
    EXPECT_EQ(back.history.entries.at(first.uuid).number, 41);
    EXPECT_EQ(back.appVersion, project.appVersion);
}

// The project file is written entry by entry; it must read back as exactly the keyed encoding, kept stored
// values included.
TEST(ProjectTest, TheProjectFileHoldsTheKeyedEncoding) {
    Object stored = encoded(Project::makeDefault());
    stored.set("rewrites", Array{Value(42)});
    Project project = foundation::decode<Project>(Value(stored));
    for (int i = 0; i < 300; ++i) {
        const auto e = entry(i);
        project.history.entries.insert_or_assign(e.uuid, e);
    }
    WebSocket::Channel channel;
    channel.uuid = foundation::UUID();
    channel.number = 1;
    channel.target = test::target();
    channel.uri = "/ws";
    project.mutableWebsocketHistory().channels[channel.uuid] = channel;
    ASSERT_TRUE(project.keepsStoredRewrites());
    EXPECT_EQ(foundation::parsePropertyList(project.binaryPropertyList()), foundation::encode(project));
    const Project fresh = Project::makeDefault();
    EXPECT_EQ(foundation::parsePropertyList(fresh.binaryPropertyList()), foundation::encode(fresh));
}

// Entries with every field there and not there, in every form: written straight into the list, each is the
// list its value tree writes, byte for byte, so it reads back as its keyed encoding; and a project of them
// written in parts reads back as the project's keyed encoding.
TEST(ProjectTest, EntriesWrittenStraightAreTheirKeyedEncoding) {
    std::mt19937 random(64);
    const auto maybe = [&random] { return random() % 2 == 0; };
    const auto text = [&random](std::size_t longest) {
        static const std::string_view pieces[] = {"a", "GET", "caf\u00e9", "\xF0\x9F\x98\x80", "/path", "0"};
        std::string out;
        for (std::size_t n = random() % (longest + 1); n > 0; --n) out += pieces[random() % std::size(pieces)];
        return out;
    };
    const auto body = [&] {
        switch (random() % 3) {
            case 0: return HTTP::Body::none();
            case 1: return HTTP::Body::inlineData(foundation::Data(random() % 70, 'x'), allFamilies[random() % allFamilies.size()], random() % 1000);
            default: return HTTP::Body::file(foundation::UUID(), allFamilies[random() % allFamilies.size()], random() % 100000);
        }
    };
    const auto headers = [&] {
        HeaderList list;
        for (std::size_t n = random() % 5; n > 0; --n) list.push_back({maybe() ? "Accept" : text(12), text(20)});
        return list;
    };
    Project project = Project::makeDefault();
    for (int i = 0; i < 300; ++i) {
        Entry e;
        e.number = maybe() ? i : -(std::int64_t{i} << 40);
        auto& t = e.transaction;
        t.request.uri = text(30);
        t.request.method = maybe() ? "GET" : text(3);
        t.request.version = maybe() ? HTTP::Version::http11 : HTTP::Version::http20;
        t.request.headers = headers();
        t.request.body = body();
        if (maybe()) t.request.family = allFamilies[random() % allFamilies.size()];
        if (maybe()) {
            HTTP::Response response;
            response.status = random() % 600;
            response.headers = headers();
            response.body = body();
            if (maybe()) response.family = allFamilies[random() % allFamilies.size()];
            t.response = response;
        }
        t.target = {text(8), static_cast<std::int64_t>(random() % 65536), maybe()};
        auto& m = t.metrics;
        if (maybe()) m.requestStartDate = foundation::Date{700000000.25 + i};
        if (maybe()) m.requestEndDate = foundation::Date{700000001.5 + i};
        if (maybe()) m.responseStartDate = foundation::Date{700000002.0 + i};
        if (maybe()) m.responseEndDate = foundation::Date{700000003.0 + i};
        m.countOfRequestBodyBytesSent = random() % 5000;
        m.countOfResponseBodyBytesReceived = maybe() ? 0 : std::int64_t{1} << 33;
        if (maybe()) m.localAddress = "127.0.0.1";
        if (maybe()) m.localPort = random() % 65536;
        if (maybe()) m.remoteAddress = text(10);
        if (maybe()) m.remotePort = 443;
        if (maybe()) m.networkProtocolName = maybe() ? "h2" : "http/1.1";
        if (maybe()) m.responseInterval = 0.125 * i;
        if (maybe()) e.flag = allFlags[random() % allFlags.size()];
        if (maybe()) e.notes = text(40);

        foundation::binary_plist::Writer straight, throughTree;
        const auto bytes = straight.finish(EntryWriter(straight).write(e));
        ASSERT_EQ(bytes, throughTree.finish(throughTree.add(foundation::encode(e)))) << "entry " << i;
        ASSERT_EQ(foundation::parsePropertyList(bytes), foundation::encode(e)) << "entry " << i;
        project.history.entries.insert_or_assign(e.uuid, std::move(e));
    }
    foundation::Data streamed;
    const std::size_t size = project.writeBinaryPropertyList(
        [&](std::span<const std::uint8_t> part) { streamed.insert(streamed.end(), part.begin(), part.end()); });
    EXPECT_EQ(size, streamed.size());
    EXPECT_EQ(foundation::parsePropertyList(streamed), foundation::encode(project));
    // Again from the objects kept of that list.
    EXPECT_EQ(foundation::parsePropertyList(Project(project).binaryPropertyList()), foundation::encode(project));
}

// A header whose values recur from one exchange to the next has its value stored once in the file, shared by the
// entries; one whose values change with each exchange keeps a copy in each entry.
TEST(ProjectTest, RecurringHeaderValuesAreStoredOnce) {
    const std::string server = "origin-server/1.0", date = "Thu, 17 Dec 2026 20:34:29 GMT";
    Project project = Project::makeDefault();
    for (int i = 0; i < 3; ++i) {
        Entry e = entry(i);
        HTTP::Response response;
        response.status = 200;
        response.headers = {{"Server", server}, {"Date", date}};
        e.transaction.response = response;
        project.history.entries.insert_or_assign(e.uuid, std::move(e));
    }
    const foundation::Data bytes = project.binaryPropertyList();
    const std::string file(bytes.begin(), bytes.end());
    const auto copies = [&file](const std::string& text) {
        std::size_t count = 0;
        for (auto at = file.find(text); at != std::string::npos; at = file.find(text, at + 1)) ++count;
        return count;
    };
    EXPECT_EQ(copies(server), 1u);
    EXPECT_EQ(copies(date), 3u);
    EXPECT_EQ(foundation::parsePropertyList(bytes), foundation::encode(project));
}

TEST(ProjectTest, RequiredFieldsFailTheProjectOptionalOnesReadEmpty) {
    const Object complete = encoded(Project::makeDefault());
    for (auto required : {"history", "editors", "appVersion"}) {
        Object missing;
        for (const auto& [key, value] : complete.members())
            if (key != required) missing.set(key, value);
        EXPECT_THROW(foundation::decode<Project>(Value(missing)), foundation::DecodingError) << required;
    }
    Object minimal{{"history", *complete.find("history")}, {"editors", Array{}}, {"appVersion", "7"}};
    const auto project = foundation::decode<Project>(Value(minimal));
    EXPECT_TRUE(project.websocketHistory().channels.empty());
    EXPECT_TRUE(project.testGroups().empty());
    EXPECT_TRUE(project.rewrites().empty());
}

TEST(ProjectTest, BrokenEntriesArrayFailsTheProject) {
    const auto uuid = foundation::UUID().uuidString();
    for (const Array& entries : {Array{Value(uuid)}, Array{Value("not-a-uuid"), foundation::encode(entry(1))}}) {
        Object object = encoded(Project::makeDefault());
        object.set("history", Object{{"entries", entries}});
        EXPECT_THROW(foundation::decode<Project>(Value(object)), foundation::DecodingError);
    }
}

// One unreadable rule or channel must not cost the saved ones: the stored value is written back as it was
// until the field is edited.
TEST(ProjectTest, UndecodableOptionalFieldIsWrittenBackUnchangedUntilEdited) {
    Object object = encoded(Project::makeDefault());
    const Value unreadableRules = Array{Value(Object{{"title", "kept"}}), Value(42)};
    const Value unreadableChannels = Object{{"channels", Array{Value(foundation::UUID().uuidString()), Value("junk")}}};
    object.set("rewrites", unreadableRules);
    object.set("websocketHistory", unreadableChannels);

    Project project = foundation::decode<Project>(Value(object));
    EXPECT_TRUE(project.rewrites().empty());
    EXPECT_TRUE(project.keepsStoredRewrites());
    const Object rewritten = encoded(project);
    EXPECT_EQ(*rewritten.find("rewrites"), unreadableRules);
    EXPECT_EQ(*rewritten.find("websocketHistory"), unreadableChannels);

    project.mutableRewrites().push_back(Rewrite::newRule("new"));
    EXPECT_EQ(encoded(project).find("rewrites")->get<Array>()->size(), 1u);
    EXPECT_EQ(*encoded(project).find("websocketHistory"), unreadableChannels);
}

// An editor or test group that does not decode (damaged, or written by a newer version) is kept beside the
// readable ones and written back exactly as stored, at its place.
TEST(ProjectTest, UndecodableEditorsAndTestGroupsStayInTheirListsUnchanged) {
    Object object = encoded(Project::makeDefault());
    const Value readableGroup = object.find("testGroups")->get<Array>()->front();
    const Value unreadable = Object{{"id", "not a number"}, {"future", true}};
    object.set("editors", Array{unreadable});

    object.set("testGroups", Array{unreadable, readableGroup});
    const Project project = foundation::decode<Project>(Value(object));
    EXPECT_TRUE(project.editors.empty());
    EXPECT_EQ(project.unreadableEditors().size(), 1u);
    EXPECT_EQ(project.testGroups().size(), 1u);

    const Object rewritten = encoded(project);
    EXPECT_EQ(*rewritten.find("editors"), Value(Array{unreadable}));
    EXPECT_EQ(*rewritten.find("testGroups"), Value(Array{unreadable, readableGroup}));
    EXPECT_EQ(foundation::parsePropertyList(project.binaryPropertyList()), foundation::encode(project));
}

// The list names each entry by the text of its record's UUID, written once; an entry listed under another UUID
// than its record's (as a file may hold it) keeps both, saved from kept objects and afresh alike.
TEST(ProjectTest, AnEntryListedUnderAnotherUUIDKeepsBoth) {
    Project project = Project::makeDefault();
    const auto same = entry(1), other = entry(2);
    const foundation::UUID listed;
    project.history.entries.insert_or_assign(same.uuid, same);
    project.history.entries.insert_or_assign(listed, other);
    for (int save = 0; save < 2; ++save) {
        const auto parsed = foundation::parsePropertyList(project.binaryPropertyList());
        ASSERT_EQ(parsed, foundation::encode(project)) << "save " << save;
        const auto& list = *parsed.get<Object>()->find("history")->get<Object>()->find("entries")->get<Array>();
        std::set<std::string> names;
        for (std::size_t i = 0; i < list.size(); i += 2) names.insert(*list[i].get<std::string>());
        EXPECT_EQ(names, (std::set<std::string>{same.uuid.uuidString(), listed.uuidString()}));
    }
}

TEST(ProjectTest, PythonPlistlibReadsTheProjectFile) {
    test::TemporaryDirectory directory;
    Project project = Project::makeDefault();
    const auto first = entry(3);
    project.history.entries.insert_or_assign(first.uuid, first);
    const auto data = foundation::toBinaryPropertyList(foundation::encode(project));
    const auto file = directory / "project.plist";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    const auto result = test::shell(test::python() +
                                         " -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                         "e=d['history']['entries']; print(len(e), e[0], e[1]['number'], sorted(d))\" " +
                                         file.string());
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, "2 " + first.uuid.uuidString() +
                                 " 3 ['appVersion', 'editors', 'history', 'rewrites', 'testGroups', 'websocketHistory']\n");
}

}  // namespace
// A capture's changes at random: entries added (some with request bodies), completed, deleted, flagged and given
// notes, and bodies marked not kept (the entry put back with its body gone), each followed by a save. Each save
// writes the entries that did not change from what it kept of the last, and must read back as the project
// encoded afresh.
TEST(ProjectTest, KeptEntriesWriteWhatAFreshEncodeWrites) {
    test::TemporaryDirectory directory;
    std::mt19937 random(20261216);
    Project project = Project::makeDefault();
    std::vector<foundation::UUID> uuids;
    std::int64_t number = 0;
    const auto any = [&]() -> std::optional<Entry> {
        if (uuids.empty()) return std::nullopt;
        return project.history.entries.at(uuids[random() % uuids.size()]);
    };
    // The project's list encoded afresh, with nothing kept.
    const auto freshList = [&project] {
        Project fresh = project;
        fresh.forgetEncodings();
        return fresh.binaryPropertyList();
    };
    for (int save = 0; save < 40; ++save) {
        for (int change = random() % 12; change > 0; --change) {
            switch (random() % 6) {
                case 0: {
                    Entry added = entry(++number);
                    added.transaction.request.headers.push_back({"X-Run", std::to_string(random())});
                    // Request bodies beside the responses' (each entry's kept objects leave both out and take
                    // them back in order), some past 64 KB, where the objects are placed in four bytes each.
                    if (random() % 2) {
                        const std::size_t size = random() % 4 ? random() % 30 : 70000 + random() % 100;
                        added.transaction.request.method = "POST";
                        added.transaction.request.body =
                            HTTP::Body::inlineData(foundation::Data(size, static_cast<std::uint8_t>('a' + random() % 26)), Family::text);
                        // Completed as it is taken in, as a capture's exchanges mostly are.
                        added.transaction.response =
                            test::okResponse(HTTP::Body::inlineData(foundation::Data(random() % 40, 'r'), Family::text), {});
                    }
                    uuids.push_back(added.uuid);
                    project.history.entries.insert_or_assign(added.uuid, std::move(added));
                    break;
                }
                case 1:
                    if (auto e = any()) {
                        e->transaction.response = test::okResponse(
                            HTTP::Body::inlineData(foundation::Data(random() % 40, 'b'), Family::text), {{"Server", "t\u00e9st"}});
                        project.history.entries.insert_or_assign(e->uuid, std::move(*e));
                    }
                    break;
                case 2:
                    if (!uuids.empty()) {
                        const auto at = uuids.begin() + static_cast<std::ptrdiff_t>(random() % uuids.size());
                        project.history.entries.erase(*at);
                        uuids.erase(at);
                    }
                    break;
                case 3:
                    if (auto e = any()) {
                        e->flag = random() % 3 ? std::optional(allFlags[random() % allFlags.size()]) : std::nullopt;
                        project.history.entries.insert_or_assign(e->uuid, std::move(*e));
                    }
                    break;
                case 4:
                    if (auto e = any()) {
                        e->notes = random() % 2 ? std::string("note \u2713 ") + std::to_string(random()) : std::string(50, 'n');
                        project.history.entries.insert_or_assign(e->uuid, std::move(*e));
                    }
                    break;
                case 5:
                    if (auto e = any(); e && e->transaction.response) {
                        e->transaction.response->body = HTTP::Body::none();
                        project.history.entries.insert_or_assign(e->uuid, std::move(*e));
                    }
                    break;
            }
        }
        // A save writes its snapshot, a copy that shares what the project's saves kept.
        const Project snapshot = project;
        const auto kept = snapshot.binaryPropertyList();
        const auto anew = freshList();
        ASSERT_EQ(foundation::parsePropertyList(kept), foundation::parsePropertyList(anew)) << "save " << save;
        ASSERT_EQ(foundation::parsePropertyList(kept), foundation::encode(project)) << "save " << save;
        // Written again, handed over in parts (the kept objects where they lie): the same bytes.
        foundation::Data gathered;
        snapshot.writeBinaryPropertyList([&](std::span<const std::span<const std::uint8_t>> parts) {
            for (const auto part : parts) gathered.insert(gathered.end(), part.begin(), part.end());
        });
        ASSERT_EQ(gathered, kept) << "save " << save;
        if (save % 10 == 9) {
            // Python's reader takes the file written from kept objects as it takes the fresh one.
            const auto write = [&](const char* name, const foundation::Data& data) {
                std::ofstream(directory / name, std::ios::binary)
                    .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
                return (directory / name).string();
            };
            const auto result = test::shell(
                test::python() +
                " -c \"import plistlib,sys; a,b=(plistlib.load(open(f,'rb')) for f in sys.argv[1:]); "
                "print(a==b, len(a['history']['entries']))\" " + write("kept.plist", kept) + " " + write("fresh.plist", anew));
            ASSERT_EQ(result.exitStatus, 0) << result.output;
            EXPECT_EQ(result.output, "True " + std::to_string(2 * uuids.size()) + "\n");
        }
    }
    EXPECT_GT(project.encodingMemory(), 0u);

    // Every entry changed at every save: the numbers of the objects let go are given again, and the list stays
    // about the size of a fresh one.
    while (uuids.size() < 120) {
        Entry added = entry(++number);
        uuids.push_back(added.uuid);
        project.history.entries.insert_or_assign(added.uuid, std::move(added));
    }
    const auto objectCount = [](const foundation::Data& list) {
        std::uint64_t count = 0;
        for (std::size_t i = list.size() - 24; i < list.size() - 16; ++i) count = count << 8 | list[i];
        return count;
    };
    for (int save = 0; save < 12; ++save) {
        for (const auto& uuid : uuids) {
            Entry changed = project.history.entries.at(uuid);
            changed.notes = "round " + std::to_string(save);
            project.history.entries.insert_or_assign(uuid, std::move(changed));
        }
        const Project snapshot = project;
        const auto kept = snapshot.binaryPropertyList();
        const auto anew = freshList();
        ASSERT_EQ(foundation::parsePropertyList(kept), foundation::parsePropertyList(anew)) << "round " << save;
        EXPECT_LT(objectCount(kept), 3 * objectCount(anew)) << "round " << save;
    }
}

// The WebSocket history's changes at random, as a capture and the WebSocket screen make them, beside HTTP entries
// (whose kept objects share the list's numbers): channels opened, messages added, channels closed, messages
// flagged, given notes and deleted, channels deleted, a message put in place of its UUID with other bytes of the
// same size, and a change made through the history as a whole; each followed by a save, which must read back as
// the project encoded afresh (and, read by the project's own reader, as the project).
TEST(ProjectTest, KeptWebSocketMessagesWriteWhatAFreshEncodeWrites) {
    test::TemporaryDirectory directory;
    std::mt19937 random(20260101);
    Project project = Project::makeDefault();
    std::int64_t number = 0;
    const auto newMessage = [&] {
        WebSocket::Entry entry;
        entry.number = ++number;
        const std::string text = "{\"n\":" + std::to_string(number) + "}" + std::string(random() % 40, 'x');
        entry.message = {random() % 2 ? Direction::incoming : Direction::outgoing, foundation::Data(text.begin(), text.end()),
                         static_cast<std::int64_t>(text.size()), foundation::Date{static_cast<double>(number) / 7}};
        return entry;
    };
    const auto anyChannel = [&]() -> std::optional<foundation::UUID> {
        const auto& channels = project.websocketHistory().channels;
        if (channels.empty()) return std::nullopt;
        return std::next(channels.begin(), static_cast<std::ptrdiff_t>(random() % channels.size()))->first;
    };
    // Some of a channel's messages changed as the screen changes them: in a copy of every channel, put back whole.
    const auto editMessages = [&](const std::function<void(WebSocket::Channel&, const foundation::UUID&)>& edit) {
        auto channels = project.websocketHistory().channels;
        for (auto& [uuid, channel] : channels) {
            std::vector<foundation::UUID> chosen;
            for (const auto& [entryUUID, entry] : channel.entries)
                if (random() % 8 == 0) chosen.push_back(entryUUID);
            for (const auto& entryUUID : chosen) edit(channel, entryUUID);
        }
        project.setWebsocketChannels(std::move(channels));
    };
    const auto freshList = [&project] {
        Project fresh = project;
        fresh.forgetEncodings();
        return fresh.binaryPropertyList();
    };
    // A save's snapshot as a document takes it: the project but its WebSocket history, whose copy the save keeps
    // apart and brings up to date from the changes since the last snapshot.
    Project::WebsocketFollows follows;
    Project::WebsocketPart copy;
    const auto snapshotOf = [&] {
        Project snapshot = project.copyApartFromWebsocket();
        auto changes = project.takeWebsocketChanges(follows);
        changes.applyTo(copy);
        snapshot.lendWebsocket(std::move(copy));
        return snapshot;
    };
    const auto saveAndCompare = [&](const std::string& what) {
        Project snapshot = snapshotOf();
        const auto kept = snapshot.binaryPropertyList();
        copy = snapshot.takeWebsocket();
        const auto anew = freshList();
        const auto parsed = foundation::parsePropertyList(kept);
        EXPECT_EQ(parsed, foundation::parsePropertyList(anew)) << what;
        EXPECT_EQ(parsed, foundation::encode(project)) << what;
        EXPECT_EQ(foundation::encode(Project::read(kept)), foundation::encode(project)) << what;
        return kept;
    };
    for (int save = 0; save < 60; ++save) {
        for (int change = random() % 14; change > 0; --change) {
            switch (random() % 10) {
                case 0: {
                    WebSocket::Channel opened;
                    opened.number = ++number;
                    opened.target = test::target();
                    opened.uri = "/socket/" + std::to_string(number);
                    opened.metrics.remoteAddress = "127.0.0.1";
                    opened.metrics.openDate = foundation::Date{static_cast<double>(number)};
                    project.putWebsocketChannel(std::move(opened));
                    break;
                }
                case 1: case 2: case 3:
                    if (const auto channel = anyChannel()) {
                        for (int m = random() % 20; m > 0; --m) ASSERT_TRUE(project.recordWebsocketMessage(*channel, newMessage()));
                    }
                    break;
                case 4:
                    // Closed: the channel as the store holds it, its messages the same.
                    if (const auto channel = anyChannel()) {
                        WebSocket::Channel closed = project.websocketHistory().channels.at(*channel);
                        closed.metrics.closeDate = foundation::Date{static_cast<double>(++number)};
                        project.putWebsocketChannel(std::move(closed));
                    }
                    break;
                case 5:
                    editMessages([&](WebSocket::Channel& channel, const foundation::UUID& uuid) {
                        channel.entries.at(uuid).flag =
                            random() % 3 ? std::optional(allFlags[random() % allFlags.size()]) : std::nullopt;
                    });
                    break;
                case 6:
                    editMessages([&](WebSocket::Channel& channel, const foundation::UUID& uuid) {
                        channel.entries.at(uuid).notes = "note \u2713 " + std::to_string(random());
                    });
                    break;
                case 7:
                    editMessages([](WebSocket::Channel& channel, const foundation::UUID& uuid) { channel.entries.erase(uuid); });
                    break;
                case 8:
                    if (const auto channel = anyChannel(); channel && random() % 3 == 0) {
                        auto channels = project.websocketHistory().channels;
                        channels.erase(*channel);
                        project.setWebsocketChannels(std::move(channels));
                    } else if (channel && !project.websocketHistory().channels.at(*channel).entries.empty()) {
                        // Another message's bytes of the same size under a UUID already held.
                        WebSocket::Entry replaced = project.websocketHistory().channels.at(*channel).entries.begin()->second;
                        std::reverse(replaced.message.data.begin(), replaced.message.data.end());
                        replaced.message.data.push_back('!');
                        replaced.message.data.erase(replaced.message.data.begin());
                        ASSERT_TRUE(project.recordWebsocketMessage(*channel, std::move(replaced)));
                    }
                    break;
                case 9:
                    // Through the history as a whole: a payload changed in place, its size the same.
                    if (const auto channel = anyChannel()) {
                        auto& entries = project.mutableWebsocketHistory().channels.at(*channel).entries;
                        if (!entries.empty()) entries.begin()->second.message.data.back() ^= 1;
                        // And a message listed under another UUID than its own.
                        if (random() % 2) entries.emplace(foundation::UUID(), newMessage());
                    }
                    break;
            }
        }
        const Entry exchange = entry(++number);
        project.history.entries.insert_or_assign(exchange.uuid, exchange);
        const auto kept = saveAndCompare("save " + std::to_string(save));
        if (save % 20 == 19) {
            const auto file = directory / "kept.plist";
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(kept.data()), static_cast<std::streamsize>(kept.size()));
            const auto result = test::shell(test::python() +
                                            " -c \"import plistlib,sys; c=plistlib.load(open(sys.argv[1],'rb'))['websocketHistory']['channels']; "
                                            "print(len(c)//2, sum(len(x['entries'])//2 for x in c[1::2]))\" " + file.string());
            ASSERT_EQ(result.exitStatus, 0) << result.output;
            std::size_t messages = 0;
            for (const auto& [uuid, channel] : project.websocketHistory().channels) messages += channel.entries.size();
            EXPECT_EQ(result.output, std::to_string(project.websocketHistory().channels.size()) + " " +
                                         std::to_string(messages) + "\n");
        }
    }
    ASSERT_FALSE(project.websocketHistory().channels.empty());

    // More changes in place between two saves than are noted one by one: the save encodes every message again.
    const auto channel = project.websocketHistory().channels.begin()->first;
    WebSocket::Entry changing = newMessage();
    for (int round = 0; round < 20000; ++round) {
        changing.notes = std::to_string(round);
        ASSERT_TRUE(project.recordWebsocketMessage(channel, changing));
    }
    saveAndCompare("after many changes of one message");

    // A snapshot lost on the way: the copy no longer follows the changes, and is taken whole again.
    for (int lost = 0; lost < 2; ++lost) {
        changing.notes = "lost " + std::to_string(lost);
        ASSERT_TRUE(project.recordWebsocketMessage(channel, changing));
        (void)project.takeWebsocketChanges(follows);
    }
    ASSERT_TRUE(project.recordWebsocketMessage(channel, newMessage()));
    EXPECT_THROW(snapshotOf(), std::logic_error);
    follows = {};
    saveAndCompare("after a lost snapshot");

    // Every message changed at every save: the numbers let go are given again and the list stays near its size.
    const auto objectCount = [](const foundation::Data& list) {
        std::uint64_t count = 0;
        for (std::size_t i = list.size() - 24; i < list.size() - 16; ++i) count = count << 8 | list[i];
        return count;
    };
    for (int round = 0; round < 8; ++round) {
        auto channels = project.websocketHistory().channels;
        for (auto& [uuid, each] : channels)
            for (auto& [entryUUID, message] : each.entries) message.notes = "round " + std::to_string(round);
        project.setWebsocketChannels(std::move(channels));
        const auto kept = saveAndCompare("round " + std::to_string(round));
        EXPECT_LT(objectCount(kept), 3 * objectCount(freshList())) << "round " << round;
    }
}

}  // namespace tarn
