// The texts the render mode shows: JSON printed from its own tokens, XML printed element by element, and the
// strict UTF-8 decoding both fall back on.

#include "App/Viewer/TextFormatting.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using tarn::decodeUTF8Strict;
using tarn::prettyPrintedJSON;
using tarn::prettyPrintedXML;

// Member order, the digits of large and decimal numbers, and escapes survive as written.
TEST(TextFormattingTest, JSONKeepsOrderNumbersAndStringsAsWritten) {
    const std::string input =
        R"({"z":1,"a":{"id":9007199254740993,"ratio":1.50,"exp":-2E+10,"neg":-0},)"
        R"("s":"caf\u00e9 \/ \"q\"","list":[true,false,null,[],{}]})";
    EXPECT_EQ(prettyPrintedJSON(input), R"({
  "z" : 1,
  "a" : {
    "id" : 9007199254740993,
    "ratio" : 1.50,
    "exp" : -2E+10,
    "neg" : -0
  },
  "s" : "caf\u00e9 \/ \"q\"",
  "list" : [
    true,
    false,
    null,
    [],
    {}
  ]
})");
    EXPECT_EQ(prettyPrintedJSON(" [ \"\xC3\xA9\" ]\r\n"), "[\n  \"\xC3\xA9\"\n]");
}

TEST(TextFormattingTest, JSONThatIsNotOneObjectOrArrayIsNotPrinted) {
    struct Case {
        std::string_view name;
        std::string input;
    };
    const Case cases[] = {
        {"top-level string", R"("text")"},
        {"top-level number", "12"},
        {"empty", ""},
        {"trailing comma", "[1,]"},
        {"leading zero", "[01]"},
        {"bare fraction", "[1.]"},
        {"single quotes", "['a']"},
        {"missing colon", R"({"a" 1})"},
        {"unknown escape", R"(["\x"])"},
        {"lone low surrogate", R"(["\udc00"])"},
        {"high surrogate without its pair", R"(["\ud800x"])"},
        {"raw control character", "[\"a\tb\"]"},
        {"text after the document", "{} {}"},
        {"unterminated", R"({"a":[1,2)"},
        {"invalid UTF-8", "[\"\xC3\x28\"]"},
        {"truncated literal", "[tru]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(prettyPrintedJSON(c.input), std::nullopt);
    }
}

// Deep nesting is refused past the bound, and indentation cannot blow a body up without limit.
TEST(TextFormattingTest, JSONDepthAndGrowthAreBounded) {
    const auto nested = [](std::size_t depth, const std::string& inner) {
        return std::string(depth, '[') + inner + std::string(depth, ']');
    };
    EXPECT_TRUE(prettyPrintedJSON(nested(tarn::kMaxPrettyJSONDepth, "")).has_value());
    EXPECT_EQ(prettyPrintedJSON(nested(tarn::kMaxPrettyJSONDepth + 1, "")), std::nullopt);

    std::string manyDeep;
    for (int i = 0; i < 200000; ++i) manyDeep += i ? ",1" : "1";
    // 400 levels of indentation for each of 200,000 two-byte elements would print about 160 MB.
    EXPECT_EQ(prettyPrintedJSON(nested(400, manyDeep)), std::nullopt);
    EXPECT_TRUE(prettyPrintedJSON(nested(4, manyDeep)).has_value());
}

TEST(TextFormattingTest, XMLPrintsOneElementPerLine) {
    const std::string input =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- dropped -->"
        "<root xmlns:x=\"urn:x\" b=\"2\" a=\"1 &amp; &quot;q&quot;\"><x:item>  a &lt; b  \n</x:item>"
        "<empty/><blank>   </blank><?pi dropped?><parent>ignored<child c=\"'\"/></parent>"
        "<data><![CDATA[dropped]]></data></root>";
    EXPECT_EQ(prettyPrintedXML(input),
              "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
              "<root a=\"1 &amp; &quot;q&quot;\" b=\"2\" xmlns:x=\"urn:x\">\n"
              "\t<x:item>a &lt; b</x:item>\n"
              "\t<empty />\n"
              "\t<blank></blank>\n"
              "\t<parent>\n"
              "\t\t<child c=\"&apos;\" />\n"
              "\t</parent>\n"
              "\t<data />\n"
              "</root>");
}

TEST(TextFormattingTest, XMLThatDoesNotParseIsNotPrinted) {
    for (std::string_view input : {"", "<a>", "<a></b>", "text", "<a/><b/>", "{\"json\": 1}"}) {
        SCOPED_TRACE(input);
        EXPECT_EQ(prettyPrintedXML(input), std::nullopt);
    }
}

// A captured body must not make the viewer read local files or the network.
TEST(TextFormattingTest, XMLExternalEntitiesAreNeverLoaded) {
    const auto secret = std::filesystem::temp_directory_path() / "viewer-xml-entity-secret.txt";
    std::ofstream(secret) << "SECRET";
    const std::string input = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + secret.string() +
                              "\">]><r>&e;</r>";
    const auto printed = prettyPrintedXML(input);
    std::filesystem::remove(secret);
    if (printed) {
        EXPECT_EQ(printed->find("SECRET"), std::string::npos) << *printed;
    }
}

TEST(TextFormattingTest, StrictUTF8RefusesWhatIsNotUnicodeText) {
    struct Case {
        std::string_view name;
        std::string bytes;
        bool isValid;
    };
    const Case cases[] = {
        {"ASCII", "plain", true},
        {"two to four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"empty", "", true},
        {"overlong slash", "\xC0\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"truncated at the end", "ab\xE2\x82", false},
        {"stray continuation byte", "\x80", false},
        {"PNG signature", "\x89PNG\r\n\x1A\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeUTF8Strict(c.bytes).has_value(), c.isValid);
    }
}

}  // namespace
