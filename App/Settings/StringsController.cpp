#include "App/Settings/StringsController.h"

#include <algorithm>

#include "App/Views/Alerts.h"
#include "App/Views/SelectionController.h"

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
    if (indexPath.section == 1) cell->textLabel()->setText("Restore All Defaults");
    else if (isItem(indexPath)) cell->textLabel()->setText(strings[static_cast<std::size_t>(indexPath.row)]);
    else cell->textLabel()->setText(addRowTitle());
    return cell;
}

void StringsController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.section == 1) {
        if (!defaults) return;
        strings = *defaults;
        table.reloadData();
        changed();
    } else if (isItem(indexPath)) {
        const auto index = static_cast<std::size_t>(indexPath.row);
        // An edit neither refuses a string that is already there nor sorts.
        promptForText("Edit " + itemName, strings[index], itemPlaceholder, [index](ListEditorController& self, std::string text) {
            auto& screen = static_cast<StringsController&>(self);
            if (index >= screen.strings.size()) return;
            screen.strings[index] = std::move(text);
            screen.tableView().reloadRows({{0, static_cast<int>(index)}}, ui::TableViewRowAnimation::none);
            screen.changed();
        });
    } else {
        add();
    }
}

void StringsController::add() {
    promptForText(addPromptTitle(), std::nullopt, itemPlaceholder, [](ListEditorController& self, std::string text) {
        static_cast<StringsController&>(self).addString(text);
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

}  // namespace tarn
