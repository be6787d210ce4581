#pragma once
// Highlights a text the way the text view colours it: the captures of a language's highlights query and,
// inside the ranges that its injections query hands to other languages, the captures of those languages.
// Where captures overlap, the innermost node wins; where two captures cover the same range, the earlier
// pattern of the query wins (so a JSON key keeps string.special.key over string). Injected layers are drawn
// over the layer that injects them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

#include "GrammarDeck/TreeSitterLanguage.h"

namespace grammardeck {

struct TreeDeleter {
    void operator()(TSTree* tree) const { ts_tree_delete(tree); }
};
using Tree = std::unique_ptr<TSTree, TreeDeleter>;

// Bounds on one highlighting: it gives up once the deadline has passed or the cancellation flag is non-zero.
// The flag is the parser runtime's own: another thread sets it through std::atomic_ref, and parsing, query
// matching and the layers of injections all stop soon after.
struct HighlightLimits {
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::size_t* cancellationFlag = nullptr;

    bool isReached() const;
};

// Parses `text` (UTF-8) with `language`, limited to `ranges` when any are given. Never fails on bad input:
// what does not follow the grammar becomes error nodes. Null only when a deadline passes first.
Tree parse(const TSLanguage* language, std::string_view text, const std::vector<TSRange>& ranges = {},
           const HighlightLimits& limits = {});

// One highlighted byte range [start, end) of the text.
struct Highlight {
    std::uint32_t start;
    std::uint32_t end;
    std::string captureName;
    bool operator==(const Highlight&) const = default;
};

// Resolves an injection's language name; none leaves the range to the outer language.
using InjectedLanguageProvider = std::function<std::optional<TreeSitterLanguage>(std::string_view name)>;

// Non-overlapping highlights in text order; adjacent bytes with one capture form one highlight.
std::vector<Highlight> highlight(std::string_view text, const TreeSitterLanguage& language,
                                 const InjectedLanguageProvider& provider);
// The same within limits: nothing when they were reached before the highlighting was complete.
std::optional<std::vector<Highlight>> highlight(std::string_view text, const TreeSitterLanguage& language,
                                                const InjectedLanguageProvider& provider,
                                                const HighlightLimits& limits);

}  // namespace grammardeck
