#include <gtest/gtest.h>

#include "GrammarDeck/Grammars.h"
#include "SyntaxTrees.h"

namespace {

using grammardeck::testing::firstNodeText;
using grammardeck::testing::parsed;

TEST(TreeSitterFormTest, BodiesWithAndWithoutValues) {
    struct Case {
        const char* text;
        const char* sexp;
    };
    const Case cases[] = {
        {"", "(source_file)"},
        {"a=1&b=2", "(source_file (key_value (key) (value)) (key_value (key) (value)))"},
        {"a=", "(source_file (key_value (key) (value)))"},
        {"a", "(source_file (key_value (key)))"},
        {"a&b=%20#x\n", "(source_file (key_value (key)) (key_value (key) (value)))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto result = parsed(tree_sitter_form(), c.text);
        EXPECT_EQ(result.sexp, c.sexp);
        EXPECT_FALSE(result.hasError);
    }
    EXPECT_EQ(firstNodeText(tree_sitter_form(), "a=b=c", "value"), "b=c");
    EXPECT_EQ(firstNodeText(tree_sitter_form(), "a=", "value"), "");
}

TEST(TreeSitterFormTest, MalformedBodiesAreErrors) {
    for (const char* text : {"a&&b", "=a", "a&", "a b", "a=1 "}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(parsed(tree_sitter_form(), text).hasError);
    }
}

}  // namespace
