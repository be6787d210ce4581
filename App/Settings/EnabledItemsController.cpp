#include "App/Settings/EnabledItemsController.h"

#include <algorithm>

#include "App/Shell/Alerts.h"
#include "App/Shell/SelectionController.h"

namespace tarn {

void sortByName(std::vector<EnabledItem>& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const EnabledItem& a, const EnabledItem& b) { return localizedStandardLess(a.name, b.name); });
}

std::optional<std::size_t> firstIndexOfName(const std::vector<EnabledItem>& items, std::string_view name) {
    for (std::size_t index = 0; index < items.size(); ++index)
        if (items[index].name == name) return index;
    return std::nullopt;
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
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.section == 1) {
        cell->textLabel()->setText("Restore All Defaults");
        cell->imageView()->image.reset();
        cell->imageView()->tintColor.reset();
    } else if (row < items.size()) {
        cell->textLabel()->setText(items[row].name);
        showEnabled(*cell, items[row].isEnabled);
    } else {
        cell->textLabel()->setText(addRowTitle());
        showAddImage(*cell);
    }
    return cell;
}

void EnabledItemsController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.section == 1) {
        if (!defaults) return;
        items = *defaults;
        table.reloadData();
        changed();
    } else if (row < items.size()) {
        items[row].isEnabled = !items[row].isEnabled;
        if (ui::TableViewCell* cell = table.cellForRowAt(indexPath)) showEnabled(*cell, items[row].isEnabled);
        changed();
    } else {
        add();
    }
}

void EnabledItemsController::add() {
    showTextFieldAlert(*this, addPromptTitle(), std::nullopt, std::nullopt, itemPlaceholder, ui::TextAutocapitalizationType::none,
                       ui::KeyboardType::URL, nullptr, [weak = ui::Weak<EnabledItemsController>(this)](std::string text) {
                           if (weak) weak->addItem(text);
                       });
}

void EnabledItemsController::addItem(const std::string& name) {
    if (firstIndexOfName(items, name)) {
        showAlert(*this, "Item already exists", std::nullopt);
        return;
    }
    const auto [index, othersKeptOrder] = appendSorted(items, EnabledItem{name, true}, [](const EnabledItem& a, const EnabledItem& b) {
        return localizedStandardLess(a.name, b.name);
    });
    showAddedRow(index, othersKeptOrder);
    changed();
}

std::optional<ui::SwipeActionsConfiguration> EnabledItemsController::trailingSwipeActionsConfigurationForRowAt(
    ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section != 0 || static_cast<std::size_t>(indexPath.row) >= items.size()) return std::nullopt;
    return deleteActions([weak = ui::Weak<EnabledItemsController>(this), indexPath] {
        if (!weak || static_cast<std::size_t>(indexPath.row) >= weak->items.size()) return;
        weak->items.erase(weak->items.begin() + indexPath.row);
        weak->tableView().deleteRows({indexPath}, ui::TableViewRowAnimation::automatic);
        weak->changed();
    });
}

}  // namespace tarn
