#pragma once
// The content family of a message body, by its Content-Type.

#include <array>
#include <optional>
#include <string_view>

#include "Platform/Foundation/Coding.h"

namespace tarn {

// The content family of a body, by its Content-Type. Stored as its raw text.
enum class Family { html, form, script, json, xml, css, text, font, media, other };

inline constexpr std::array allFamilies{Family::html, Family::form, Family::script, Family::json, Family::xml,
                                        Family::css,  Family::text, Family::font,   Family::media, Family::other};

std::string_view rawValue(Family family);
std::optional<Family> familyFromRawValue(std::string_view raw);
std::string_view title(Family family);
// The extension a body of this family gets when written out as a file; none for form, font, media, other.
std::optional<std::string_view> fileExtension(Family family);
// The content types the family stands for, as display text.
std::string_view mimeTypesText(Family family);
// The family of a Content-Type value; `other` when nothing fits. Type and subtype compare exactly, case and
// white space included; parameters are ignored.
Family familyForContentType(std::string_view contentType);

}  // namespace tarn

template <> struct foundation::EnumCases<tarn::Family> {
    static constexpr EnumForm form = EnumForm::rawText;
    static constexpr std::array cases{
        std::pair{tarn::Family::html, std::string_view("html")},
        std::pair{tarn::Family::form, std::string_view("form")},
        std::pair{tarn::Family::script, std::string_view("script")},
        std::pair{tarn::Family::json, std::string_view("json")},
        std::pair{tarn::Family::xml, std::string_view("xml")},
        std::pair{tarn::Family::css, std::string_view("css")},
        std::pair{tarn::Family::text, std::string_view("text")},
        std::pair{tarn::Family::font, std::string_view("font")},
        std::pair{tarn::Family::media, std::string_view("media")},
        std::pair{tarn::Family::other, std::string_view("other")},
    };
};

