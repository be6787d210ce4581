#pragma once
// The text views' colour theme and font family as the settings store them: by raw value.

#include <array>
#include <string_view>

#include "Platform/Foundation/Coding.h"

namespace tarn {

enum class EditorThemeKind { xcode, vsCode, tomorrow, solarized, red, monochrome };
enum class EditorFont {
    firaCode, iaWriterMono, ibmPlexMono, jetbrainsMono, menlo, monaspaceNeon, notoMono, recMonoDuotone, sourceCodePro,
};

}  // namespace tarn

template <> struct foundation::EnumCases<tarn::EditorThemeKind> {
    using T = tarn::EditorThemeKind;
    static constexpr EnumForm form = EnumForm::rawText;
    static constexpr std::array cases{
        std::pair{T::xcode, std::string_view("xcode")},       std::pair{T::vsCode, std::string_view("vsCode")},
        std::pair{T::tomorrow, std::string_view("tomorrow")}, std::pair{T::solarized, std::string_view("solarized")},
        std::pair{T::red, std::string_view("red")},           std::pair{T::monochrome, std::string_view("monochrome")},
    };
};

template <> struct foundation::EnumCases<tarn::EditorFont> {
    using F = tarn::EditorFont;
    static constexpr EnumForm form = EnumForm::rawText;
    static constexpr std::array cases{
        std::pair{F::firaCode, std::string_view("firaCode")},
        std::pair{F::iaWriterMono, std::string_view("iaWriterMono")},
        std::pair{F::ibmPlexMono, std::string_view("ibmPlexMono")},
        std::pair{F::jetbrainsMono, std::string_view("jetbrainsMono")},
        std::pair{F::menlo, std::string_view("menlo")},
        std::pair{F::monaspaceNeon, std::string_view("monaspaceNeon")},
        std::pair{F::notoMono, std::string_view("notoMono")},
        std::pair{F::recMonoDuotone, std::string_view("recMonoDuotone")},
        std::pair{F::sourceCodePro, std::string_view("sourceCodePro")},
    };
};
