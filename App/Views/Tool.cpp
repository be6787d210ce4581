#include "App/Views/Tool.h"

namespace tarn {

std::optional<Tool> toolFromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue >= static_cast<int>(allTools.size())) return std::nullopt;
    return allTools[static_cast<std::size_t>(rawValue)];
}

std::string toolTitle(Tool tool) {
    switch (tool) {
    case Tool::history: return "History";
    case Tool::websocket: return "Sockets";
    case Tool::intercept: return "Intercept";
    case Tool::transform: return "Transform";
    case Tool::diff: return "Diff";
    case Tool::test: return "Test";
    case Tool::editor: return "Editor";
    }
    return {};
}

ui::Image toolImage(Tool tool) {
    switch (tool) {
    case Tool::history: return ui::Image::systemName("clock.arrow.circlepath");
    case Tool::websocket: return ui::Image::systemName("arrow.left.arrow.right");
    case Tool::intercept: return ui::Image::systemName("dot.scope");
    case Tool::transform: return ui::Image::systemName("bolt.fill");
    case Tool::diff: return ui::Image::named("arrow.2.squarepath.2");
    case Tool::test: return ui::Image::named("checkmark.diamond.fill");
    case Tool::editor: return ui::Image::named("square.and.pencil");
    }
    return ui::Image::named("");
}

}  // namespace tarn
