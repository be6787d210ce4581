#include "App/Settings/KeyValueController.h"

#include "App/Views/Alerts.h"
#include "App/Views/SharedCells.h"

namespace tarn {

KeyValueListController::KeyValueListController(std::string name, std::string namePlural, std::string keyPlaceholderValue,
                                               std::string valuePlaceholderValue, std::vector<Item> itemsValue)
    : ListEditorController(std::move(name), std::move(namePlural), ui::TableViewStyle::insetGrouped),
      keyPlaceholder(std::move(keyPlaceholderValue)),
      valuePlaceholder(std::move(valuePlaceholderValue)),
      items(std::move(itemsValue)) {}

void KeyValueListController::viewDidLoad() {
    ListEditorController::viewDidLoad();
    tableView().registerClass<ui::TableViewCell>(defaultCell);
    tableView().registerClass<DetailCell>(detailCell);
}

void KeyValueListController::changed() {
    if (updating) updating(items);
}

void KeyValueListController::promptForPair(std::string title) {
    showTextFieldsAlert(*this, std::move(title), std::nullopt, std::nullopt, std::nullopt, keyPlaceholder, valuePlaceholder,
                        [weak = ui::Weak<KeyValueListController>(this)](std::optional<std::string> key,
                                                                       std::optional<std::string> value) {
                            if (!weak) return;
                            weak->items.push_back({key.value_or(""), value.value_or(""), true});
                            const ui::IndexPath row{0, static_cast<int>(weak->items.size()) - 1};
                            weak->tableView().insertRows({row}, ui::TableViewRowAnimation::automatic);
                            weak->tableView().scrollToRow(row, ui::TableViewScrollPosition::none, true);
                            weak->changed();
                        });
}

std::shared_ptr<ui::TableViewCell> KeyValueListController::pairCell(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(detailCell, indexPath);
    styleText(*cell);
    const Item& item = items[static_cast<std::size_t>(indexPath.row)];
    cell->textLabel()->setText(item.key);
    cell->detailTextLabel()->setText(item.value);
    return cell;
}

KeyValueController::KeyValueController(std::string name, std::string namePlural, std::string addTitleValue,
                                       std::string editTitleValue, std::string keyPlaceholderValue,
                                       std::string valuePlaceholderValue, std::vector<Item> itemsValue,
                                       std::optional<std::string> headerValue, std::optional<std::string> footerValue,
                                       bool allowMoveValue)
    : KeyValueListController(std::move(name), std::move(namePlural), std::move(keyPlaceholderValue),
                             std::move(valuePlaceholderValue), std::move(itemsValue)),
      addTitle(std::move(addTitleValue)),
      editTitle(std::move(editTitleValue)),
      header(std::move(headerValue)),
      footer(std::move(footerValue)),
      allowMove(allowMoveValue) {}

KeyValueController::~KeyValueController() { ui::printDeinit("KeyValueController"); }

void KeyValueController::viewDidLoad() {
    KeyValueListController::viewDidLoad();
    tableView().setEditing(true, false);
    tableView().allowsSelectionDuringEditing = true;
}

std::shared_ptr<ui::TableViewCell> KeyValueController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (isItem(indexPath)) return pairCell(table, indexPath);
    auto cell = table.dequeueReusableCell(defaultCell, indexPath);
    styleText(*cell);
    cell->textLabel()->setText(addTitle);
    return cell;
}

void KeyValueController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (!isItem(indexPath)) {
        add();
        return;
    }
    const auto index = static_cast<std::size_t>(indexPath.row);
    showTextFieldsAlert(*this, editTitle, std::nullopt, items[index].key, items[index].value, keyPlaceholder, valuePlaceholder,
                        [weak = ui::Weak<KeyValueController>(this), index](std::optional<std::string> key,
                                                                          std::optional<std::string> value) {
                            if (!weak || index >= weak->items.size()) return;
                            weak->items[index].key = key.value_or("");
                            weak->items[index].value = value.value_or("");
                            weak->tableView().reloadRows({{0, static_cast<int>(index)}}, ui::TableViewRowAnimation::none);
                            weak->changed();
                        });
}

EnabledKeyValueController::EnabledKeyValueController(std::string name, std::string namePlural, std::string keyPlaceholderValue,
                                                     std::string valuePlaceholderValue, std::vector<Item> itemsValue)
    : KeyValueListController(std::move(name), std::move(namePlural), std::move(keyPlaceholderValue),
                             std::move(valuePlaceholderValue), std::move(itemsValue)) {}

EnabledKeyValueController::~EnabledKeyValueController() { ui::printDeinit("EnabledKeyValueController"); }

std::shared_ptr<ui::TableViewCell> EnabledKeyValueController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (isItem(indexPath)) {
        auto cell = pairCell(table, indexPath);
        showEnabled(*cell, items[static_cast<std::size_t>(indexPath.row)].isEnabled);
        return cell;
    }
    auto cell = table.dequeueReusableCell(defaultCell, indexPath);
    styleText(*cell);
    cell->textLabel()->setText(addRowTitle());
    showAddImage(*cell);
    return cell;
}

void EnabledKeyValueController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (!isItem(indexPath)) {
        add();
        return;
    }
    Item& item = items[static_cast<std::size_t>(indexPath.row)];
    item.isEnabled = !item.isEnabled;
    if (ui::TableViewCell* cell = table.cellForRowAt(indexPath)) showEnabled(*cell, item.isEnabled);
    changed();
}

}  // namespace tarn
