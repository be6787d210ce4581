#pragma once
// Locale-dependent texts: dates by a localized template, decimal numbers with grouping.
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

}  // namespace intl
