// Row texts depend on the locale and time zone: every test of this executable runs in English (US) and UTC,
// set before anything formats.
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
