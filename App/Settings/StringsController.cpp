#include "App/Settings/StringsController.h"

#include <algorithm>

#include "App/Shell/Alerts.h"
#include "App/Shell/SelectionController.h"

namespace tarn {

StringsController::StringsController(std::string name, std::string namePlural, std::string placeholder,
                                     std::vector<std::string> stringsValue, std::optional<std::vector<std::string>> defaultsValue,
                                     bool allowMoveValue)
    : ListEditorController(std::move(name), std::move(namePlural), ui::TableViewStyle::insetGrouped),
      itemPlaceholder(std::move(placeholder)),
      strings(std::move(stringsValue)),
      defaults(std::move(defaultsValue)),
      allowMove(allowMoveValue) {}

StringsController::~StringsController() { ui::printDeinit("StringsController"); }

void StringsController::viewDidLoad() {
    ListEditorController::viewDidLoad();
    ui::TableView& table = tableView();
    table.setEditing(true, false);
    table.allowsSelectionDuringEditing = true;
    table.registerClass<ui::TableViewCell>(defaultCell);
}

void StringsController::changed() {
    if (updating) updating(strings);
}

int StringsController::numberOfRowsInSection(ui::TableView&, int section) {
    return section == 0 ? static_cast<int>(strings.size()) + 1 : 1;
}

std::shared_ptr<ui::TableViewCell> StringsController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(defaultCell, indexPath);
    styleText(*cell);
    cell->imageView()->image.reset();
    if (indexPath.section == 1) cell->textLabel()->setText("Restore All Defaults");
    else if (isString(indexPath)) cell->textLabel()->setText(strings[static_cast<std::size_t>(indexPath.row)]);
    else cell->textLabel()->setText(addRowTitle());
    return cell;
}

ui::TableViewCellEditingStyle StringsController::editingStyleForRowAt(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section == 1) return ui::TableViewCellEditingStyle::none;
    return isString(indexPath) ? ui::TableViewCellEditingStyle::remove : ui::TableViewCellEditingStyle::insert;
}

bool StringsController::canMoveRowAt(ui::TableView&, const ui::IndexPath& indexPath) { return allowMove && isString(indexPath); }

void StringsController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.section == 1) {
        if (!defaults) return;
        strings = *defaults;
        table.reloadData();
        changed();
    } else if (isString(indexPath)) {
        edit(static_cast<std::size_t>(indexPath.row));
    } else {
        add();
    }
}

void StringsController::commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                           const ui::IndexPath& indexPath) {
    if (style == ui::TableViewCellEditingStyle::insert && indexPath.section == 0 && !isString(indexPath)) {
        add();
    } else if (style == ui::TableViewCellEditingStyle::remove && isString(indexPath)) {
        strings.erase(strings.begin() + indexPath.row);
        table.deleteRows({indexPath}, ui::TableViewRowAnimation::automatic);
        changed();
    }
}

void StringsController::moveRowAt(ui::TableView& table, const ui::IndexPath& from, const ui::IndexPath& to) {
    if (!allowMove || !isString(from)) return;
    const ui::IndexPath target = moveTarget(table, from, to);
    if (target == from) return;
    moveElement(strings, static_cast<std::size_t>(from.row), static_cast<std::size_t>(target.row));
    changed();
}

void StringsController::add() {
    showTextFieldAlert(*this, addPromptTitle(), std::nullopt, std::nullopt, itemPlaceholder, ui::TextAutocapitalizationType::none,
                       ui::KeyboardType::URL, nullptr, [weak = ui::Weak<StringsController>(this)](std::string text) {
                           if (weak) weak->addString(text);
                       });
}

void StringsController::addString(const std::string& text) {
    if (std::find(strings.begin(), strings.end(), text) != strings.end()) {
        showAlert(*this, "Item already exists", std::nullopt);
        return;
    }
    const auto [index, othersKeptOrder] = appendSorted(strings, text, localizedStandardLess);
    showAddedRow(index, othersKeptOrder);
    changed();
}

void StringsController::edit(std::size_t index) {
    showTextFieldAlert(*this, "Edit " + itemName, std::nullopt, strings[index], itemPlaceholder,
                       ui::TextAutocapitalizationType::none, ui::KeyboardType::URL, nullptr,
                       [weak = ui::Weak<StringsController>(this), index](std::string text) {
                           if (!weak || index >= weak->strings.size()) return;
                           weak->strings[index] = std::move(text);
                           weak->tableView().reloadRows({{0, static_cast<int>(index)}}, ui::TableViewRowAnimation::none);
                           weak->changed();
                       });
}

}  // namespace tarn
