#pragma once
// A tree-sitter language as the text view takes it: a generated language record with its compiled highlights
// query and, for a language that hands ranges of its text to other languages, its injections query.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <tree_sitter/api.h>

namespace grammardeck {

// A query that does not compile against its grammar.
class QueryError : public std::runtime_error {
public:
    QueryError(std::string_view queryName, std::uint32_t offset, TSQueryError kind);
    std::uint32_t offset() const { return offset_; }
    TSQueryError kind() const { return kind_; }

private:
    std::uint32_t offset_;
    TSQueryError kind_;
};

class TreeSitterLanguage {
public:
    // Throws QueryError when a query does not compile against `language`.
    TreeSitterLanguage(const TSLanguage* language, std::string_view highlightsQuery,
                       std::optional<std::string_view> injectionsQuery = std::nullopt);

    const TSLanguage* language() const { return language_; }
    const TSQuery& highlightsQuery() const { return *highlights_; }
    const TSQuery* injectionsQuery() const { return injections_.get(); }

private:
    struct QueryDeleter {
        void operator()(TSQuery* query) const { ts_query_delete(query); }
    };
    using QueryPointer = std::unique_ptr<TSQuery, QueryDeleter>;
    static QueryPointer compile(const TSLanguage* language, std::string_view name, std::string_view source);

    const TSLanguage* language_;
    QueryPointer highlights_;
    QueryPointer injections_;
};

// The text of a query file; an unreadable file is a fatal error, as a missing one is.
std::string readQueryFile(const std::filesystem::path& file);

}  // namespace grammardeck
