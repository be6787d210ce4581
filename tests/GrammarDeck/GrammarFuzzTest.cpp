// Random texts, built from the grammars' own pieces and arbitrary bytes (NUL, lone CR, invalid UTF-8), go
// through every grammar and through highlighting with injections: error recovery must always end with a tree
// that covers the text. A fixed seed keeps failures reproducible; GrammarDeck/fuzz holds the libFuzzer target.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GrammarDeck/Grammars.h"
#include "GrammarDeck/Highlighter.h"
#include "GrammarDeck/LanguageCatalog.h"
#include "GrammarDeck/Languages.h"

namespace {

const std::vector<std::string> kPieces = {
    "GET", "POST", "MSEARCH", " ", "  ", "/", "?", "&", "=", "#", "#a_1", "HTTP/1.1", "HTTP/2", "200", "OK",
    ":", ": ", "\r\n", "\n", "\r", "\t", "Content-Type", "content-type", "Host", "application/json",
    "multipart/form-data; boundary=b", "text/html", "image/svg+xml", "application/x-www-form-urlencoded",
    "--", "--b", "--b--", "{\"a\": [1, true]}", "<p a=\"b\">", "<script>", "</script>", "var x = `${y}`;",
    "a=1", std::string(1, '\0'), "\xff\xfe", "\xc3\xa9", "\xe2\x82",
};

std::string randomText(std::mt19937& random) {
    std::uniform_int_distribution<int> count(0, 40), piece(0, static_cast<int>(kPieces.size()) - 1),
        byte(0, 255), choice(0, 9);
    std::string text;
    for (int i = count(random); i > 0; --i) {
        if (choice(random) == 0)
            text += static_cast<char>(byte(random));
        else
            text += kPieces[static_cast<std::size_t>(piece(random))];
    }
    return text;
}

TEST(GrammarFuzzTest, EveryGrammarRecoversFromRandomText) {
    const TSLanguage* languages[] = {tree_sitter_http(), tree_sitter_form(), tree_sitter_multipart(),
                                     tree_sitter_json(), tree_sitter_html(), tree_sitter_css(),
                                     tree_sitter_javascript()};
    std::mt19937 random(20261214);
    for (int round = 0; round < 1500; ++round) {
        std::string text = randomText(random);
        for (const TSLanguage* language : languages) {
            grammardeck::Tree tree = grammardeck::parse(language, text);
            ASSERT_NE(tree, nullptr);
            TSNode root = ts_tree_root_node(tree.get());
            ASSERT_LE(ts_node_end_byte(root), text.size());
        }
    }
}

TEST(GrammarFuzzTest, HighlightingRandomMessagesStaysInsideTheText) {
    tarn::LanguageCatalog catalog;
    auto provider = [&](std::string_view name) { return catalog.language(name); };
    grammardeck::TreeSitterLanguage http = grammardeck::httpLanguage();
    std::mt19937 random(7);
    const char* heads[] = {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n",
                           "POST / HTTP/1.1\r\nContent-Type: multipart/form-data\r\n\r\n",
                           "POST / HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n",
                           "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n", ""};
    for (int round = 0; round < 200; ++round) {
        std::string text = heads[round % std::size(heads)] + randomText(random);
        std::uint32_t previousEnd = 0;
        for (const grammardeck::Highlight& h : grammardeck::highlight(text, http, provider)) {
            ASSERT_LE(previousEnd, h.start);
            ASSERT_LT(h.start, h.end);
            ASSERT_LE(h.end, text.size());
            previousEnd = h.end;
        }
    }
}

}  // namespace
