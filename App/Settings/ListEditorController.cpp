#include "App/Settings/ListEditorController.h"

#include <algorithm>

#include "App/Model/Text.h"
#include "App/Shell/Alerts.h"

namespace tarn {

const std::string ListEditorController::toggleFooter = "Select to enable and swipe to delete items.";

ListEditorController::ListEditorController(std::string name, std::string namePlural, ui::TableViewStyle style)
    : ui::TableViewController(style), itemName(std::move(name)), itemNamePlural(std::move(namePlural)) {
    defineAction("add:", [this](ui::Sender) { add(); });
    defineAction("done:", [this](ui::Sender) { dismiss(true); });
}

void ListEditorController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle(itemNamePlural);
    navigationItem().largeTitleDisplayMode = ui::NavigationItem::LargeTitleDisplayMode::never;
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::add, this, "add:"));
}

std::vector<std::shared_ptr<ui::KeyCommand>> ListEditorController::keyCommands() const { return closeKeyCommands(); }

std::string ListEditorController::addRowTitle() const { return "Add " + lowercased(itemName); }

void ListEditorController::showEnabled(ui::TableViewCell& cell, bool isEnabled) {
    cell.imageView()->image = ui::Image::systemName(isEnabled ? "checkmark.circle.fill" : "circle",
                                                    ui::SymbolConfiguration::preferringMulticolor());
    cell.imageView()->tintColor = isEnabled ? ui::Color::link() : ui::Color::tertiaryLabel();
}

void ListEditorController::showAddImage(ui::TableViewCell& cell) {
    cell.imageView()->image = ui::Image::systemName("plus.circle.fill", ui::SymbolConfiguration::preferringMulticolor());
    cell.imageView()->tintColor.reset();
}

void ListEditorController::styleText(ui::TableViewCell& cell) {
    cell.textLabel()->font = ui::Font::preferredFont(ui::TextStyle::body);
    cell.textLabel()->textColor = ui::Color::label();
    if (ui::Label* detail = cell.detailTextLabel()) {
        detail->font = ui::Font::preferredFont(ui::TextStyle::body);
        detail->textColor = ui::Color::secondaryLabel();
    }
    cell.selectionStyle = ui::TableViewCellSelectionStyle::standard;
    cell.accessoryType = ui::TableViewCellAccessoryType::none;
}

ui::SwipeActionsConfiguration ListEditorController::deleteActions(std::function<void()> deleting) {
    auto remove = ui::ContextualAction::make(
        ui::ContextualActionStyle::destructive, "Delete",
        [deleting = std::move(deleting)](ui::ContextualAction&, ui::View&, std::function<void(bool)> completion) {
            completion(true);
            deleting();
        });
    remove->image = ui::Image::systemName("trash");
    remove->backgroundColor = ui::Color::systemRed();
    return {{remove}, true};
}

ui::IndexPath ListEditorController::moveTarget(ui::TableView& table, const ui::IndexPath& from, const ui::IndexPath& proposed) {
    if (proposed.section != from.section) return from;
    const int lastItem = std::max(table.numberOfRowsInSection(from.section) - 2, 0);
    return {from.section, std::clamp(proposed.row, 0, lastItem)};
}

void ListEditorController::showAddedRow(std::size_t index, bool othersKeptOrder) {
    ui::TableView& table = tableView();
    const ui::IndexPath row{0, static_cast<int>(index)};
    if (othersKeptOrder) table.insertRows({row}, ui::TableViewRowAnimation::automatic);
    else table.reloadData();
    table.scrollToRow(row, ui::TableViewScrollPosition::none, true);
}

}  // namespace tarn
