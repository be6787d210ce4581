#include "Platform/Intl/Intl.h"

#include <cmath>
#include <mutex>
#include <stdexcept>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace intl {

namespace {
std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}
}  // namespace

void setCurrentLocale(std::string_view identifier) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(std::string(identifier).c_str()), status);
    if (U_FAILURE(status)) throw std::runtime_error("cannot set the locale " + std::string(identifier));
}

void setCurrentTimeZone(std::string_view identifier) {
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(unicode(identifier)));
}

// ICU formatters are not safe for concurrent use, so one lock guards each.
struct DateFormatter::State {
    std::string pattern;
    std::unique_ptr<icu::SimpleDateFormat> format;
    std::mutex lock;
};

DateFormatter DateFormatter::localized(std::string_view formatTemplate) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::getDefault();
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) throw std::runtime_error("no date patterns for the current locale");
    const icu::UnicodeString pattern = generator->getBestPattern(unicode(formatTemplate), status);
    if (U_FAILURE(status)) throw std::runtime_error("no date pattern for the template " + std::string(formatTemplate));
    auto state = std::make_shared<State>();
    state->format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) throw std::runtime_error("cannot build a date format for " + utf8(pattern));
    state->format->adoptTimeZone(icu::TimeZone::createDefault());
    state->pattern = utf8(pattern);
    return DateFormatter(std::move(state));
}

DateFormatter DateFormatter::withFormat(std::string_view pattern) {
    UErrorCode status = U_ZERO_ERROR;
    auto state = std::make_shared<State>();
    state->format = std::make_unique<icu::SimpleDateFormat>(unicode(pattern), icu::Locale::getDefault(), status);
    if (U_FAILURE(status)) throw std::runtime_error("cannot build a date format for " + std::string(pattern));
    state->format->adoptTimeZone(icu::TimeZone::createDefault());
    state->pattern = std::string(pattern);
    return DateFormatter(std::move(state));
}

const std::string& DateFormatter::pattern() const { return state_->pattern; }

std::string DateFormatter::string(foundation::Date date) const {
    icu::UnicodeString text;
    const UDate millis = date.timeIntervalSince1970() * 1000.0;
    std::lock_guard guard(state_->lock);
    state_->format->format(millis, text);
    return utf8(text);
}

std::string decimalText(std::int64_t value) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status)) return std::to_string(value);
    icu::UnicodeString text;
    format->format(static_cast<int64_t>(value), text);
    return utf8(text);
}

std::string ByteCountFormatter::string(std::int64_t byteCount) const {
    if (byteCount == 0) {
        if (!allowsNonnumericFormatting) return decimalText(0) + " KB";
        return formattingContext == FormattingContext::middleOfSentence ? "zero KB" : "Zero KB";
    }
    struct Unit {
        const char* name;
        int fractionDigits;
    };
    static constexpr Unit kUnits[] = {{"bytes", 0}, {"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}};
    const double magnitude = std::fabs(static_cast<double>(byteCount));
    std::size_t unit = 0;
    double scaled = magnitude;
    while (unit + 1 < std::size(kUnits) && scaled >= 1000) {
        scaled /= 1000;
        ++unit;
    }
    // 999,999 bytes round to 1000 KB: say 1 MB instead.
    const double factor = std::pow(10.0, kUnits[unit].fractionDigits);
    if (std::floor(scaled * factor + 0.5) / factor >= 1000 && unit + 1 < std::size(kUnits)) {
        scaled /= 1000;
        ++unit;
    }
    if (unit == 0) {
        const std::string number = decimalText(byteCount);
        return number + (magnitude == 1 ? " byte" : " bytes");
    }
    UErrorCode status = U_ZERO_ERROR;
    const auto text = icu::number::NumberFormatter::withLocale(icu::Locale::getDefault())
                          .precision(icu::number::Precision::minMaxFraction(0, kUnits[unit].fractionDigits))
                          .roundingMode(UNUM_ROUND_HALFUP)
                          .formatDouble(byteCount < 0 ? -scaled : scaled, status)
                          .toString(status);
    if (U_FAILURE(status)) return std::to_string(byteCount) + " bytes";
    return utf8(text) + " " + kUnits[unit].name;
}

}  // namespace intl
