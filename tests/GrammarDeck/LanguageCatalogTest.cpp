#include "GrammarDeck/LanguageCatalog.h"

#include <gtest/gtest.h>

#include "GrammarDeck/Grammars.h"
#include "GrammarDeck/Languages.h"

namespace {

// Building a language compiles its queries: a query that does not fit its grammar throws here.
TEST(LanguageCatalogTest, ResolvesTheInjectionNamesExactly) {
    struct Case {
        std::string_view name;
        const TSLanguage* expected;
        bool hasInjections;
    };
    const Case cases[] = {
        {"form", tree_sitter_form(), false},
        {"multipart", tree_sitter_multipart(), false},
        {"html", tree_sitter_html(), true},
        {"xml", tree_sitter_html(), true},
        {"css", tree_sitter_css(), false},
        {"javascript", tree_sitter_javascript(), true},
        {"json", tree_sitter_json(), false},
        {"JSON", nullptr, false},
        {"Html", nullptr, false},
        {"http", nullptr, false},
        {"", nullptr, false},
    };
    tarn::LanguageCatalog catalog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto language = catalog.language(c.name);
        ASSERT_EQ(language.has_value(), c.expected != nullptr);
        if (!language) continue;
        EXPECT_EQ(language->language(), c.expected);
        EXPECT_EQ(language->injectionsQuery() != nullptr, c.hasInjections);
    }
}

TEST(LanguageCatalogTest, TheHTTPLanguageCarriesBothQueries) {
    grammardeck::TreeSitterLanguage http = grammardeck::httpLanguage();
    EXPECT_EQ(http.language(), tree_sitter_http());
    EXPECT_GT(ts_query_pattern_count(&http.highlightsQuery()), 0u);
    ASSERT_NE(http.injectionsQuery(), nullptr);
    EXPECT_EQ(ts_query_pattern_count(http.injectionsQuery()), 7u);
}

TEST(LanguageCatalogTest, AQueryThatDoesNotFitItsGrammarIsRejected) {
    try {
        grammardeck::TreeSitterLanguage(tree_sitter_form(), "(header) @keyword");
        FAIL() << "expected a query error";
    } catch (const grammardeck::QueryError& error) {
        EXPECT_EQ(error.kind(), TSQueryErrorNodeType);
        EXPECT_EQ(error.offset(), 1u);
    }
}

}  // namespace
