#include "App/Settings/KeyValueController.h"

#include "App/Shell/Alerts.h"
#include "App/Shell/SharedCells.h"

namespace tarn {

namespace {

// Appends a pair from the two-field prompt, shows its row and scrolls to it.
template <class Item> void appendPair(ui::TableView& table, std::vector<Item>& items, std::optional<std::string> key,
                                      std::optional<std::string> value) {
    items.push_back({key.value_or(""), value.value_or(""), true});
    const ui::IndexPath row{0, static_cast<int>(items.size()) - 1};
    table.insertRows({row}, ui::TableViewRowAnimation::automatic);
    table.scrollToRow(row, ui::TableViewScrollPosition::none, true);
}

template <class Item> void showPair(ui::TableViewCell& cell, const Item& item) {
    cell.textLabel()->setText(item.key);
    cell.detailTextLabel()->setText(item.value);
}

}  // namespace

KeyValueController::KeyValueController(std::string name, std::string namePlural, std::string addTitleValue,
                                       std::string editTitleValue, std::string keyPlaceholderValue,
                                       std::string valuePlaceholderValue, std::vector<Item> itemsValue,
                                       std::optional<std::string> headerValue, std::optional<std::string> footerValue,
                                       bool allowMoveValue)
    : ListEditorController(std::move(name), std::move(namePlural), ui::TableViewStyle::insetGrouped),
      addTitle(std::move(addTitleValue)),
      editTitle(std::move(editTitleValue)),
      keyPlaceholder(std::move(keyPlaceholderValue)),
      valuePlaceholder(std::move(valuePlaceholderValue)),
      header(std::move(headerValue)),
      footer(std::move(footerValue)),
      items(std::move(itemsValue)),
      allowMove(allowMoveValue) {}

KeyValueController::~KeyValueController() { ui::printDeinit("KeyValueController"); }

void KeyValueController::viewDidLoad() {
    ListEditorController::viewDidLoad();
    ui::TableView& table = tableView();
    table.setEditing(true, false);
    table.allowsSelectionDuringEditing = true;
    table.registerClass<ui::TableViewCell>(defaultCell);
    table.registerClass<DetailCell>(detailCell);
}

void KeyValueController::changed() {
    if (updating) updating(items);
}

std::shared_ptr<ui::TableViewCell> KeyValueController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (isPair(indexPath)) {
        auto cell = table.dequeueReusableCell(detailCell, indexPath);
        styleText(*cell);
        showPair(*cell, items[static_cast<std::size_t>(indexPath.row)]);
        return cell;
    }
    auto cell = table.dequeueReusableCell(defaultCell, indexPath);
    styleText(*cell);
    cell->textLabel()->setText(addTitle);
    return cell;
}

ui::TableViewCellEditingStyle KeyValueController::editingStyleForRowAt(ui::TableView&, const ui::IndexPath& indexPath) {
    return isPair(indexPath) ? ui::TableViewCellEditingStyle::remove : ui::TableViewCellEditingStyle::insert;
}

void KeyValueController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (isPair(indexPath)) edit(static_cast<std::size_t>(indexPath.row));
    else add();
}

void KeyValueController::commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                            const ui::IndexPath& indexPath) {
    if (style == ui::TableViewCellEditingStyle::insert && !isPair(indexPath)) {
        add();
    } else if (style == ui::TableViewCellEditingStyle::remove && isPair(indexPath)) {
        items.erase(items.begin() + indexPath.row);
        table.deleteRows({indexPath}, ui::TableViewRowAnimation::automatic);
        changed();
    }
}

void KeyValueController::moveRowAt(ui::TableView& table, const ui::IndexPath& from, const ui::IndexPath& to) {
    if (!allowMove || !isPair(from)) return;
    const ui::IndexPath target = moveTarget(table, from, to);
    if (target == from) return;
    moveElement(items, static_cast<std::size_t>(from.row), static_cast<std::size_t>(target.row));
    changed();
}

void KeyValueController::add() {
    showTextFieldsAlert(*this, addTitle, std::nullopt, std::nullopt, std::nullopt, keyPlaceholder, valuePlaceholder,
                        [weak = ui::Weak<KeyValueController>(this)](std::optional<std::string> key, std::optional<std::string> value) {
                            if (!weak) return;
                            appendPair(weak->tableView(), weak->items, std::move(key), std::move(value));
                            weak->changed();
                        });
}

void KeyValueController::edit(std::size_t index) {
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
    : ListEditorController(std::move(name), std::move(namePlural), ui::TableViewStyle::insetGrouped),
      keyPlaceholder(std::move(keyPlaceholderValue)),
      valuePlaceholder(std::move(valuePlaceholderValue)),
      items(std::move(itemsValue)) {}

EnabledKeyValueController::~EnabledKeyValueController() { ui::printDeinit("EnabledKeyValueController"); }

void EnabledKeyValueController::viewDidLoad() {
    ListEditorController::viewDidLoad();
    tableView().registerClass<ui::TableViewCell>(defaultCell);
    tableView().registerClass<DetailCell>(detailCell);
}

void EnabledKeyValueController::changed() {
    if (updating) updating(items);
}

std::shared_ptr<ui::TableViewCell> EnabledKeyValueController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < items.size()) {
        auto cell = table.dequeueReusableCell(detailCell, indexPath);
        styleText(*cell);
        showPair(*cell, items[row]);
        showEnabled(*cell, items[row].isEnabled);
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
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= items.size()) {
        add();
        return;
    }
    items[row].isEnabled = !items[row].isEnabled;
    if (ui::TableViewCell* cell = table.cellForRowAt(indexPath)) showEnabled(*cell, items[row].isEnabled);
    changed();
}

void EnabledKeyValueController::add() {
    showTextFieldsAlert(*this, addPromptTitle(), std::nullopt, std::nullopt, std::nullopt, keyPlaceholder, valuePlaceholder,
                        [weak = ui::Weak<EnabledKeyValueController>(this)](std::optional<std::string> key,
                                                                          std::optional<std::string> value) {
                            if (!weak) return;
                            appendPair(weak->tableView(), weak->items, std::move(key), std::move(value));
                            weak->changed();
                        });
}

std::optional<ui::SwipeActionsConfiguration> EnabledKeyValueController::trailingSwipeActionsConfigurationForRowAt(
    ui::TableView&, const ui::IndexPath& indexPath) {
    if (static_cast<std::size_t>(indexPath.row) >= items.size()) return std::nullopt;
    return deleteActions([weak = ui::Weak<EnabledKeyValueController>(this), indexPath] {
        if (!weak || static_cast<std::size_t>(indexPath.row) >= weak->items.size()) return;
        weak->items.erase(weak->items.begin() + indexPath.row);
        weak->tableView().deleteRows({indexPath}, ui::TableViewRowAnimation::automatic);
        weak->changed();
    });
}

}  // namespace tarn
