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

TEST(JSONTest, LargeAndNegativeNumbersKeepTheirKind) {
    const Value v = parseJSON(R"([-9223372036854775808, 18446744073709551615, 2.5e300])");
    const Array& a = *v.get<Array>();
    EXPECT_EQ(decode<std::int64_t>(a[0]), INT64_MIN);
    EXPECT_THROW(decode<std::int64_t>(a[1]), DecodingError);
    EXPECT_THROW(decode<std::int64_t>(a[2]), DecodingError);
}

}  // namespace
}  // namespace foundation
