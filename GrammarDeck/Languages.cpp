#include "GrammarDeck/Languages.h"

#include "GrammarDeck/Grammars.h"
#include "GrammarDeck/Queries.h"

namespace grammardeck {

namespace {

template <class Query> TreeSitterLanguage highlightedOnly(const TSLanguage* language) {
    return TreeSitterLanguage(language, readQueryFile(Query::highlightsURL()));
}

template <class Query> TreeSitterLanguage withInjections(const TSLanguage* language) {
    return TreeSitterLanguage(language, readQueryFile(Query::highlightsURL()),
                              readQueryFile(Query::injectionsURL()));
}

}  // namespace

TreeSitterLanguage httpLanguage() { return withInjections<TreeSitterHTTPQueries::Query>(tree_sitter_http()); }
TreeSitterLanguage formLanguage() { return highlightedOnly<TreeSitterFormQueries::Query>(tree_sitter_form()); }
TreeSitterLanguage multipartLanguage() {
    return highlightedOnly<TreeSitterMultipartQueries::Query>(tree_sitter_multipart());
}

TreeSitterLanguage jsonLanguage() { return highlightedOnly<TreeSitterJSONQueries::Query>(tree_sitter_json()); }
TreeSitterLanguage htmlLanguage() { return withInjections<TreeSitterHTMLQueries::Query>(tree_sitter_html()); }
TreeSitterLanguage cssLanguage() { return highlightedOnly<TreeSitterCSSQueries::Query>(tree_sitter_css()); }
TreeSitterLanguage javascriptLanguage() {
    return withInjections<TreeSitterJavaScriptQueries::Query>(tree_sitter_javascript());
}

}  // namespace grammardeck
