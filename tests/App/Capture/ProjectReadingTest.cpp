// Reading "project.plist": the entries read straight from the file's objects must give exactly what the keyed
// decoding of the value tree gives, and anything else must be left to that decoding, which accepts or refuses it
// as it always did.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "App/Capture/Project.h"
#include "App/Model/EntryReading.h"
#include "CaptureTesting.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/PropertyListBinary.h"

namespace tarn {
namespace {

using foundation::Array;
using foundation::Object;
using foundation::Value;

// Entries with every field the app writes, present and absent.
std::vector<Entry> variedEntries() {
    std::vector<Entry> entries;
    for (int i = 0; i < 6; ++i) {
        Entry e;
        e.number = i == 0 ? -3 : i;
        e.transaction.target = test::target();
        e.transaction.request = test::getRequest("/item/" + std::to_string(i) + "?q=caf\xC3\xA9");
        e.transaction.request.headers.push_back({"X-Note", "\xE2\x9C\x93 checked"});
        if (i == 1) e.transaction.request.body = HTTP::Body::inlineData({0x00, 0xFF, 0x7F}, Family::other);
        if (i == 2) e.transaction.request.family = Family::json;
        if (i != 3) {
            HTTP::Response response;
            response.status = 200 + i;
            response.version = i == 4 ? HTTP::Version::http20 : HTTP::Version::http11;
            response.headers = {{"Content-Type", "text/plain"}};
            response.body = i == 5 ? HTTP::Body::file(foundation::UUID(), Family::media, 1 << 20)
                                   : HTTP::Body::inlineData({'o', 'k'}, Family::text);
            if (i == 2) response.family = Family::text;
            e.transaction.response = response;
        }
        auto& m = e.transaction.metrics;
        m.requestStartDate = foundation::Date{700000000.25 + i};
        if (i % 2 == 0) {
            m.requestEndDate = foundation::Date{700000000.5};
            m.responseStartDate = foundation::Date{700000000.75};
            m.responseEndDate = foundation::Date{700000001};
            m.localAddress = "127.0.0.1";
            m.localPort = 50000 + i;
            m.remotePort = 443;
            m.responseInterval = 0.125;
        }
        m.countOfRequestBodyBytesSent = i;
        m.countOfResponseBodyBytesReceived = 10 * i;
        m.remoteAddress = "10.0.0." + std::to_string(i);
        m.networkProtocolName = "http/1.1";
        if (i == 1) e.flag = Flag::purple;
        if (i == 2) e.notes = "a note\nover two lines \xF0\x9F\x90\x9B";
        entries.push_back(e);
    }
    return entries;
}

// The stored project with the entries, and the list of [uuid, entry, ...] in it.
Object storedProject(const std::vector<Entry>& entries) {
    Project project = Project::makeDefault();
    for (const auto& e : entries) project.history.entries.insert_or_assign(e.uuid, e);
    return *foundation::encode(project).get<Object>();
}

Array& entriesList(Object& stored) {
    return *stored.find("history")->get<Object>()->find("entries")->get<Array>();
}

// The i-th of variedEntries() wherever the list put it (the list is ordered by the entries' random identifiers).
Object& entryAt(Object& stored, std::size_t index) {
    const std::int64_t number = index == 0 ? -3 : static_cast<std::int64_t>(index);
    Array& list = entriesList(stored);
    for (std::size_t at = 1; at < list.size(); at += 2) {
        Object& entry = *list[at].get<Object>();
        if (const Value* n = entry.find("number"); n && n->get<std::int64_t>() && *n->get<std::int64_t>() == number) return entry;
    }
    throw std::logic_error("no entry numbered " + std::to_string(number));
}
Object& transactionAt(Object& stored, std::size_t index) {
    return *entryAt(stored, index).find("transaction")->get<Object>();
}

// What reading the file gives: the project as stored, or the error's text.
struct Outcome {
    std::optional<Value> project;
    std::string error;
    friend bool operator==(const Outcome&, const Outcome&) = default;
    std::string text() const { return project ? foundation::describe(*project) : "refused: " + error; }
};

Outcome outcome(const std::function<Project()>& read) {
    try {
        return {foundation::encode(read()), {}};
    } catch (const foundation::DecodingError& error) {
        return {std::nullopt, error.what()};
    }
}

// Whether the entries of the list are read straight from the file's objects.
bool readsStraight(const Object& stored) {
    const foundation::Data bytes = foundation::toBinaryPropertyList(*stored.find("history")->get<Object>()->find("entries"));
    auto table = foundation::binary_plist::ObjectTable::open(bytes.data(), bytes.size());
    return table && readEntries(*table, table->top()).has_value();
}

TEST(ProjectReadingTest, ReadingTheFileGivesWhatTheKeyedDecodingGives) {
    // How the project reads: its entries straight from the file's objects, through the value tree, or not at all.
    enum class Read { straight, keyed, refused };
    struct Case {
        std::string name;
        std::function<void(Object&)> change;
        Read read;
    };
    const std::vector<Case> cases{
        {"as the app writes it", [](Object&) {}, Read::straight},
        {"a flag of another version", [](Object& s) { entryAt(s, 1).set("flag", "mauve"); }, Read::straight},
        {"null flag and notes", [](Object& s) {
             entryAt(s, 0).set("flag", foundation::Null{});
             entryAt(s, 0).set("notes", foundation::Null{});
         }, Read::straight},
        // Forms other versions wrote, which only the keyed decoding reads.
        {"the target inside the request", [](Object& s) {
             auto& t = transactionAt(s, 0);
             Object request = *t.find("request")->get<Object>();
             request.set("target", *t.find("target"));
             t.set("request", request);
             t.erase("target");
         }, Read::keyed},
        {"a whole number of seconds", [](Object& s) {
             transactionAt(s, 0).find("metrics")->get<Object>()->set("responseInterval", 2);
         }, Read::keyed},
        {"a key of a later version", [](Object& s) { entryAt(s, 2).set("colour", "red"); }, Read::keyed},
        {"a body case beside an unknown key", [](Object& s) {
             auto& request = *transactionAt(s, 0).find("request")->get<Object>();
             Object body = *request.find("body")->get<Object>();
             body.set("later", Object{});
             request.set("body", body);
         }, Read::keyed},
        // Values that do not decode refuse the project, with the keyed decoding's error.
        {"a number that is text", [](Object& s) { entryAt(s, 3).set("number", "four"); }, Read::refused},
        {"a bad UUID", [](Object& s) { entryAt(s, 4).set("uuid", "not-a-uuid"); }, Read::refused},
        {"a bad key UUID", [](Object& s) { entriesList(s)[2] = Value("not-a-uuid"); }, Read::refused},
        {"an unknown version", [](Object& s) {
             transactionAt(s, 1).find("request")->get<Object>()->set("version", "9.9");
         }, Read::refused},
        {"a null method", [](Object& s) {
             transactionAt(s, 1).find("request")->get<Object>()->set("method", foundation::Null{});
         }, Read::refused},
        {"a missing status", [](Object& s) {
             transactionAt(s, 2).find("response")->get<Object>()->erase("status");
         }, Read::refused},
        {"an unknown family", [](Object& s) {
             transactionAt(s, 2).find("response")->get<Object>()->set("family", "sound");
         }, Read::refused},
        {"two body cases", [](Object& s) {
             auto& request = *transactionAt(s, 0).find("request")->get<Object>();
             request.set("body", Object{{"none", Object{}}, {"data", Object{}}});
         }, Read::refused},
        {"an odd-length list", [](Object& s) { entriesList(s).pop_back(); }, Read::refused},
        {"no history", [](Object& s) { s.erase("history"); }, Read::refused},
    };
    for (const auto& c : cases) {
        Object stored = storedProject(variedEntries());
        c.change(stored);
        const foundation::Data bytes = foundation::toBinaryPropertyList(stored);
        const Outcome expected = outcome([&] { return foundation::decode<Project>(foundation::parsePropertyList(bytes)); });
        const Outcome read = outcome([&] { return Project::read(bytes); });
        EXPECT_TRUE(read == expected) << c.name << "\n" << read.text() << "\n" << expected.text();
        EXPECT_EQ(expected.project.has_value(), c.read != Read::refused) << c.name;
        if (stored.contains("history")) {
            EXPECT_EQ(readsStraight(stored), c.read == Read::straight) << c.name;
        }
    }
}

// A WebSocket history that does not decode still reads as empty and is kept as stored, beside entries read
// straight from the file.
TEST(ProjectReadingTest, AnUndecodableWebSocketHistoryStillReadsEmpty) {
    Object stored = storedProject(variedEntries());
    stored.set("websocketHistory", Object{{"channels", Array{Value("not-a-uuid"), Value(1)}}});
    const Project project = Project::read(foundation::toBinaryPropertyList(stored));
    EXPECT_EQ(project.history.entries.size(), 6u);
    EXPECT_TRUE(project.websocketHistory().channels.empty());
    EXPECT_TRUE(project.keepsStoredWebsocketHistory());
}

// Entries read together share the memory they were read into, their header texts and inline bodies too: one kept
// alone stays whole after the others and the file's bytes are gone, a copy of it changes on its own, and a header
// or body taken from one outlives them all.
TEST(ProjectReadingTest, AnEntryKeptAloneOutlivesTheOthersReadWithIt) {
    constexpr int count = 6000;  // entries enough for several parts of the list and several blocks
    const auto texts = [](const HeaderList& headers) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& pair : headers) out.emplace_back(pair.name, pair.value);
        return out;
    };
    const auto headersOf = [](int i) {
        HeaderList headers;
        for (int h = 0; h < 1 + i % 5; ++h)
            headers.push_back({"X-Header-" + std::to_string(h), "a value long enough for its own memory " + std::to_string(i)});
        return headers;
    };
    const auto bodyOf = [](int i) {
        const std::string text = R"({"item": )" + std::to_string(i) + "}";
        return foundation::Data(text.begin(), text.end());
    };
    std::vector<foundation::UUID> uuids;
    std::optional<Project> project;
    {
        Project written = Project::makeDefault();
        for (int i = 0; i < count; ++i) {
            Entry e;
            e.number = i;
            e.transaction.target = test::target();
            e.transaction.request = test::getRequest("/item/" + std::to_string(i));
            e.transaction.request.headers = headersOf(i);
            e.transaction.request.body = HTTP::Body::inlineData(bodyOf(i), Family::json);
            uuids.push_back(e.uuid);
            written.history.entries.insert_or_assign(e.uuid, std::move(e));
        }
        const foundation::Data bytes = written.binaryPropertyList();
        project = Project::read(bytes);
    }
    ASSERT_EQ(project->history.entries.size(), static_cast<std::size_t>(count));
    std::vector<std::pair<int, EntryMap::Pointer>> kept;
    for (const int i : {0, count / 2, count - 1}) kept.emplace_back(i, project->history.entries.storage().at(uuids[i]));
    Entry copy = *kept[1].second;
    const auto& firstRequest = kept[0].second->transaction.request;
    ASSERT_TRUE(firstRequest.headers[0].value.isLent()) << "a header's text is read into the entry's block";
    ASSERT_TRUE(firstRequest.body.inlineBody()->bytes.isLent()) << "an inline body is read into the entry's block";
    KeyValuePair takenPair = firstRequest.headers[0];
    HTTP::Body takenBody = firstRequest.body;
    project.reset();
    for (int round = 0; round < 100; ++round) copy.transaction.request.headers.push_back({"X-Added", std::string(40, 'a')});
    copy.transaction.request.uri = "/changed";
    for (const auto& [i, entry] : kept) {
        EXPECT_EQ(entry->number, i);
        EXPECT_EQ(entry->transaction.request.uri, "/item/" + std::to_string(i));
        EXPECT_EQ(texts(entry->transaction.request.headers), texts(headersOf(i)));
    }
    EXPECT_EQ(copy.transaction.request.headers.size(), headersOf(count / 2).size() + 100);
    EXPECT_EQ(kept[1].second->transaction.request.uri, "/item/" + std::to_string(count / 2));
    EXPECT_EQ(copy.transaction.request.body, HTTP::Body::inlineData(bodyOf(count / 2), Family::json));
    kept.clear();
    // Every block is gone now: what was taken holds its own bytes.
    EXPECT_EQ(takenPair.value, headersOf(0)[0].value);
    EXPECT_EQ(takenBody, HTTP::Body::inlineData(bodyOf(0), Family::json));
}

}  // namespace
}  // namespace tarn
