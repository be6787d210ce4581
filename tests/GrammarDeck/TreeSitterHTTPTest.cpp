#include <iostream>
#include <gtest/gtest.h>
#include "GrammarDeck/Grammars.h"
#include "SyntaxTrees.h"
TEST(Scratch, Print) {
    const char* texts[] = {"", "GET /a/b?x=1&y#top HTTP/1.1\r\nHost: h\r\n",
        "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n\r\n{}"};
    for (auto t : texts) { auto p = grammardeck::testing::parsed(tree_sitter_http(), t); std::cout << p.hasError << " " << p.sexp << "\n"; }
}
