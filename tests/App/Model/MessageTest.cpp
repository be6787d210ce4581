#include "App/Model/Message.h"

#include <gtest/gtest.h>

#include <future>

#include "Fixtures.h"
#include "Platform/Documents/CacheFolderDocument.h"

namespace tarn {
namespace {

using foundation::Data;

Data bytes(std::string_view text) { return Data(text.begin(), text.end()); }

HTTP::Response response(HTTP::Body body, std::optional<Family> family = {}) {
    return {200, HTTP::Version::http11, {{"A", "b"}}, std::move(body), family};
}

TEST(MessageTest, RenderKindOfRawBytes) {
    struct Case {
        std::string_view name;
        std::string body;
        std::optional<RenderKind> kind;
    };
    const Case cases[] = {
        {"JSON object", R"({"a": 1})", RenderKind::json},
        {"JSON array", " [1, 2]", RenderKind::json},
        {"empty XML element", "<a/>", RenderKind::xml},
        {"words", "plain words", std::nullopt},
        {"bare number", "42", std::nullopt},
        {"nothing", "", std::nullopt},
        {"JSON nested beyond the bound", std::string(100000, '[') + std::string(100000, ']'), std::nullopt},
        // Entities are neither loaded nor expanded past libxml2's amplification limits.
        {"external entity", R"(<!DOCTYPE a [<!ENTITY x SYSTEM "file:///nonexistent">]><a>&x;</a>)", RenderKind::xml},
        {"entity expansion bomb is refused",
         R"(<!DOCTYPE a [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">)"
         R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">)"
         R"(<!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;"><!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">)"
         R"(<!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;"><!ENTITY h "&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;">]><a>&h;</a>)",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Message{bytes(c.body)}.renderKind(), c.kind);
    }
}

TEST(MessageTest, RenderKindOfMessagesComesFromTheBodyFamily) {
    EXPECT_EQ(Message{response(HTTP::Body::inlineData({'x'}, Family::media))}.renderKind(), RenderKind::image);
    EXPECT_EQ(Message{response(HTTP::Body::inlineData({'x'}, Family::css))}.renderKind(), std::nullopt);
    EXPECT_EQ(Message{response(HTTP::Body::none(), Family::json)}.renderKind(), std::nullopt);
    EXPECT_EQ(Message{response(HTTP::Body::file({}, Family::html, 3))}.renderKind(), RenderKind::web);
    const HTTP::Request request{"/", "POST", HTTP::Version::http11, {}, HTTP::Body::inlineData(bytes("not json"), Family::json), {}};
    EXPECT_EQ(Message{request}.renderKind(), RenderKind::json);
}

// A view that records what reaches it, from whichever queue.
struct RecordingView {
    std::promise<std::optional<Data>> received;
    int calls = 0;
    void showHTMLAsync(std::optional<Data> bytes) {
        ++calls;
        received.set_value(std::move(bytes));
    }
    void showRawResponseTextAsync(Data bytes, bool isEditable) {
        ++calls;
        EXPECT_FALSE(isEditable);
        received.set_value(std::move(bytes));
    }
};

class MessageLoadingTest : public ::testing::Test {
protected:
    MessageLoadingTest() { std::filesystem::create_directories(folder.path() / "cache"); }

    std::optional<Data> shownHTML(const Message& message) {
        auto view = std::make_shared<RecordingView>();
        auto future = view->received.get_future();
        message.showHTML(document, view);
        EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(view->calls, 1);
        return future.get();
    }

    test::ScratchFolder folder;
    documents::CacheFolderDocument document{folder.path()};
};

TEST_F(MessageLoadingTest, LoadersHandOverTheBodyOnce) {
    const foundation::UUID stored, missing;
    test::writeFile(folder.path() / "cache" / stored.uuidString(), bytes("<p>cached</p>"));
    EXPECT_EQ(shownHTML(Message{response(HTTP::Body::file(stored, Family::html, 13))}), bytes("<p>cached</p>"));
    EXPECT_EQ(shownHTML(Message{response(HTTP::Body::file(missing, Family::html, 13))}), std::nullopt);
    EXPECT_EQ(shownHTML(Message{response(HTTP::Body::inlineData(bytes("<b>"), Family::html))}), bytes("<b>"));
    EXPECT_EQ(shownHTML(Message{response(HTTP::Body::none())}), std::nullopt);
    EXPECT_EQ(shownHTML(Message{bytes("raw")}), bytes("raw"));
}

TEST_F(MessageLoadingTest, RawTextReadsTheBodyFileFirst) {
    const foundation::UUID stored;
    test::writeFile(folder.path() / "cache" / stored.uuidString(), bytes("file body"));
    const auto shown = [this](const HTTP::Response& r) {
        auto view = std::make_shared<RecordingView>();
        auto future = view->received.get_future();
        showRaw(r, document, view, false);
        EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        const auto bytes = future.get();
        return std::string(bytes->begin(), bytes->end());
    };
    EXPECT_EQ(shown(response(HTTP::Body::file(stored, Family::text, 9))), "HTTP/1.1 200 OK\r\nA: b\r\n\r\nfile body");
    EXPECT_EQ(shown(response(HTTP::Body::file({}, Family::text, 9))), "HTTP/1.1 200 OK\r\nA: b");
    EXPECT_EQ(shown(response(HTTP::Body::none())), "HTTP/1.1 200 OK\r\nA: b\r\n\r\n");
}

TEST(MessageTest, CacheNamesCannotLeaveTheCacheFolder) {
    test::ScratchFolder folder;
    std::filesystem::create_directories(folder.path() / "cache");
    test::writeFile(folder.path() / "secret", bytes("secret"));
    documents::CacheFolderDocument document(folder.path());
    for (const std::string name : {"../secret", "..", "", "cache"}) {
        bool called = false;
        document.readCacheFile(name, [&](std::optional<Data> bytes) {
            called = true;
            EXPECT_FALSE(bytes) << name;
        });
        EXPECT_TRUE(called);
    }
}

TEST(MessageTest, DisplayTexts) {
    const HTTP::Request none{"/", "GET", HTTP::Version::http11, {}, HTTP::Body::none(), {}};
    EXPECT_EQ(displayText(none), "GET / HTTP/1.1\r\n\r\n\r\n");
    EXPECT_EQ(displayText(response(HTTP::Body::file({}, Family::other, 4))), "HTTP/1.1 200 OK\r\nA: b\r\n\r\n<binary data>");
    const HTTP::Response binary = response(HTTP::Body::inlineData({'o', 'k', 0xFF}, Family::other));
    EXPECT_EQ(displayText(binary), "HTTP/1.1 200 OK\r\nA: b\r\n\r\nok\uFFFD");
    EXPECT_EQ(binary.body.inlineBody()->bytes, (Data{'o', 'k', 0xFF}));
}

}  // namespace
}  // namespace tarn
