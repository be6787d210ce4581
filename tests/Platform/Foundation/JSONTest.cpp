#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Coding.h"

namespace foundation {
namespace {

TEST(JSONTest, DataIsStrictBase64AndDatesAreReferenceSeconds) {
    const Value v = Object{{"d", Data{0xFB, 0xFF}}, {"t", Date{1.5}}};
    EXPECT_EQ(toJSON(v), R"({"d":"+/8=","t":1.5})");
    const Value back = parseJSON(toJSON(v));
    EXPECT_EQ(decode<Data>(*back.get<Object>()->find("d")), (Data{0xFB, 0xFF}));
    EXPECT_EQ(decode<Date>(*back.get<Object>()->find("t")), Date{1.5});
    for (std::string_view bad : {"+/8", "+/8=\n", "+/=8", "+-8="}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(base64Decode(bad));
    }
}

TEST(JSONTest, MalformedTextIsDataCorrupted) {
    try {
        parseJSON("{\"a\":");
        FAIL() << "parsed";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingErrorKind::dataCorrupted);
        EXPECT_EQ(error.description(), "The given data was not valid JSON.");
    }
}

// Outside text nested 100,000 deep (a page's message, a configurations file, an options file) is an error, not
// a stack overflow; the deepest nesting allowed still reads, in arrays and objects alike.
TEST(JSONTest, TooDeepNestingIsAnErrorAndTheLimitItselfReads) {
    const auto nested = [](std::size_t depth, std::string_view open, std::string_view close) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) text += open;
        text += "1";
        for (std::size_t i = 0; i < depth; ++i) text += close;
        return text;
    };
    for (const auto& [open, close] : {std::pair{"[", "]"}, std::pair{"{\"a\":", "}"}}) {
        SCOPED_TRACE(open);
        for (const std::size_t depth : {maxJSONDepth + 1, std::size_t{100000}}) {
            try {
                parseJSON(nested(depth, open, close));
                FAIL() << "parsed " << depth << " levels";
            } catch (const DecodingError& error) {
                EXPECT_EQ(error.kind(), DecodingErrorKind::dataCorrupted);
                EXPECT_EQ(error.description(), "The JSON is nested too deeply.");
            }
        }
        // Cut short as well as too deep: the depth is what is reported.
        EXPECT_THROW(parseJSON(nested(100000, open, close).substr(0, 150000)), DecodingError);
        Value value = parseJSON(nested(maxJSONDepth, open, close));
        std::size_t depth = 0;
        for (const Value* v = &value; !v->get<std::int64_t>(); ++depth)
            v = v->get<Array>() ? &v->get<Array>()->front() : v->get<Object>()->find("a");
        EXPECT_EQ(depth, maxJSONDepth);
        EXPECT_EQ(toJSON(value), nested(maxJSONDepth, open, close));
    }
}

TEST(JSONTest, LargeAndNegativeNumbersKeepTheirKind) {
    const Value v = parseJSON(R"([-9223372036854775808, 18446744073709551615, 2.5e300])");
    const Array& a = *v.get<Array>();
    EXPECT_EQ(decode<std::int64_t>(a[0]), INT64_MIN);
    EXPECT_THROW(decode<std::int64_t>(a[1]), DecodingError);
    EXPECT_THROW(decode<std::int64_t>(a[2]), DecodingError);
}

}  // namespace
}  // namespace foundation
