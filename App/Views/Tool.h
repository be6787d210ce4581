#pragma once
// The tools a document offers. The sidebar lists History and Sockets; the other kinds are never listed.

#include <array>
#include <optional>
#include <string>

#include "Platform/UI/Appearance.h"

namespace tarn {

enum class Tool { history = 0, websocket = 1, intercept = 2, transform = 3, diff = 4, test = 5, editor = 6 };

inline constexpr std::array allTools{Tool::history,   Tool::websocket, Tool::intercept, Tool::transform,
                                     Tool::diff,      Tool::test,      Tool::editor};

// None outside 0...6.
std::optional<Tool> toolFromRawValue(int rawValue);
std::string toolTitle(Tool tool);
// System symbols for the first four; the others are images of the app, looked up by name.
ui::Image toolImage(Tool tool);

}  // namespace tarn
