// HTTP messages parse into the nodes the highlights and injections queries name; the first Content-Type header
// types the body. Texts outside the grammar are left to error recovery.

#include <gtest/gtest.h>

#include "GrammarDeck/Grammars.h"
#include "SyntaxTrees.h"

namespace {

using grammardeck::testing::firstNodeText;
using grammardeck::testing::parsed;

std::string typedResponse(std::string_view body) {
    return "(source_file (status_line (version) (status) (reason)) (header (header_name) (header_value)) (" +
           std::string(body) + "))";
}

TEST(TreeSitterHTTPTest, MessagesParseIntoTheirNodes) {
    struct Case {
        const char* name;
        std::string text;
        std::string sexp;
    };
    const Case cases[] = {
        {"empty text", "", "(source_file)"},
        {"request with query and hash", "GET /a/b?x=1&y#top HTTP/1.1\r\nHost: h\r\n",
         "(source_file (request_line (method) (path_component) (path_component) (query_item (query_name) "
         "(query_value)) (query_item (query_name)) (hash) (version)) (header (header_name) (header_value)))"},
        {"lone slash", "GET / HTTP/1.1\r\nA: b\r\n",
         "(source_file (request_line (method) (path_component) (version)) (header (header_name) (header_value)))"},
        {"JSON response", "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n\r\n{}", typedResponse("json_body")},
        {"LF line ends, form body", "POST /submit HTTP/1.0\nContent-Type: application/x-www-form-urlencoded\n\na=1&b=2",
         "(source_file (request_line (method) (path_component) (version)) (header (header_name) (header_value)) "
         "(form_body))"},
        {"untyped body of several lines", "HTTP/1.1 200 OK\r\nA: b\r\n\r\nline1\r\n\r\nline2",
         typedResponse("body")},
        {"lower-case name", "HTTP/1.1 200 OK\r\ncontent-type: text/html\r\n\r\n<p>", typedResponse("html_body")},
        {"mixed-case name", "HTTP/1.1 200 OK\r\nContent-type: text/html\r\n\r\n<p>", typedResponse("html_body")},
        {"upper-case name is generic", "HTTP/1.1 200 OK\r\nCONTENT-TYPE: text/html\r\n\r\n<p>",
         typedResponse("body")},
        {"longer name is generic", "HTTP/1.1 200 OK\r\nContent-Types: text/html\r\n\r\n<p>",
         typedResponse("body")},
        {"value prefixes are case-sensitive", "HTTP/1.1 200 OK\r\nContent-Type: Text/HTML\r\n\r\n<p>",
         typedResponse("body")},
        {"xhtml is XML", "HTTP/1.1 200 OK\r\nContent-Type: application/xhtml+xml\r\n\r\n<p/>",
         typedResponse("xml_body")},
        {"svg is XML", "HTTP/1.1 200 OK\r\nContent-Type: image/svg+xml\r\n\r\n<svg/>", typedResponse("xml_body")},
        {"prefix match", "HTTP/1.1 200 OK\r\nContent-Type: application/jsonp\r\n\r\n{}", typedResponse("json_body")},
        {"CSS", "HTTP/1.1 200 OK\r\nContent-Type: text/css\r\n\r\np{}", typedResponse("css_body")},
        {"JavaScript", "HTTP/1.1 200 OK\r\nContent-Type: application/x-javascript\r\n\r\nf()",
         typedResponse("javascript_body")},
        {"multipart", "HTTP/1.1 200 OK\r\nContent-Type: multipart/form-data; boundary=x\r\n\r\n--x\r\n",
         typedResponse("multipart_body")},
        {"second Content-Type is generic",
         "HTTP/1.1 200 OK\r\nA: 1\r\nContent-Type: text/css\r\nContent-Type: application/json\r\nB: 2\r\n\r\np{}\r\n",
         "(source_file (status_line (version) (status) (reason)) (header (header_name) (header_value)) (header "
         "(header_name) (header_value)) (header (header_name) (header_value)) (header (header_name) (header_value)) "
         "(css_body))"},
        {"empty value takes the next line", "GET / HTTP/1.1\r\nX:\r\nvalue\r\n",
         "(source_file (request_line (method) (path_component) (version)) (header (header_name) (header_value)))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = parsed(tree_sitter_http(), c.text);
        EXPECT_EQ(result.sexp, c.sexp);
        EXPECT_FALSE(result.hasError);
    }
}

// Carriage returns belong to the text before the line feed; the typed header takes its whole line.
TEST(TreeSitterHTTPTest, NodesSpanTheirText) {
    struct Case {
        const char* text;
        const char* type;
        const char* expected;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nA: b\r\n", "reason", "OK\r"},
        {"HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n\r\n{}", "header_value",
         "application/json; charset=utf-8\r"},
        {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"a\": 1}\r\n", "json_body", "{\"a\": 1}\r\n"},
        {"GET /a/b?x=1&y#top HTTP/1.1\r\nA: b\r\n", "hash", "#top"},
        {"GET /a/b?x=1&y#top HTTP/1.1\r\nA: b\r\n", "query_value", "1"},
        {"GET / HTTP/1.1\r\nX:\r\nvalue\r\n", "header_value", "value\r"},
        {"GET /a#sec-1 HTTP/1.1\r\nA: b\r\n", "hash", "#sec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(firstNodeText(tree_sitter_http(), c.text, c.type), c.expected);
    }
}

TEST(TreeSitterHTTPTest, EveryMethodKeywordStartsARequest) {
    for (const char* method :
         {"GET", "PUT", "ACL", "HEAD", "POST", "COPY", "LOCK", "MOVE", "BIND", "LINK", "PATCH", "TRACE", "MKCOL",
          "MERGE", "PURGE", "NOTIFY", "SEARCH", "UNLOCK", "REBIND", "UNBIND", "REPORT", "DELETE", "UNLINK",
          "CONNECT", "MSEARCH", "OPTIONS", "PROPFIND", "CHECKOUT", "PROPPATCH", "SUBSCRIBE", "MKCALENDAR",
          "MKACTIVITY", "UNSUBSCRIBE", "SOURCE"}) {
        SCOPED_TRACE(method);
        std::string text = std::string(method) + " /x HTTP/1.1\r\nA: b\r\n";
        EXPECT_FALSE(parsed(tree_sitter_http(), text).hasError);
        EXPECT_EQ(firstNodeText(tree_sitter_http(), text, "method"), method);
    }
}

TEST(TreeSitterHTTPTest, TextsOutsideTheGrammarAreErrors) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"no header", "GET / HTTP/1.1\r\n\r\n"},
        {"nothing after the blank line", "GET / HTTP/1.1\r\nHost: h\r\n\r\n"},
        {"status without reason", "HTTP/1.1 204\r\nA: b\r\n"},
        {"version without minor digit", "HTTP/2 200 OK\r\nA: b\r\n"},
        {"asterisk form", "OPTIONS * HTTP/1.1\r\nA: b\r\n"},
        {"absolute form", "GET http://h/ HTTP/1.1\r\nA: b\r\n"},
        {"authority form", "CONNECT h:443 HTTP/1.1\r\nA: b\r\n"},
        {"two spaces after the method", "GET  / HTTP/1.1\r\nA: b\r\n"},
        {"no space after the colon", "GET / HTTP/1.1\r\nHost:h\r\n"},
        {"space before the colon", "GET / HTTP/1.1\r\nHost : h\r\n"},
        {"lower-case method", "get / HTTP/1.1\r\nA: b\r\n"},
        {"hyphenated method", "M-SEARCH / HTTP/1.1\r\nA: b\r\n"},
        {"fragment with a hyphen", "GET /a#sec-1 HTTP/1.1\r\nA: b\r\n"},
        {"header without start line", "Host: h\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(parsed(tree_sitter_http(), c.text).hasError);
    }
}

}  // namespace
