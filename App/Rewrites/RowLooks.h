#pragma once
// Row looks and actions the rule and cookie screens share.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/UI/TableView.h"

namespace tarn {

// A plain row with a title and a switch as its accessory that sends `action` to `target` when switched.
void configureSwitchRow(ui::TableViewCell& cell, const std::string& title, bool isOn, ui::Responder* target,
                        const ui::Selector& action);
// The filled check mark of a chosen or enabled row, or the empty circle.
void showChecked(ui::TableViewCell& cell, bool checked);
// The same mark on a row that switches its item on and off (a rule): read as a toggle, checked or not.
void showSwitchedOn(ui::TableViewCell& cell, bool isOn);
// A tap anywhere on the screen's view that ends editing (the action `tapped:`) and leaves the touch to the view,
// so that a tap outside a field commits it.
void addEndEditingTap(ui::ViewController& screen);
// A swipe action that reports itself done, then runs `perform`.
std::shared_ptr<ui::ContextualAction> swipeAction(ui::ContextualActionStyle style, const std::string& title,
                                                  const std::string& symbol, ui::Color background,
                                                  std::function<void()> perform);

}  // namespace tarn
