#pragma once
// The capture names by which the text view picks syntax colours. A grammar's capture name resolves to the
// longest leading run of its dot-separated components that is one of these (keyword.control -> keyword).

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "Platform/Foundation/Coding.h"

namespace tarn {

enum class HighlightName {
    comment,
    function,
    keyword,
    number,
    operator_,
    variable,
    property,
    punctuation,
    string,
    stringSpecialKey,
    httpMethod,
    httpPathComponent,
    httpHash,
    httpStatus,
    httpVersion,
    httpQueryName,
    httpQueryValue,
    httpHeaderName,
    httpHeaderValue,
    tag,
    constant,
    attribute,
};

// The case's capture name.
std::string_view rawValue(HighlightName name);

// The highlight name for a grammar's capture name, or none.
std::optional<HighlightName> highlightName(std::string_view captureName);

}  // namespace tarn

template <> struct foundation::EnumCases<tarn::HighlightName> {
    using H = tarn::HighlightName;
    static constexpr EnumForm form = EnumForm::rawText;
    static constexpr std::array cases{
        std::pair{H::comment, std::string_view("comment")},
        std::pair{H::function, std::string_view("function")},
        std::pair{H::keyword, std::string_view("keyword")},
        std::pair{H::number, std::string_view("number")},
        std::pair{H::operator_, std::string_view("operator")},
        std::pair{H::variable, std::string_view("variable")},
        std::pair{H::property, std::string_view("property")},
        std::pair{H::punctuation, std::string_view("punctuation")},
        std::pair{H::string, std::string_view("string")},
        std::pair{H::stringSpecialKey, std::string_view("string.special.key")},
        std::pair{H::httpMethod, std::string_view("httpMethod")},
        std::pair{H::httpPathComponent, std::string_view("httpPathComponent")},
        std::pair{H::httpHash, std::string_view("httpHash")},
        std::pair{H::httpStatus, std::string_view("httpStatus")},
        std::pair{H::httpVersion, std::string_view("httpVersion")},
        std::pair{H::httpQueryName, std::string_view("httpQueryName")},
        std::pair{H::httpQueryValue, std::string_view("httpQueryValue")},
        std::pair{H::httpHeaderName, std::string_view("httpHeaderName")},
        std::pair{H::httpHeaderValue, std::string_view("httpHeaderValue")},
        std::pair{H::tag, std::string_view("tag")},
        std::pair{H::constant, std::string_view("constant")},
        std::pair{H::attribute, std::string_view("attribute")},
    };
};
