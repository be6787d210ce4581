#include "Platform/Intl/Intl.h"

#include <gtest/gtest.h>

namespace intl {
namespace {

// 2024-03-01 12:30:15 UTC
constexpr double kInstant = 1709296215;

TEST(IntlTest, TemplatesFollowTheLocaleAndTimeZone) {
    struct Case {
        std::string_view locale, zone, text;
    };
    const Case cases[] = {
        {"en_US", "UTC", "Mar 1, 2024, 12:30:15"},
        {"de_DE", "UTC", "1. März 2024, 12:30:15"},
        {"en_GB", "Europe/London", "1 Mar 2024, 12:30:15"},
        {"en_US", "Asia/Tokyo", "Mar 1, 2024, 21:30:15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::string(c.zone));
        setCurrentLocale(c.locale);
        setCurrentTimeZone(c.zone);
        const DateFormatter formatter = DateFormatter::localized("HH:mm:ss d MMM yyyy");
        EXPECT_EQ(formatter.string(foundation::Date::fromUnix(kInstant)), c.text) << formatter.pattern();
    }
}

TEST(IntlTest, DecimalNumbersAreGrouped) {
    setCurrentLocale("en_US");
    EXPECT_EQ(decimalText(1234567), "1,234,567");
    EXPECT_EQ(decimalText(-12), "-12");
    setCurrentLocale("de_DE");
    EXPECT_EQ(decimalText(1234567), "1.234.567");
}

TEST(IntlTest, FixedPatternsIgnoreTheLocalesOwnOrder) {
    setCurrentTimeZone("Asia/Tokyo");
    for (std::string_view locale : {"en_US", "de_DE", "ja_JP"}) {
        SCOPED_TRACE(std::string(locale));
        setCurrentLocale(locale);
        EXPECT_EQ(DateFormatter::withFormat("HH:mm:ss").string(foundation::Date::fromUnix(kInstant)), "21:30:15");
    }
}

TEST(IntlTest, ByteCountsInTheFileStyle) {
    setCurrentLocale("en_US");
    const std::pair<std::int64_t, std::string_view> cases[] = {
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {2048, "2 KB"},
        {999499, "999 KB"},
        {999999, "1 MB"},
        {1000000, "1 MB"},
        {1234567, "1.2 MB"},
        {1234567890, "1.23 GB"},
        {5000000000000, "5 TB"},
        {INT64_MAX, "9.22 EB"},
        {-1, "-1 byte"},
        {-2000, "-2 KB"},
        {INT64_MIN, "-9.22 EB"},
    };
    const ByteCountFormatter formatter;
    for (const auto& [count, text] : cases) EXPECT_EQ(formatter.string(count), text) << count;

    ByteCountFormatter listItem;
    listItem.formattingContext = ByteCountFormatter::FormattingContext::listItem;
    EXPECT_EQ(listItem.string(0), "Zero KB");
    listItem.formattingContext = ByteCountFormatter::FormattingContext::middleOfSentence;
    EXPECT_EQ(listItem.string(0), "zero KB");
    listItem.allowsNonnumericFormatting = false;
    EXPECT_EQ(listItem.string(0), "0 KB");

    setCurrentLocale("de_DE");
    EXPECT_EQ(formatter.string(1234567), "1,2 MB");
}

}  // namespace
}  // namespace intl
