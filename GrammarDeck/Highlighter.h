#pragma once
// Highlights a text the way the text view colours it: the captures of a language's highlights query and,
// inside the ranges that its injections query hands to other languages, the captures of those languages.
// Where captures overlap, the innermost node wins; where two captures cover the same range, the earlier
// pattern of the query wins (so a JSON key keeps string.special.key over string). Injected layers are drawn
// over the layer that injects them.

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

// Parses `text` (UTF-8) with `language`, limited to `ranges` when any are given. Never fails on bad input:
// what does not follow the grammar becomes error nodes.
Tree parse(const TSLanguage* language, std::string_view text, const std::vector<TSRange>& ranges = {});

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

}  // namespace grammardeck
