#pragma once
// The query files of each grammar, carried as resources of one bundle per queries module. A query's file is
// "queries/<query name>.scm" in its module's bundle; the named URLs must exist (a fatal error otherwise).

#include <filesystem>
#include <optional>
#include <string_view>

namespace grammardeck {

namespace detail {
// One queries module: the bundle "GrammarDeck_<Module>" and the lookups every module offers.
template <const char* BundleName> struct QueryModule {
    static std::optional<std::filesystem::path> url(std::string_view forQuery);
    static std::filesystem::path requiredURL(std::string_view forQuery);
};

inline constexpr char httpBundle[] = "GrammarDeck_TreeSitterHTTPQueries";
inline constexpr char formBundle[] = "GrammarDeck_TreeSitterFormQueries";
inline constexpr char multipartBundle[] = "GrammarDeck_TreeSitterMultipartQueries";
inline constexpr char jsonBundle[] = "GrammarDeck_TreeSitterJSONQueries";
inline constexpr char htmlBundle[] = "GrammarDeck_TreeSitterHTMLQueries";
inline constexpr char cssBundle[] = "GrammarDeck_TreeSitterCSSQueries";
inline constexpr char javascriptBundle[] = "GrammarDeck_TreeSitterJavaScriptQueries";
}  // namespace detail

namespace TreeSitterHTTPQueries {
struct Query : detail::QueryModule<detail::httpBundle> {
    static std::filesystem::path highlightsURL() { return requiredURL("highlights"); }
    static std::filesystem::path injectionsURL() { return requiredURL("injections"); }
};
}  // namespace TreeSitterHTTPQueries

namespace TreeSitterFormQueries {
struct Query : detail::QueryModule<detail::formBundle> {
    static std::filesystem::path highlightsURL() { return requiredURL("highlights"); }
};
}  // namespace TreeSitterFormQueries

namespace TreeSitterMultipartQueries {
struct Query : detail::QueryModule<detail::multipartBundle> {
    static std::filesystem::path highlightsURL() { return requiredURL("highlights"); }
};
}  // namespace TreeSitterMultipartQueries

// The queries that the published grammars ship, bundled the same way by this package.
namespace TreeSitterJSONQueries {
struct Query : detail::QueryModule<detail::jsonBundle> {
    static std::filesystem::path highlightsURL() { return requiredURL("highlights"); }
};
}  // namespace TreeSitterJSONQueries

namespace TreeSitterHTMLQueries {
struct Query : detail::QueryModule<detail::htmlBundle> {
    static std::filesystem::path highlightsURL() { return requiredURL("highlights"); }
    static std::filesystem::path injectionsURL() { return requiredURL("injections"); }
};
}  // namespace TreeSitterHTMLQueries

namespace TreeSitterCSSQueries {
struct Query : detail::QueryModule<detail::cssBundle> {
    static std::filesystem::path highlightsURL() { return requiredURL("highlights"); }
};
}  // namespace TreeSitterCSSQueries

namespace TreeSitterJavaScriptQueries {
struct Query : detail::QueryModule<detail::javascriptBundle> {
    static std::filesystem::path highlightsURL() { return requiredURL("highlights"); }
    static std::filesystem::path injectionsURL() { return requiredURL("injections"); }
};
}  // namespace TreeSitterJavaScriptQueries

}  // namespace grammardeck
