#include "App/Model/Family.h"

#include <algorithm>
#include <vector>

namespace tarn {

namespace {
struct FamilyTexts {
    std::string_view title;
    std::optional<std::string_view> fileExtension;
    std::string_view mimeTypes;
};

constexpr FamilyTexts familyTexts(Family family) {
    switch (family) {
        case Family::html: return {"HTML", "html", "text/html, application/xhtml+xml"};
        case Family::form: return {"Form", std::nullopt, "application/x-www-form-urlencoded"};
        case Family::script: return {"JavaScript", "js", "text/javascript, application/javascript"};
        case Family::json: return {"JSON", "json", "application/json"};
        case Family::xml: return {"XML", "xml", "application/xml, text/xml"};
        case Family::css: return {"CSS", "css", "text/css"};
        case Family::text: return {"Text", "txt", "text/plain"};
        case Family::font: return {"Font", std::nullopt, "font/"};
        case Family::media: return {"Media", std::nullopt, "audio/, image/, video/, model/"};
        case Family::other: return {"Other", std::nullopt, ""};
    }
    return {};
}

std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

struct SubtypeRule {
    std::string_view type;
    std::string_view subtype;
    Family family;
};

// Tried in order; the first row whose type and subtype equal the value's decides.
constexpr SubtypeRule kSubtypes[] = {
    {"application", "javascript", Family::script},
    {"application", "x-javascript", Family::script},
    {"application", "ecmascript", Family::script},
    {"application", "json", Family::json},
    {"application", "vnd.ms-fontobject", Family::font},
    {"application", "xml", Family::xml},
    {"application", "x-www-form-urlencoded", Family::form},
    {"application", "xhtml+xml", Family::html},
    {"text", "css", Family::css},
    {"text", "html", Family::html},
    {"text", "javascript", Family::script},
    {"text", "plain", Family::text},
    {"text", "xml", Family::xml},
    {"multipart", "form-data", Family::form},
};
}  // namespace

std::string_view rawValue(Family family) { return foundation::caseName(family); }
std::optional<Family> familyFromRawValue(std::string_view raw) { return foundation::caseNamed<Family>(raw); }
std::string_view title(Family family) { return familyTexts(family).title; }
std::optional<std::string_view> fileExtension(Family family) { return familyTexts(family).fileExtension; }
std::string_view mimeTypesText(Family family) { return familyTexts(family).mimeTypes; }

Family familyForContentType(std::string_view contentType) {
    const auto parameters = nonEmptyPieces(contentType, ';');
    if (parameters.empty()) return Family::other;
    const auto parts = nonEmptyPieces(parameters.front(), '/');
    if (parts.size() != 2) return Family::other;
    const std::string_view type = parts[0], subtype = parts[1];
    for (const SubtypeRule& rule : kSubtypes)
        if (rule.type == type && rule.subtype == subtype) return rule.family;
    if (type == "font") return Family::font;
    if (type == "audio" || type == "image" || type == "video" || type == "model") return Family::media;
    return Family::other;
}

}  // namespace tarn
