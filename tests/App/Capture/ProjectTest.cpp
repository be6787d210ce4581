#include "App/Capture/Project.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "CaptureTesting.h"
#include "Platform/Foundation/PropertyList.h"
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
// A capture's changes at random: entries added, completed, deleted, flagged and given notes, and bodies marked
// not kept (the entry put back with its body gone), each followed by a save. Each save writes the entries that
// did not change from what it kept of the last, and must read back as the project encoded afresh.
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
    for (int save = 0; save < 40; ++save) {
        for (int change = random() % 12; change > 0; --change) {
            switch (random() % 6) {
                case 0: {
                    Entry added = entry(++number);
                    added.transaction.request.headers.push_back({"X-Run", std::to_string(random())});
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
        Project fresh = project;
        fresh.forgetEncodings();
        const auto anew = fresh.binaryPropertyList();
        ASSERT_EQ(foundation::parsePropertyList(kept), foundation::parsePropertyList(anew)) << "save " << save;
        ASSERT_EQ(foundation::parsePropertyList(kept), foundation::encode(project)) << "save " << save;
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
}

}  // namespace tarn
