#include "GrammarDeck/TreeSitterLanguage.h"

#include <fstream>
#include <sstream>

#include "GrammarDeck/Bundle.h"

namespace grammardeck {

namespace {

std::string_view describe(TSQueryError kind) {
    switch (kind) {
        case TSQueryErrorNone: return "no error";
        case TSQueryErrorSyntax: return "syntax error";
        case TSQueryErrorNodeType: return "unknown node type";
        case TSQueryErrorField: return "unknown field";
        case TSQueryErrorCapture: return "unknown capture";
        case TSQueryErrorStructure: return "impossible pattern";
        case TSQueryErrorLanguage: return "incompatible language";
    }
    return "unknown error";
}

}  // namespace

QueryError::QueryError(std::string_view queryName, std::uint32_t offset, TSQueryError kind)
    : std::runtime_error("The " + std::string(queryName) + " query has a " + std::string(describe(kind)) +
                         " at offset " + std::to_string(offset) + "."),
      offset_(offset),
      kind_(kind) {}

TreeSitterLanguage::TreeSitterLanguage(const TSLanguage* language, std::string_view highlightsQuery,
                                       std::optional<std::string_view> injectionsQuery)
    : language_(language), highlights_(compile(language, "highlights", highlightsQuery)) {
    if (injectionsQuery) injections_ = compile(language, "injections", *injectionsQuery);
}

TreeSitterLanguage::QueryPointer TreeSitterLanguage::compile(const TSLanguage* language, std::string_view name,
                                                             std::string_view source) {
    std::uint32_t offset = 0;
    TSQueryError kind = TSQueryErrorNone;
    QueryPointer query(
        ts_query_new(language, source.data(), static_cast<std::uint32_t>(source.size()), &offset, &kind));
    if (!query) throw QueryError(name, offset, kind);
    return query;
}

std::string readQueryFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    if (!stream) fatalError("unable to read query file " + file.string());
    return std::move(text).str();
}

}  // namespace grammardeck
