#include "App/Settings/ListEditorController.h"

#include "App/Model/Text.h"
#include "App/Views/Alerts.h"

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

ui::TableViewCellEditingStyle ListEditorController::editingStyleForRowAt(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section != 0) return ui::TableViewCellEditingStyle::none;
    return isItem(indexPath) ? ui::TableViewCellEditingStyle::remove : ui::TableViewCellEditingStyle::insert;
}

void ListEditorController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) {
    if (style == ui::TableViewCellEditingStyle::remove && isItem(indexPath)) deleteItem(indexPath);
    else if (style == ui::TableViewCellEditingStyle::insert && indexPath.section == 0 && !isItem(indexPath)) add();
}

ui::IndexPath ListEditorController::targetIndexPathForMoveFromRowAt(ui::TableView& table, const ui::IndexPath& from,
                                                                  const ui::IndexPath& proposed) {
    if (proposed.section != from.section || !isItem(from)) return from;
    const int lastItem = std::max(table.numberOfRowsInSection(from.section) - 2, 0);
    return {from.section, std::clamp(proposed.row, 0, lastItem)};
}

void ListEditorController::moveRowAt(ui::TableView& table, const ui::IndexPath& from, const ui::IndexPath& to) {
    if (!allowsMove() || !isItem(from)) return;
    const ui::IndexPath target = targetIndexPathForMoveFromRowAt(table, from, to);
    if (target == from) return;
    moveItem(static_cast<std::size_t>(from.row), static_cast<std::size_t>(target.row));
    changed();
}

void ListEditorController::deleteItem(const ui::IndexPath& indexPath) {
    if (!isItem(indexPath)) return;
    removeItem(static_cast<std::size_t>(indexPath.row));
    tableView().deleteRows({indexPath}, ui::TableViewRowAnimation::automatic);
    changed();
}

std::optional<ui::SwipeActionsConfiguration> ListEditorController::deleteSwipe(const ui::IndexPath& indexPath) {
    if (!isItem(indexPath)) return std::nullopt;
    auto remove = ui::ContextualAction::make(
        ui::ContextualActionStyle::destructive, "Delete",
        [weak = ui::Weak<ListEditorController>(this), indexPath](ui::ContextualAction&, ui::View&,
                                                                 std::function<void(bool)> completion) {
            completion(true);
            if (weak) weak->deleteItem(indexPath);
        });
    remove->image = ui::Image::systemName("trash");
    remove->backgroundColor = ui::Color::systemRed();
    return ui::SwipeActionsConfiguration{{remove}, true};
}

void ListEditorController::showAddedRow(std::size_t index, bool othersKeptOrder) {
    ui::TableView& table = tableView();
    const ui::IndexPath row{0, static_cast<int>(index)};
    if (othersKeptOrder) table.insertRows({row}, ui::TableViewRowAnimation::automatic);
    else table.reloadData();
    table.scrollToRow(row, ui::TableViewScrollPosition::none, true);
}

void ListEditorController::promptForText(std::string title, std::optional<std::string> text, std::string placeholder,
                                         std::function<void(ListEditorController&, std::string)> handler) {
    showTextFieldAlert(*this, std::move(title), std::nullopt, std::move(text), std::move(placeholder),
                       ui::TextAutocapitalizationType::none, ui::KeyboardType::URL, nullptr,
                       [weak = ui::Weak<ListEditorController>(this), handler = std::move(handler)](std::string typed) {
                           if (ListEditorController* self = weak.get()) handler(*self, std::move(typed));
                       });
}

std::string ListEditorController::addRowTitle() const { return "Add " + lowercased(itemName); }

void ListEditorController::showEnabled(ui::TableViewCell& cell, bool isEnabled) {
    cell.imageView()->image = ui::Image::systemName(isEnabled ? "checkmark.circle.fill" : "circle",
                                                    ui::SymbolConfiguration::preferringMulticolor());
    cell.imageView()->tintColor = isEnabled ? ui::Color::link() : ui::Color::tertiaryLabel();
    cell.accessibilityTraits = ui::withTrait(cell.accessibilityTraits, ui::AccessibilityTraits::selected, isEnabled);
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
    cell.imageView()->image.reset();
    cell.imageView()->tintColor.reset();
    cell.accessibilityTraits = ui::AccessibilityTraits::none;
    cell.selectionStyle = ui::TableViewCellSelectionStyle::standard;
    cell.accessoryType = ui::TableViewCellAccessoryType::none;
}

}  // namespace tarn
