#include "App/Requests/Editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "Support.h"

namespace tarn {
namespace {

using foundation::Array;
using foundation::Data;
using foundation::DecodingError;
using foundation::Object;
using foundation::Value;
using test::bytes;
using test::text;

Value editorValue() {
    return Object{{"id", 3},
                  {"title", "Editor 3"},
                  {"messages", Array{Object{{"data", bytes("GET / HTTP/1.1\n")}}}},
                  {"messageIndex", 0},
                  {"timestamp", 1700000000}};
}

TEST(EditorMessageTest, DefaultRequestIsLineFeedSeparatedWithoutBlankLine) {
    struct Case {
        const char* name;
        const char* host;
        const char* path;
        bool connectionClose;
        const char* expected;
    };
    const Case cases[] = {
        {"blank editor", "example.org", "/", true, "GET / HTTP/1.1\nHost: example.org\nConnection: close\n"},
        {"pasted URL without close", "example.org", "/path?query=foobar&value=42#hash", false,
         "GET /path?query=foobar&value=42#hash HTTP/1.1\nHost: example.org\n"},
        {"empty path passed on", "h", "", false, "GET  HTTP/1.1\nHost: h\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = Editor::Message::defaultRequest(c.host, c.path, c.connectionClose);
        EXPECT_EQ(text(message.data), c.expected);
        EXPECT_FALSE(message.responseData);
        EXPECT_FALSE(message.duration);
    }
    EXPECT_EQ(Editor::Message::defaultRequest("example.org", "/", true).data.size(), 51u);
}

TEST(EditorMessageTest, SummaryJoinsSizeAndDuration) {
    struct Case {
        const char* name;
        std::optional<Data> response;
        std::optional<double> duration;
        const char* expected;
    };
    const Case cases[] = {
        {"both", Data(1234, 'x'), 0.0456, "1,234 bytes \u2022 45 ms"},
        {"empty response only", Data{}, std::nullopt, "0 bytes"},
        {"duration only", std::nullopt, 1.9999, "1999 ms"},
        {"neither", std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((Editor::Message{{}, c.response, c.duration}.summaryText()), c.expected);
    }
}

TEST(EditorSortingTest, DecodesExactlyOneCaseName) {
    const auto key = [](Value v) { return foundation::decode<Editor::Sorting>(Object{{"key", v}, {"order", Object{{"ascending", Object{}}}}}).key; };
    EXPECT_EQ(key(Object{{"title", Object{}}}), Editor::Sorting::Key::title);
    EXPECT_EQ(key(Object{{"date", Object{}}, {"note", 1}}), Editor::Sorting::Key::date);
    for (const Value& bad : {Value(Object{}), Value(Object{{"date", Object{}}, {"title", Object{}}})}) {
        try {
            key(bad);
            ADD_FAILURE() << "decoded " << foundation::describe(bad);
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.description(), foundation::invalidNumberOfKeysDescription);
            EXPECT_EQ(error.kind(), foundation::DecodingErrorKind::typeMismatch);
        }
    }
    EXPECT_EQ(foundation::encode(Editor::Sorting{}),
              Value(Object{{"key", Object{{"title", Object{}}}}, {"order", Object{{"ascending", Object{}}}}}));
}

TEST(EditorTest, RequiredKeysHaveNoDefaults) {
    for (const char* key : {"id", "title", "messages", "messageIndex", "timestamp"}) {
        SCOPED_TRACE(key);
        Value stored = editorValue();
        stored.get<Object>()->erase(key);
        EXPECT_THROW(foundation::decode<Editor>(stored), DecodingError);
    }
    EXPECT_THROW(foundation::decode<Editor::Message>(Object{{"responseData", Data{}}}), DecodingError);
    const auto editor = foundation::decode<Editor>(editorValue());
    EXPECT_FALSE(editor.target);
    EXPECT_FALSE(editor.draft);
    EXPECT_FALSE(editor.messages[0].responseData);
    EXPECT_FALSE(editor.messages[0].duration);
}

// Screens read messages[messageIndex]: a damaged stored editor must never send them out of range.
TEST(EditorTest, LoadRepairsTheIndexInvariant) {
    struct Case {
        const char* name;
        Array messages;
        std::int64_t index;
        std::size_t expectedCount;
        std::int64_t expectedIndex;
    };
    const Object one{{"data", bytes("a")}};
    const Object two{{"data", bytes("b")}};
    const Case cases[] = {
        {"no messages", {}, 0, 1, 0},
        {"index past the end", {one, two}, 5, 2, 1},
        {"negative index", {one, two}, -3, 2, 0},
        {"valid", {one, two}, 1, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value stored = editorValue();
        stored.get<Object>()->set("messages", c.messages);
        stored.get<Object>()->set("messageIndex", c.index);
        const auto editor = foundation::decode<Editor>(stored);
        EXPECT_EQ(editor.messages.size(), c.expectedCount);
        EXPECT_EQ(editor.messageIndex, c.expectedIndex);
        EXPECT_NO_THROW(editor.shownMessage());
    }
}

TEST(EditorTest, NewEditorsTakeTheNextIDAndItsTitle) {
    const auto now = currentTimestamp();
    const auto first = Editor::make({}, HTTP::Target{"example.org", 443, true}, Editor::Message{bytes("x")});
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(first.title, "Editor 1");
    EXPECT_EQ(first.messageIndex, 0);
    EXPECT_EQ(first.messages.size(), 1u);
    EXPECT_FALSE(first.draft);
    EXPECT_GE(first.timestamp, now);

    Editor five = first;
    five.id = 5;
    EXPECT_EQ(Editor::nextID({first, five}), 6);
    // An editor that no longer decodes still holds its id: a new editor must not take it.
    Value unreadable = editorValue();
    unreadable.get<Object>()->set("id", 9);
    unreadable.get<Object>()->erase("messages");
    const auto stored = foundation::decode<std::vector<StoredRecord<Editor>>>(Array{unreadable});
    EXPECT_EQ(Editor::nextID({first, stored[0]}), 10);
}

TEST(EditorTest, UnreadableEditorIsKeptAndWrittenBackUnchanged) {
    Value unreadable = editorValue();
    unreadable.get<Object>()->set("messages", "not a list");
    unreadable.get<Object>()->set("future", Object{{"x", 1}});
    const Value list = Array{editorValue(), unreadable, editorValue()};
    const auto editors = foundation::decode<std::vector<StoredRecord<Editor>>>(list);
    ASSERT_EQ(editors.size(), 3u);
    EXPECT_TRUE(editors[0].record());
    EXPECT_FALSE(editors[1].record());
    EXPECT_TRUE(editors[2].record());
    EXPECT_EQ(foundation::encode(editors), list);
}

}  // namespace
}  // namespace tarn
