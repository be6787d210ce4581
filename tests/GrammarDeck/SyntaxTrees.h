#pragma once
// Parses a text and renders what the tests compare: the tree as an S-expression of its named nodes, whether
// error recovery had to step in, and the text of the first node of a type.

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "GrammarDeck/Highlighter.h"

namespace grammardeck::testing {

struct ParsedText {
    std::string sexp;
    bool hasError;
};

inline ParsedText parsed(const TSLanguage* language, std::string_view text) {
    Tree tree = parse(language, text);
    TSNode root = ts_tree_root_node(tree.get());
    std::unique_ptr<char, decltype(&std::free)> sexp(ts_node_string(root), &std::free);
    return {sexp.get(), ts_node_has_error(root)};
}

inline std::optional<TSNode> firstNode(TSNode node, std::string_view type) {
    if (ts_node_type(node) == type) return node;
    for (std::uint32_t i = 0, n = ts_node_child_count(node); i < n; ++i)
        if (auto found = firstNode(ts_node_child(node, i), type)) return found;
    return std::nullopt;
}

// The text of the first node of `type`, or none.
inline std::optional<std::string> firstNodeText(const TSLanguage* language, std::string_view text,
                                                std::string_view type) {
    Tree tree = parse(language, text);
    auto node = firstNode(ts_tree_root_node(tree.get()), type);
    if (!node) return std::nullopt;
    return std::string(text.substr(ts_node_start_byte(*node), ts_node_end_byte(*node) - ts_node_start_byte(*node)));
}

}  // namespace grammardeck::testing
