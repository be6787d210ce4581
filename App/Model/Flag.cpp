#include "App/Model/Flag.h"

namespace tarn {

std::string_view rawValue(Flag flag) { return foundation::caseName(flag); }
std::optional<Flag> flagFromRawValue(std::string_view raw) { return foundation::caseNamed<Flag>(raw); }

std::string_view title(Flag flag) {
    switch (flag) {
        case Flag::orange: return "Orange";
        case Flag::red: return "Red";
        case Flag::purple: return "Purple";
        case Flag::blue: return "Blue";
        case Flag::yellow: return "Yellow";
        case Flag::green: return "Green";
    }
    return {};
}

colors::SystemColor color(Flag flag) {
    switch (flag) {
        case Flag::orange: return colors::systemOrange;
        case Flag::red: return colors::systemRed;
        case Flag::purple: return colors::systemPurple;
        case Flag::blue: return colors::systemBlue;
        case Flag::yellow: return colors::systemYellow;
        case Flag::green: return colors::systemGreen;
    }
    return colors::label;
}

}  // namespace tarn
