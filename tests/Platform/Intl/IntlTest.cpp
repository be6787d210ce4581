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

}  // namespace
}  // namespace intl
