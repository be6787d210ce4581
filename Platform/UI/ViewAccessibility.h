#pragma once
// What assistive technology is told of a view besides its label: whether it heads a column (and how that
// column is sorted, as its value says), whether a person adjusts its value with keys (a column's width at its
// edge), and the value itself. It lives beside the view for as long as the view does; a renderer reads it with
// the view's other properties (`View::encodeProperties`), and sends a person's adjustment with `adjust`.
//
//   auto& edge = ui::accessibility(*handle);
//   edge.adjustable = true;
//   edge.value = "120";
//   edge.adjust = [](bool up) { ... };

#include <functional>
#include <optional>
#include <string>

namespace ui {

class View;

struct ViewAccessibility {
    bool header = false;
    bool adjustable = false;
    std::optional<std::string> value;
    // A step up (true) or down: an adjustable view's adjustment by keys.
    std::function<void(bool)> adjust;
};

// The view's, made on first use (main thread only).
ViewAccessibility& accessibility(View& view);
// The view's when it was given any, else null.
ViewAccessibility* accessibilityOf(const View& view);

}  // namespace ui
