// Dates, numbers and byte counts depend on the locale and time zone: every test of an executable that adds this
// file runs in English (US) and UTC, set before anything formats. The app's test programs whose texts hold such
// values add it to their sources.
#include <gtest/gtest.h>

#include "Platform/Intl/Intl.h"

namespace {
class FixedLocale : public ::testing::Environment {
public:
    void SetUp() override {
        intl::setCurrentLocale("en_US");
        intl::setCurrentTimeZone("UTC");
    }
};

[[maybe_unused]] ::testing::Environment* const kFixedLocale = ::testing::AddGlobalTestEnvironment(new FixedLocale);
}  // namespace
