#include "App/Settings/EnabledItemsController.h"

#include <algorithm>

#include "App/Views/Alerts.h"
#include "App/Views/SelectionController.h"

namespace tarn {

namespace {
bool byName(const EnabledItem& a, const EnabledItem& b) { return localizedStandardLess(a.name, b.name); }
}  // namespace

void sortByName(std::vector<EnabledItem>& items) { std::stable_sort(items.begin(), items.end(), byName); }

std::optional<std::size_t> firstIndexOfName(const std::vector<EnabledItem>& items, std::string_view name) {
    const auto found = std::find_if(items.begin(), items.end(), [name](const EnabledItem& item) { return item.name == name; });
    if (found == items.end()) return std::nullopt;
    return static_cast<std::size_t>(found - items.begin());
}

EnabledItemsController::EnabledItemsController(std::string name, std::string namePlural, std::string placeholder,
                                               std::vector<EnabledItem> itemsValue,
                                               std::optional<std::vector<EnabledItem>> defaultsValue)
    : ListEditorController(std::move(name), std::move(namePlural), ui::TableViewStyle::insetGrouped),
      itemPlaceholder(std::move(placeholder)),
      items(std::move(itemsValue)),
      defaults(std::move(defaultsValue)) {}

EnabledItemsController::~EnabledItemsController() { ui::printDeinit("EnabledItemsController"); }

void EnabledItemsController::viewDidLoad() {
    ListEditorController::viewDidLoad();
    tableView().registerClass<ui::TableViewCell>(defaultCell);
}

void EnabledItemsController::changed() {
    if (updating) updating(items);
}

int EnabledItemsController::numberOfRowsInSection(ui::TableView&, int section) {
    return section == 0 ? static_cast<int>(items.size()) + 1 : 1;
}

std::optional<std::string> EnabledItemsController::titleForFooterInSection(ui::TableView&, int section) {
    if (section == 0) return toggleFooter;
    return std::nullopt;
}

std::shared_ptr<ui::TableViewCell> EnabledItemsController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(defaultCell, indexPath);
    styleText(*cell);
    if (indexPath.section == 1) {
        cell->textLabel()->setText("Restore All Defaults");
    } else if (isItem(indexPath)) {
        const EnabledItem& item = items[static_cast<std::size_t>(indexPath.row)];
        cell->textLabel()->setText(item.name);
        showEnabled(*cell, item.isEnabled);
    } else {
        cell->textLabel()->setText(addRowTitle());
        showAddImage(*cell);
    }
    return cell;
}

void EnabledItemsController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.section == 1) {
        if (!defaults) return;
        items = *defaults;
        table.reloadData();
        changed();
    } else if (isItem(indexPath)) {
        EnabledItem& item = items[static_cast<std::size_t>(indexPath.row)];
        item.isEnabled = !item.isEnabled;
        if (ui::TableViewCell* cell = table.cellForRowAt(indexPath)) showEnabled(*cell, item.isEnabled);
        changed();
    } else {
        add();
    }
}

void EnabledItemsController::add() {
    promptForText(addPromptTitle(), std::nullopt, itemPlaceholder, [](ListEditorController& self, std::string text) {
        static_cast<EnabledItemsController&>(self).addItem(text);
    });
}

void EnabledItemsController::addItem(const std::string& name) {
    if (firstIndexOfName(items, name)) {
        showAlert(*this, "Item already exists", std::nullopt);
        return;
    }
    const auto [index, othersKeptOrder] = appendSorted(items, EnabledItem{name, true}, byName);
    showAddedRow(index, othersKeptOrder);
    changed();
}

}  // namespace tarn
