#include "GrammarDeck/HighlightName.h"

#include <string>
#include <vector>

namespace tarn {

std::string_view rawValue(HighlightName name) { return foundation::caseName(name); }

std::optional<HighlightName> highlightName(std::string_view captureName) {
    std::vector<std::string_view> components;
    for (std::size_t start = 0; start <= captureName.size();) {
        std::size_t dot = captureName.find('.', start);
        if (dot == std::string_view::npos) dot = captureName.size();
        if (dot > start) components.push_back(captureName.substr(start, dot - start));
        start = dot + 1;
    }
    while (!components.empty()) {
        std::string joined;
        for (std::string_view component : components) {
            if (!joined.empty()) joined += '.';
            joined += component;
        }
        if (auto name = foundation::caseNamed<HighlightName>(joined)) return name;
        components.pop_back();
    }
    return std::nullopt;
}

}  // namespace tarn
