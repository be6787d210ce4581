#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Foundation/Coding.h"

namespace foundation {
namespace {

TEST(PropertyListTest, BinaryFormRoundTripsEveryKind) {
    const Value v = Object{
        {"b", true},
        {"i", std::int64_t{-42}},
        {"big", std::int64_t{1} << 40},
        {"r", 2.0},
        {"s", "text"},
        {"d", Data{1, 2, 3}},
        {"t", Date{123456.25}},
        {"a", Array{std::int64_t{1}, "two", Object{}}},
        {"n", Null{}},
    };
    const Data bytes = toBinaryPropertyList(v);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "bplist00");
    const Value back = parsePropertyList(bytes);
    EXPECT_EQ(back, v) << describe(back);
    // A whole double stays a real.
    EXPECT_NE(back.get<Object>()->find("r")->get<double>(), nullptr);
}

TEST(PropertyListTest, ExplicitNullIsTheNullMarker) {
    const std::string xml = toXMLPropertyList(Object{{"n", Null{}}});
    EXPECT_NE(xml.find("<string>$null</string>"), std::string::npos);
}

TEST(PropertyListTest, DatesStayWithinAMicrosecondAndDoNotMoveFromSaveToSave) {
    // Before and after the reference date, with fractions a double cannot hold exactly.
    for (const double seconds : {730989015.000518, 730989015.999999, 0.25, -1.5, -86400.000001, -978307200.123456}) {
        SCOPED_TRACE(seconds);
        const Data first = toBinaryPropertyList(Array{Date{seconds}});
        const Value read = parsePropertyList(first);
        EXPECT_NEAR(read.get<Array>()->front().get<Date>()->timeIntervalSinceReferenceDate, seconds, 1.01e-6);
        const Data second = toBinaryPropertyList(read);
        EXPECT_EQ(toBinaryPropertyList(parsePropertyList(second)), second);
    }
    // What the library cannot hold becomes the nearest date it can, not undefined behaviour.
    const Value far = parsePropertyList(toBinaryPropertyList(Array{Date{1e300}, Date{-1e300}, Date{std::nan("")}}));
    EXPECT_EQ(far, (Value(Array{Date{2147483647.0}, Date{-2147483648.0}, Date{0.0}})));
}

TEST(PropertyListTest, TextThatIsNotUTF8IsWrittenWithReplacementCharacters) {
    // Latin-1 bytes (a header value from the wire, say) at the start, in the middle and cut off at the end.
    const Value written = Object{{"s\xE9", Array{"\xE9tienne", "caf\xE9 cr\xE8me", "ok \xE2\x82", "\xF0\x9F\x98\x80"}}};
    const Value expected = Object{{"s\uFFFD", Array{"\uFFFDtienne", "caf\uFFFD cr\uFFFDme", "ok \uFFFD", "\U0001F600"}}};
    EXPECT_EQ(parsePropertyList(toBinaryPropertyList(written)), expected);
}

TEST(PropertyListTest, GarbageIsDataCorrupted) {
    for (const Data& bad : {Data{}, Data{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xFF, 0x00}, Data{'x', 'y', 'z'}}) {
        EXPECT_THROW(parsePropertyList(bad), DecodingError);
    }
}

}  // namespace
}  // namespace foundation
