#include "App/History/EntryRows.h"

namespace tarn {

ui::Color color(Statuses statuses) {
    switch (statuses) {
        case Statuses::oneHundreds: return ui::Color::systemGray();
        case Statuses::twoHundreds: return ui::Color::systemGreen();
        case Statuses::threeHundreds: return ui::Color::systemYellow();
        case Statuses::fourHundreds: return ui::Color::systemOrange();
        case Statuses::fiveHundreds: return ui::Color::systemRed();
    }
    return ui::Color::systemRed();
}

}  // namespace tarn
