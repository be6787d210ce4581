// Highlighting an HTTP message: the HTTP grammar's captures over the message, and the captures of the body's
// own language over a typed body, through the injections query and the language catalog.

#include "GrammarDeck/Highlighter.h"

#include <atomic>
#include <chrono>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GrammarDeck/LanguageCatalog.h"
#include "GrammarDeck/Languages.h"

namespace {

using grammardeck::Highlight;
using Spans = std::vector<std::pair<std::string, std::string>>;  // highlighted text, capture name

Spans spans(std::string_view text, const std::vector<Highlight>& highlights) {
    Spans result;
    for (const Highlight& h : highlights)
        result.emplace_back(std::string(text.substr(h.start, h.end - h.start)), h.captureName);
    return result;
}

class HighlighterTest : public ::testing::Test {
protected:
    Spans highlighted(std::string_view text) {
        return spans(text, grammardeck::highlight(text, http_, [this](std::string_view name) {
                         return catalog_.language(name);
                     }));
    }

    tarn::LanguageCatalog catalog_;
    grammardeck::TreeSitterLanguage http_ = grammardeck::httpLanguage();
};

TEST_F(HighlighterTest, RequestPartsTakeTheirHighlightNames) {
    std::string_view text = "GET /a/b?x=1&y#top HTTP/1.1\r\nHost: h\r\n";
    auto highlights = grammardeck::highlight(text, http_, [](std::string_view) { return std::nullopt; });
    ASSERT_FALSE(highlights.empty());
    EXPECT_EQ(highlights.front(), (Highlight{0, 3, "httpMethod"}));
    EXPECT_EQ(spans(text, highlights), (Spans{
                                           {"GET", "httpMethod"},
                                           {"/", "punctuation"},
                                           {"a", "httpPathComponent"},
                                           {"/", "punctuation"},
                                           {"b", "httpPathComponent"},
                                           {"?", "punctuation"},
                                           {"x", "httpQueryName"},
                                           {"=", "punctuation"},
                                           {"1", "httpQueryValue"},
                                           {"&", "punctuation"},
                                           {"y", "httpQueryName"},
                                           {"#top", "httpHash"},
                                           {"HTTP/1.1", "httpVersion"},
                                           {"Host", "httpHeaderName"},
                                           {":", "punctuation"},
                                           {"h\r", "httpHeaderValue"},
                                       }));
}

// The JSON grammar captures a key both as string.special.key and as string: the earlier pattern wins.
TEST_F(HighlighterTest, AJSONBodyIsHighlightedWithTheJSONGrammar) {
    EXPECT_EQ(highlighted("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"key\": [1, true, \"s\"]}"),
              (Spans{
                  {"HTTP/1.1", "httpVersion"},
                  {"200", "httpStatus"},
                  {"OK\r", "string"},
                  {"Content-Type", "httpHeaderName"},
                  {":", "punctuation"},
                  {"application/json\r", "httpHeaderValue"},
                  {"\"key\"", "string.special.key"},
                  {"1", "number"},
                  {"true", "constant.builtin"},
                  {"\"s\"", "string"},
              }));
}

TEST_F(HighlighterTest, FormAndMultipartBodiesAreHighlightedWithOurGrammars) {
    EXPECT_EQ(highlighted("POST / HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\na=1&b"),
              (Spans{
                  {"POST", "httpMethod"},
                  {"/", "punctuation"},
                  {"HTTP/1.1", "httpVersion"},
                  {"Content-Type", "httpHeaderName"},
                  {":", "punctuation"},
                  {"application/x-www-form-urlencoded\r", "httpHeaderValue"},
                  {"a", "httpQueryName"},
                  {"=", "punctuation"},
                  {"1", "httpQueryValue"},
                  {"&", "punctuation"},
                  {"b", "httpQueryName"},
              }));
    Spans multipart = highlighted(
        "POST / HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\n\r\n--b\r\nA: v\r\n\r\nx\r\n--b--\r\n");
    EXPECT_EQ(Spans(multipart.begin() + 6, multipart.end()), (Spans{
                                                                 {"--b\r", "comment"},
                                                                 {"A", "httpHeaderName"},
                                                                 {":", "punctuation"},
                                                                 {"v\r", "httpHeaderValue"},
                                                                 {"--b--\r", "comment"},
                                                             }));
}

// HTML hands a script element on to JavaScript: injections nest.
TEST_F(HighlighterTest, InjectionsNest) {
    Spans html = highlighted("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<b>x</b><script>var a;</script>");
    EXPECT_EQ(Spans(html.begin() + 6, html.end()), (Spans{
                                                       {"<", "punctuation.bracket"},
                                                       {"b", "tag"},
                                                       {">", "punctuation.bracket"},
                                                       {"</", "punctuation.bracket"},
                                                       {"b", "tag"},
                                                       {"><", "punctuation.bracket"},
                                                       {"script", "tag"},
                                                       {">", "punctuation.bracket"},
                                                       {"var", "keyword"},
                                                       {"a", "variable"},
                                                       {";", "punctuation.delimiter"},
                                                       {"</", "punctuation.bracket"},
                                                       {"script", "tag"},
                                                       {">", "punctuation.bracket"},
                                                   }));
}

TEST_F(HighlighterTest, ABodyWithoutALanguageKeepsOnlyTheMessageHighlights) {
    std::string_view text = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"key\": 1}";
    Spans withoutJSON = spans(text, grammardeck::highlight(text, http_, [](std::string_view) { return std::nullopt; }));
    EXPECT_EQ(withoutJSON.size(), 6u);
    EXPECT_EQ(withoutJSON.back(), (std::pair<std::string, std::string>{"application/json\r", "httpHeaderValue"}));
}

// A highlighting gives up as a whole once its limits are reached: never half a highlight.
TEST_F(HighlighterTest, LimitsStopTheHighlightingWithoutAPartialResult) {
    std::string text = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n[";
    for (int i = 0; i < 20000; ++i) text += "{\"k\": 1},";
    text += "0]";
    auto provider = [this](std::string_view name) { return catalog_.language(name); };
    const auto now = std::chrono::steady_clock::now();

    std::size_t cancelled = 1;
    EXPECT_EQ(grammardeck::highlight(text, http_, provider, {.deadline = std::nullopt, .cancellationFlag = &cancelled}),
              std::nullopt);
    EXPECT_EQ(grammardeck::highlight(text, http_, provider, {.deadline = now, .cancellationFlag = nullptr}), std::nullopt);

    // Set while the message is highlighted, before the body's own parse.
    cancelled = 0;
    auto cancelOnInjection = [&](std::string_view name) {
        std::atomic_ref<std::size_t>(cancelled).store(1);
        return catalog_.language(name);
    };
    EXPECT_EQ(grammardeck::highlight(text, http_, cancelOnInjection, {.deadline = std::nullopt, .cancellationFlag = &cancelled}),
              std::nullopt);

    cancelled = 0;
    auto within = grammardeck::highlight(text, http_, provider,
                                         {.deadline = now + std::chrono::hours(1), .cancellationFlag = &cancelled});
    ASSERT_TRUE(within.has_value());
    EXPECT_EQ(*within, grammardeck::highlight(text, http_, provider));
    EXPECT_EQ(within->back(), (Highlight{static_cast<std::uint32_t>(text.size() - 2),
                                         static_cast<std::uint32_t>(text.size() - 1), "number"}));
}

}  // namespace
