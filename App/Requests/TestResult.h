#pragma once
// The outcome of a test, and the result a stop condition names.

#include <array>
#include <string_view>

#include "Platform/Foundation/Coding.h"

namespace tarn {

enum class TestResult { passed, failed };

inline constexpr std::array allTestResults{TestResult::passed, TestResult::failed};

}  // namespace tarn

template <> struct foundation::EnumCases<tarn::TestResult> {
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{tarn::TestResult::passed, std::string_view("passed")},
        std::pair{tarn::TestResult::failed, std::string_view("failed")},
    };
};
