// The generated language records carry the facts the text view and the queries rely on: the ABI the runtime
// loads, the node names the queries use, and no fields, external scanner, keyword token or extras.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tree_sitter/parser.h>

#include "GrammarDeck/Grammars.h"

namespace {

using Names = std::set<std::string>;

struct NodeNames {
    Names visibleNamed, visibleAnonymous, hidden;
};

NodeNames nodeNames(const TSLanguage* language) {
    NodeNames names;
    for (TSSymbol symbol = 1; symbol < ts_language_symbol_count(language); ++symbol) {
        std::string name = ts_language_symbol_name(language, symbol);
        switch (ts_language_symbol_type(language, symbol)) {
            case TSSymbolTypeRegular: names.visibleNamed.insert(name); break;
            case TSSymbolTypeAnonymous: names.visibleAnonymous.insert(name); break;
            case TSSymbolTypeAuxiliary: names.hidden.insert(name); break;
        }
    }
    return names;
}

struct RecordCase {
    const char* name;
    const TSLanguage* language;
    std::uint32_t symbolCount, tokenCount, longestProduction;
    NodeNames names;
};

Names httpAnonymous() {
    Names names{"?", "&", "/", "=", ":"};
    for (const char* method :
         {"GET", "PUT", "ACL", "HEAD", "POST", "COPY", "LOCK", "MOVE", "BIND", "LINK", "PATCH", "TRACE", "MKCOL",
          "MERGE", "PURGE", "NOTIFY", "SEARCH", "UNLOCK", "REBIND", "UNBIND", "REPORT", "DELETE", "UNLINK",
          "CONNECT", "MSEARCH", "OPTIONS", "PROPFIND", "CHECKOUT", "PROPPATCH", "SUBSCRIBE", "MKCALENDAR",
          "MKACTIVITY", "UNSUBSCRIBE", "SOURCE"})
        names.insert(method);
    return names;
}

TEST(GrammarRecordTest, OwnGrammarsCarryTheirFacts) {
    const std::vector<RecordCase> cases = {
        {"http", tree_sitter_http(), 97, 65, 6,
         {{"source_file", "request_line", "method", "path_component", "query_item", "query_name", "query_value",
           "hash", "version", "status_line", "status", "reason", "header", "header_name", "header_value", "body",
           "form_body", "multipart_body", "html_body", "css_body", "javascript_body", "json_body", "xml_body"},
          httpAnonymous(),
          {"_start_line", "_target", "_path", "_data", "_whitespace", "_space", "_newline", "source_file_repeat1",
           "_target_repeat1", "body_repeat1", "reason_token1", "_javascript_header_value_token1",
           "_javascript_header_value_token2", "_javascript_header_value_token3", "_xml_header_value_token1",
           "_xml_header_value_token2", "_xml_header_value_token3", "_xml_header_value_token4"}}},
        {"form", tree_sitter_form(), 8, 5, 3,
         {{"source_file", "key_value", "key", "value"}, {"&", "="}, {"source_file_repeat1"}}},
        {"multipart", tree_sitter_multipart(), 15, 8, 5,
         {{"source_file", "delimiter_line", "delimiter", "header", "header_name", "header_value", "body"},
          {":"},
          {"_whitespace", "_newline", "_data", "source_file_repeat1", "source_file_repeat2", "body_repeat1"}}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TSLanguage& record = *c.language;
        EXPECT_EQ(record.version, 13u);
        EXPECT_EQ(record.symbol_count, c.symbolCount);
        EXPECT_EQ(record.token_count, c.tokenCount);
        EXPECT_EQ(record.production_id_count, 1u);
        EXPECT_EQ(record.max_alias_sequence_length, c.longestProduction);
        EXPECT_EQ(record.alias_count, 0u);
        EXPECT_EQ(record.field_count, 0u);
        EXPECT_EQ(record.external_token_count, 0u);
        EXPECT_EQ(record.external_scanner.scan, nullptr);
        EXPECT_EQ(record.keyword_capture_token, 0);
        EXPECT_EQ(record.keyword_lex_fn, nullptr);
        NodeNames names = nodeNames(c.language);
        EXPECT_EQ(names.visibleNamed, c.names.visibleNamed);
        EXPECT_EQ(names.visibleAnonymous, c.names.visibleAnonymous);
        EXPECT_EQ(names.hidden, c.names.hidden);
    }
}

// The runtime loads language ABI 13 and 14; the published grammars are pinned to versions generated at 14.
TEST(GrammarRecordTest, PublishedGrammarsAreLoadableByTheRuntime) {
    for (const TSLanguage* language :
         {tree_sitter_json(), tree_sitter_html(), tree_sitter_css(), tree_sitter_javascript()}) {
        EXPECT_GE(ts_language_version(language), static_cast<std::uint32_t>(TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION));
        EXPECT_LE(ts_language_version(language), static_cast<std::uint32_t>(TREE_SITTER_LANGUAGE_VERSION));
    }
}

}  // namespace
