#include "App/Model/StringMatching.h"

#include "App/Model/Text.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// ASCII texts take a shorter road than others; both must order alike, also where one meets the other.
TEST(StringMatchingTest, OrderingsIgnoreCaseAndReadNumbersWhateverTheText) {
    struct Case {
        std::string_view a, b;
        std::weak_ordering caseless, numeric;
    };
    using O = std::weak_ordering;
    const Case cases[] = {
        {"Host", "host", O::equivalent, O::less},         {"abc", "ABD", O::less, O::greater},
        {"ab", "abc", O::less, O::less},                  {"Straße", "STRASSE", O::equivalent, O::greater},
        {"zoë", "ZOË", O::equivalent, O::greater},         {"a", "aé", O::less, O::less},
        {"10.0.0.2", "10.0.0.10", O::greater, O::less},   {"v2é", "v10é", O::greater, O::less},
        {"É", "e", O::greater, O::greater},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        EXPECT_EQ(compareCaseInsensitive(c.a, c.b), c.caseless);
        EXPECT_EQ(compareNumeric(c.a, c.b), c.numeric);
    }
}

TEST(StringMatchingTest, FileNameStems) {
    struct Case {
        std::string_view uri;
        std::optional<std::string> stem;
    };
    const Case cases[] = {
        {"/api/items/users.json?page=2", "users"}, {"/download/", "download"}, {"/", std::nullopt},
        {"", std::nullopt}, {"/a/b-c", "b"}, {"/a/.hidden", "hidden"}, {"/x/%%%", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(fileNameStem(c.uri), c.stem) << c.uri;
}

TEST(StringMatchingTest, ByteRangesAreChecked) {
    EXPECT_EQ(bytesSubstring("hello world", 0, 5), "hello");
    std::string text = "hello there";
    replaceBytes(text, 6, 11, "world");
    EXPECT_EQ(text, "hello world");
    EXPECT_THROW(bytesSubstring("hello", 3, 2), std::out_of_range);
    EXPECT_THROW(bytesSubstring("hello", 0, 6), std::out_of_range);
    EXPECT_THROW(replaceBytes(text, 12, 12, "x"), std::out_of_range);
}

// Decoding keeps valid UTF-8 as it is and puts U+FFFD for each invalid sequence, in a few bytes as in a body of
// megabytes (made in a buffer of its own).
TEST(StringMatchingTest, LossyDecodingKeepsValidTextAndReplacesTheRest) {
    const std::string large(std::size_t{5} << 20, 'a');
    struct Case {
        std::string bytes, decoded;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {large, large},
        {large + "\xC3\xA9", large + "\xC3\xA9"},
        {"\xC3" + large, "\xEF\xBF\xBD" + large},
    };
    for (const auto& [bytes, decoded] : cases) {
        const std::string text = decodeUTF8Lossy(std::string_view(bytes));
        EXPECT_TRUE(text == decoded) << bytes.size() << " bytes decoded as " << text.size();
    }
}

}  // namespace
}  // namespace tarn
