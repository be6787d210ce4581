#pragma once
// Locale-dependent texts: dates by a localized template or a fixed pattern, decimal numbers with grouping,
// byte counts.
// "Current" means the process's default locale and time zone (from the environment unless set here).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Foundation/Date.h"

namespace intl {

// Formatters made afterwards use these; ones made before keep what they were made with.
void setCurrentLocale(std::string_view identifier);    // for example "en_US", "de_DE"
void setCurrentTimeZone(std::string_view identifier);  // for example "UTC", "Europe/Berlin"

class DateFormatter {
public:
    // The current locale's pattern for a template of fields such as "HH:mm:ss d MMM yyyy"
    // (the locale decides their order and separators), in the current time zone.
    static DateFormatter localized(std::string_view formatTemplate);
    // Exactly this pattern ("HH:mm:ss" is always 24-hour), in the current locale and time zone.
    static DateFormatter withFormat(std::string_view pattern);

    const std::string& pattern() const;
    // Safe to call from several threads at once.
    std::string string(foundation::Date date) const;

private:
    struct State;
    explicit DateFormatter(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

// The number in the current locale's decimal style, with its grouping separators ("1,234" in English).
std::string decimalText(std::int64_t value);

// Byte counts in the file style: decimal units (1 KB is 1000 bytes), the unit chosen so the number stays below
// 1000, with no decimals for KB, one for MB and two from GB on, trailing zeros dropped, in the current
// locale's digits and separators: "1 byte", "999 bytes", "2 KB", "1.2 MB", "1.23 GB".
class ByteCountFormatter {
public:
    enum class FormattingContext { unknown, dynamic, standalone, listItem, beginningOfSentence, middleOfSentence };

    // Zero reads "Zero KB" ("zero KB" in the middle of a sentence); without it, "0 KB".
    bool allowsNonnumericFormatting = true;
    FormattingContext formattingContext = FormattingContext::unknown;

    std::string string(std::int64_t byteCount) const;
};

}  // namespace intl
