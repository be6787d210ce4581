#pragma once
// A user's colour mark on a recorded entry or message.

#include <array>
#include <optional>
#include <string_view>

#include "Platform/Colors/SystemColor.h"
#include "Platform/Foundation/Coding.h"

namespace tarn {

// A user's colour mark on an entry or message. Stored as its raw text; unknown texts read as orange.
enum class Flag { orange, red, purple, blue, yellow, green };

inline constexpr std::array allFlags{Flag::orange, Flag::red, Flag::purple, Flag::blue, Flag::yellow, Flag::green};

std::string_view rawValue(Flag flag);
std::optional<Flag> flagFromRawValue(std::string_view raw);
std::string_view title(Flag flag);
colors::SystemColor color(Flag flag);

}  // namespace tarn

template <> struct foundation::EnumCases<tarn::Flag> {
    static constexpr EnumForm form = EnumForm::rawText;
    static constexpr std::array cases{
        std::pair{tarn::Flag::orange, std::string_view("orange")},
        std::pair{tarn::Flag::red, std::string_view("red")},
        std::pair{tarn::Flag::purple, std::string_view("purple")},
        std::pair{tarn::Flag::blue, std::string_view("blue")},
        std::pair{tarn::Flag::yellow, std::string_view("yellow")},
        std::pair{tarn::Flag::green, std::string_view("green")},
    };
};

// Flags are lenient: stored texts from other versions read as orange rather than failing the record.
template <> struct foundation::Coding<tarn::Flag> {
    static Value encode(tarn::Flag flag) { return std::string(tarn::rawValue(flag)); }
    static tarn::Flag decode(const Decoder& d) {
        return tarn::flagFromRawValue(Coding<std::string>::decode(d)).value_or(tarn::Flag::orange);
    }
};
