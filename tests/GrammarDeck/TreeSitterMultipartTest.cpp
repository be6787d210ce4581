// Multipart bodies: delimiters are any line starting with "--" where one may stand, except the first line of
// a part's body, which is always body text.

#include <gtest/gtest.h>

#include "GrammarDeck/Grammars.h"
#include "SyntaxTrees.h"

namespace {

using grammardeck::testing::firstNodeText;
using grammardeck::testing::parsed;

constexpr const char* kOnePart = "(source_file (delimiter_line (delimiter)) (body) (delimiter_line (delimiter)))";

TEST(TreeSitterMultipartTest, BodiesParseIntoParts) {
    struct Case {
        const char* name;
        const char* text;
        const char* sexp;
    };
    const Case cases[] = {
        {"empty text", "", "(source_file)"},
        {"two parts with headers",
         "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
         "--b\r\nContent-Type: text/plain\r\nX: y\r\n\r\nline1\r\nline2\r\n--b--\r\n",
         "(source_file (delimiter_line (delimiter)) (header (header_name) (header_value)) (body) (delimiter_line "
         "(delimiter)) (header (header_name) (header_value)) (header (header_name) (header_value)) (body) "
         "(delimiter_line (delimiter)))"},
        {"LF line ends without headers", "--b\n\nbody\n--b--\n", kOnePart},
        {"empty value: the line end is the body", "--b\r\n\r\n\r\n--b--\r\n", kOnePart},
        {"first body line is text even with hyphens", "--b\r\n\r\n--x\r\n--b--\r\n", kOnePart},
        {"bare hyphens before LF are text", "--b\n\nx\n--\n--b--\n", kOnePart},
        {"bare hyphens before CRLF close", "--b\r\n\r\nx\r\n--\r\n", kOnePart},
        {"empty header value takes the next line", "--b\r\nA:\r\nv\r\n\r\nx\r\n--b--\r\n",
         "(source_file (delimiter_line (delimiter)) (header (header_name) (header_value)) (body) (delimiter_line "
         "(delimiter)))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = parsed(tree_sitter_multipart(), c.text);
        EXPECT_EQ(result.sexp, c.sexp);
        EXPECT_FALSE(result.hasError);
    }
}

TEST(TreeSitterMultipartTest, NodesSpanTheirText) {
    EXPECT_EQ(firstNodeText(tree_sitter_multipart(), "--b\r\n\r\nx\r\ny\r\n--b--\r\n", "body"), "x\r\ny\r\n");
    EXPECT_EQ(firstNodeText(tree_sitter_multipart(), "--b\n\nx\n--\n--b--\n", "body"), "x\n--\n");
    EXPECT_EQ(firstNodeText(tree_sitter_multipart(), "--b\r\n\r\nx\r\n--b--\r\n", "delimiter"), "--b\r");
    EXPECT_EQ(firstNodeText(tree_sitter_multipart(), "--b\r\nA:\r\nv\r\n\r\nx\r\n--b--\r\n", "header_value"), "v\r");
}

TEST(TreeSitterMultipartTest, TextsOutsideTheGrammarAreErrors) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"preamble", "preamble\r\n--b\r\n\r\nx\r\n--b--\r\n"},
        {"single delimiter line", "--b\r\n"},
        {"closing delimiter without line end", "--b\r\n\r\nx\r\n--b--"},
        {"text after the closing delimiter", "--b\r\n\r\nx\r\n--b--\r\nafter"},
        {"no whitespace after the colon", "--b\r\nA:b\r\n\r\nx\r\n--b--\r\n"},
        {"part without body", "--b\r\n\r\n--b--\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(parsed(tree_sitter_multipart(), c.text).hasError);
    }
}

}  // namespace
