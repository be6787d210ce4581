#include "App/Rewrites/ActionEditController.h"

#include <algorithm>
#include <charconv>

#include "App/Model/Text.h"
#include "App/Rewrites/RowLooks.h"
#include "App/Views/Alerts.h"
#include "App/Views/SharedCells.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace {

const std::string rulesFooter = "Add rules to replace specific strings. Use /text/ to match using a regular expression.";

ui::Font fieldFont() {
    return ui::FontMetrics(ui::TextStyle::body).scaledFont(ui::Font::monospacedSystemFont(15, ui::FontWeight::regular));
}

void styleTexts(ui::TableViewCell& cell) {
    cell.textLabel()->font = ui::Font::preferredFont(ui::TextStyle::body);
    cell.textLabel()->textColor = ui::Color::label();
    cell.textLabel()->textAlignment = ui::TextAlignment::natural;
    if (ui::Label* detail = cell.detailTextLabel()) {
        detail->font = ui::Font::preferredFont(ui::TextStyle::body);
        detail->textColor = ui::Color::secondaryLabel();
        detail->textAlignment = ui::TextAlignment::natural;
    }
}

}  // namespace

ActionEditController::ActionEditController(std::string screenTitle, std::vector<SectionSpec> sections,
                                           ui::CGFloat hiddenSectionHeight)
    : ui::TableViewController(ui::TableViewStyle::insetGrouped),
      sections_(std::move(sections)),
      hiddenSectionHeight_(hiddenSectionHeight) {
    setTitle(std::move(screenTitle));
    defineAction("tapped:", [this](ui::Sender) { view().endEditing(true); });
    defineAction("done:", [this](ui::Sender) { dismiss(true); });
}

void ActionEditController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    navigationItem().largeTitleDisplayMode = ui::NavigationItem::LargeTitleDisplayMode::never;
    addEndEditingTap(*this);
    ui::TableView& table = tableView();
    table.setEditing(true, false);
    table.allowsSelectionDuringEditing = true;
    table.sectionHeaderHeight = 20;
    table.sectionFooterHeight = 20;
    table.registerClass<ui::TableViewCell>(defaultCell);
    table.registerClass<DetailCell>(detailCell);
    table.registerClass<SelectionCell>(selectionCell);
    table.registerClass<TextFieldCell>(textFieldCell);
    table.registerClass<TextViewCell>(textViewCell);
}

std::vector<std::shared_ptr<ui::KeyCommand>> ActionEditController::keyCommands() const { return closeKeyCommands(); }

// Pair lists

std::size_t ActionEditController::PairList::size() const { return replaces ? replaces->size() : headers->size(); }

std::pair<std::string, std::string> ActionEditController::PairList::at(std::size_t index) const {
    if (replaces) return {replaces->at(index).match, replaces->at(index).value};
    return {headers->at(index).name, headers->at(index).value};
}

void ActionEditController::PairList::set(std::size_t index, std::string first, std::string second) {
    if (replaces) replaces->at(index) = {std::move(first), std::move(second)};
    else headers->at(index) = {std::move(first), std::move(second)};
}

void ActionEditController::PairList::append(std::string first, std::string second) {
    if (replaces) replaces->push_back({std::move(first), std::move(second)});
    else headers->push_back({std::move(first), std::move(second)});
}

void ActionEditController::PairList::remove(std::size_t index) {
    if (replaces) replaces->erase(replaces->begin() + static_cast<std::ptrdiff_t>(index));
    else headers->erase(headers->begin() + static_cast<std::ptrdiff_t>(index));
}

namespace {
template <class T, class Allocator> void moveItem(std::vector<T, Allocator>& items, std::size_t from, std::size_t to) {
    T item = std::move(items.at(from));
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(to, items.size())), std::move(item));
}
}  // namespace

void ActionEditController::PairList::move(std::size_t from, std::size_t to) {
    if (replaces) moveItem(*replaces, from, to);
    else moveItem(*headers, from, to);
}

ActionEditController::PairList ActionEditController::listIn(int section) const {
    switch (kindOf(section)) {
        case SectionKind::uriContent:
            if (*fields.uriOption == Rewrite::URIOption::replace) return {fields.uriReplaces, nullptr};
            return {};
        case SectionKind::bodyContent:
            if (*fields.bodyOption == Rewrite::BodyOption::replace) return {fields.bodyReplaces, nullptr};
            return {};
        case SectionKind::headers: return {nullptr, fields.headers};
        default: return {};
    }
}

// Layout

int ActionEditController::numberOfRowsInSection(ui::TableView&, int section) {
    switch (kindOf(section)) {
        case SectionKind::uriOptions:
        case SectionKind::bodyOptions: return 3;
        case SectionKind::status:
        case SectionKind::body: return 1;
        case SectionKind::uriContent:
            if (*fields.uriOption == Rewrite::URIOption::original) return 0;
            break;
        case SectionKind::bodyContent:
            if (*fields.bodyOption == Rewrite::BodyOption::original) return 0;
            break;
        case SectionKind::headers: break;
    }
    const PairList list = listIn(section);
    return list ? static_cast<int>(list.size()) + 1 : 1;
}

ActionEditController::RowKind ActionEditController::rowKind(const ui::IndexPath& indexPath) const {
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= sections_.size()) return RowKind::none;
    switch (kindOf(indexPath.section)) {
        case SectionKind::uriOptions:
        case SectionKind::bodyOptions: return RowKind::option;
        case SectionKind::status: return RowKind::status;
        case SectionKind::body: return RowKind::body;
        default: break;
    }
    if (const PairList list = listIn(indexPath.section)) {
        if (indexPath.row < 0) return RowKind::none;
        return static_cast<std::size_t>(indexPath.row) < list.size() ? RowKind::listItem : RowKind::add;
    }
    if (kindOf(indexPath.section) == SectionKind::uriContent) return RowKind::uri;
    return RowKind::body;
}

std::optional<std::string> ActionEditController::titleForHeaderInSection(ui::TableView&, int section) {
    return sections_.at(static_cast<std::size_t>(section)).header;
}

std::optional<std::string> ActionEditController::titleForFooterInSection(ui::TableView&, int section) {
    switch (kindOf(section)) {
        case SectionKind::uriContent:
            switch (*fields.uriOption) {
                case Rewrite::URIOption::original: return std::nullopt;
                case Rewrite::URIOption::custom: return "Insert custom URI.";
                case Rewrite::URIOption::replace: return rulesFooter;
            }
            return std::nullopt;
        case SectionKind::bodyContent:
            switch (*fields.bodyOption) {
                case Rewrite::BodyOption::original: return std::nullopt;
                case Rewrite::BodyOption::custom:
                    return "Insert custom body data. Body data should be no more than 1 MB in size. Content-Length header "
                           "is automatically updated. Content-Encoding and Transfer-Encoding headers are removed.";
                case Rewrite::BodyOption::replace:
                    return rulesFooter + " Body data is only processed when it can be decoded to UTF-8 string.";
            }
            return std::nullopt;
        default: return sections_.at(static_cast<std::size_t>(section)).footer;
    }
}

std::optional<ui::CGFloat> ActionEditController::hiddenHeight(int section) const {
    const SectionKind kind = kindOf(section);
    if ((kind == SectionKind::uriContent && *fields.uriOption == Rewrite::URIOption::original) ||
        (kind == SectionKind::bodyContent && *fields.bodyOption == Rewrite::BodyOption::original))
        return hiddenSectionHeight_;
    return std::nullopt;
}

void ActionEditController::configureTextField(ui::TextField& field, std::string placeholder, ui::KeyboardType keyboard) const {
    field.font = fieldFont();
    field.textColor = ui::Color::label();
    field.textAlignment = ui::TextAlignment::right;
    field.placeholder = std::move(placeholder);
    field.autocorrectionType = ui::TextTriState::no;
    field.autocapitalizationType = ui::TextAutocapitalizationType::none;
    field.keyboardType = keyboard;
}

std::shared_ptr<ui::TableViewCell> ActionEditController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    switch (rowKind(indexPath)) {
        case RowKind::option: {
            auto cell = table.dequeueReusableCell<SelectionCell>(selectionCell, indexPath);
            const auto row = static_cast<std::size_t>(indexPath.row);
            const bool isURI = kindOf(indexPath.section) == SectionKind::uriOptions;
            const bool checked = isURI ? Rewrite::allURIOptions.at(row) == *fields.uriOption
                                       : Rewrite::allBodyOptions.at(row) == *fields.bodyOption;
            cell->textLabel()->setText(std::string(isURI ? tarn::title(Rewrite::allURIOptions.at(row))
                                                         : tarn::title(Rewrite::allBodyOptions.at(row))));
            cell->detailTextLabel()->setText(std::nullopt);
            styleTexts(*cell);
            cell->setChecked(checked);
            cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
            return cell;
        }
        case RowKind::uri:
        case RowKind::status: {
            auto cell = table.dequeueReusableCell<TextFieldCell>(textFieldCell, indexPath);
            const bool isURI = rowKind(indexPath) == RowKind::uri;
            cell->label->isHidden = false;
            cell->label->textColor = ui::Color::label();
            cell->label->setText(isURI ? "URI" : "Status");
            configureTextField(*cell->textField, isURI ? "/path?foo=bar" : "200",
                               isURI ? ui::KeyboardType::URL : ui::KeyboardType::numbersAndPunctuation);
            cell->textField->accessibilityLabel = isURI ? "URI" : "Status";
            cell->textField->setText(isURI ? *fields.uri : statusText());
            cell->updating = nullptr;
            cell->beginningEditing = nullptr;
            cell->endingEditing = [this, isURI](const std::optional<std::string>& text) {
                if (isURI) commitURI(text);
                else commitStatus(text);
            };
            cell->selectionStyle = ui::TableViewCellSelectionStyle::none;
            cell->accessoryType = ui::TableViewCellAccessoryType::none;
            return cell;
        }
        case RowKind::body: {
            auto cell = table.dequeueReusableCell<TextViewCell>(textViewCell, indexPath);
            shownBody_ = decodeUTF8Lossy(*fields.bodyData);
            cell->textView->text = shownBody_;
            cell->textView->accessibilityLabel = "Body";
            cell->textView->inputAccessoryView =
                ui::Device::current().userInterfaceIdiom == ui::Device::UserInterfaceIdiom::phone ? cell->inputAccessory
                                                                                                  : nullptr;
            cell->updating = nullptr;
            cell->beginningEditing = nullptr;
            cell->endingEditing = [this](const std::optional<std::string>& text) { commitBody(text); };
            cell->selectionStyle = ui::TableViewCellSelectionStyle::none;
            cell->accessoryType = ui::TableViewCellAccessoryType::none;
            return cell;
        }
        case RowKind::listItem: {
            auto cell = table.dequeueReusableCell(detailCell, indexPath);
            const auto [first, second] = listIn(indexPath.section).at(static_cast<std::size_t>(indexPath.row));
            cell->textLabel()->setText(first);
            cell->detailTextLabel()->setText(second);
            styleTexts(*cell);
            cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
            return cell;
        }
        case RowKind::add:
        case RowKind::none: break;
    }
    auto cell = table.dequeueReusableCell(defaultCell, indexPath);
    cell->textLabel()->setText(kindOf(indexPath.section) == SectionKind::headers ? "Add Header" : "Add Rule");
    styleTexts(*cell);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
    return cell;
}

// Editing

ui::TableViewCellEditingStyle ActionEditController::editingStyleForRowAt(ui::TableView&, const ui::IndexPath& indexPath) {
    switch (rowKind(indexPath)) {
        case RowKind::listItem: return ui::TableViewCellEditingStyle::remove;
        case RowKind::add: return ui::TableViewCellEditingStyle::insert;
        default: return ui::TableViewCellEditingStyle::none;
    }
}

bool ActionEditController::canMoveRowAt(ui::TableView&, const ui::IndexPath& indexPath) {
    return rowKind(indexPath) == RowKind::listItem;
}

ui::IndexPath ActionEditController::targetIndexPathForMoveFromRowAt(ui::TableView& table, const ui::IndexPath& from,
                                                                   const ui::IndexPath& proposed) {
    if (proposed.section != from.section || rowKind(from) != RowKind::listItem) return from;
    const int lastItem = table.numberOfRowsInSection(from.section) - 2;
    return {from.section, std::clamp(proposed.row, 0, std::max(lastItem, 0))};
}

void ActionEditController::moveRowAt(ui::TableView& table, const ui::IndexPath& from, const ui::IndexPath& to) {
    PairList list = listIn(from.section);
    if (!list || rowKind(from) != RowKind::listItem) return;
    const ui::IndexPath target = targetIndexPathForMoveFromRowAt(table, from, to);
    if (target == from) return;
    list.move(static_cast<std::size_t>(from.row), static_cast<std::size_t>(target.row));
    changed();
}

void ActionEditController::commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                              const ui::IndexPath& indexPath) {
    const RowKind kind = rowKind(indexPath);
    if (style == ui::TableViewCellEditingStyle::insert && kind == RowKind::add) {
        promptAdd(indexPath.section);
    } else if (style == ui::TableViewCellEditingStyle::remove && kind == RowKind::listItem) {
        listIn(indexPath.section).remove(static_cast<std::size_t>(indexPath.row));
        changed();
        table.deleteRows({indexPath}, ui::TableViewRowAnimation::automatic);
    }
}

void ActionEditController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    switch (rowKind(indexPath)) {
        case RowKind::option: chooseOption(indexPath); break;
        case RowKind::add: promptAdd(indexPath.section); break;
        case RowKind::listItem: promptEdit(indexPath); break;
        default: break;
    }
}

void ActionEditController::chooseOption(const ui::IndexPath& indexPath) {
    ui::TableView& table = tableView();
    for (int row = 0; row < 3; ++row)
        if (auto* cell = dynamic_cast<SelectionCell*>(table.cellForRowAt({indexPath.section, row})))
            cell->setChecked(row == indexPath.row);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (kindOf(indexPath.section) == SectionKind::uriOptions) *fields.uriOption = Rewrite::allURIOptions.at(row);
    else *fields.bodyOption = Rewrite::allBodyOptions.at(row);
    changed();
    // The option's content sits in the section right below its options.
    table.reloadSections({indexPath.section + 1}, ui::TableViewRowAnimation::fade);
}

void ActionEditController::promptAdd(int section) {
    const bool isHeaders = kindOf(section) == SectionKind::headers;
    showTextFieldsAlert(
        *this, isHeaders ? "Add Header" : "Add Rule", std::nullopt, std::nullopt, std::nullopt, isHeaders ? "Name" : "Match",
        isHeaders ? "Value" : "Replace",
        [weak = ui::Weak<ActionEditController>(this), section](std::optional<std::string> first,
                                                              std::optional<std::string> second) {
            if (!weak) return;
            PairList list = weak->listIn(section);
            if (!list) return;
            list.append(first.value_or(""), second.value_or(""));
            weak->changed();
            weak->tableView().insertRows({{section, static_cast<int>(list.size()) - 1}}, ui::TableViewRowAnimation::automatic);
        });
}

void ActionEditController::promptEdit(const ui::IndexPath& indexPath) {
    const bool isHeaders = kindOf(indexPath.section) == SectionKind::headers;
    const auto [first, second] = listIn(indexPath.section).at(static_cast<std::size_t>(indexPath.row));
    showTextFieldsAlert(*this, isHeaders ? "Edit Header" : "Edit Rule", std::nullopt, first, second,
                        isHeaders ? "Name" : "Match", isHeaders ? "Value" : "Replace",
                        [weak = ui::Weak<ActionEditController>(this), indexPath](std::optional<std::string> newFirst,
                                                                                std::optional<std::string> newSecond) {
                            if (!weak) return;
                            PairList list = weak->listIn(indexPath.section);
                            if (!list || static_cast<std::size_t>(indexPath.row) >= list.size()) return;
                            list.set(static_cast<std::size_t>(indexPath.row), newFirst.value_or(""), newSecond.value_or(""));
                            weak->changed();
                            weak->tableView().reloadRows({indexPath}, ui::TableViewRowAnimation::none);
                        });
}

// Commits

std::optional<std::int64_t> ActionEditController::parseStatus(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no plus sign; the minus is left to it so that the lowest value still parses.
    const char* begin = text.front() == '+' ? text.data() + 1 : text.data();
    const auto [ptr, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || ptr != end || !isValidStatus(value)) return std::nullopt;
    return value;
}

ui::TextField* ActionEditController::statusField() {
    for (std::size_t section = 0; section < sections_.size(); ++section) {
        if (sections_[section].kind != SectionKind::status) continue;
        if (auto* cell = dynamic_cast<TextFieldCell*>(tableView().cellForRowAt({static_cast<int>(section), 0})))
            return cell->textField.get();
    }
    return nullptr;
}

void ActionEditController::commitURI(const std::optional<std::string>& text) {
    std::string uri = text.value_or("");
    if (!uri.empty() && uri.front() != '/') {
        uri.insert(uri.begin(), '/');
        for (std::size_t section = 0; section < sections_.size(); ++section)
            if (sections_[section].kind == SectionKind::uriContent)
                if (auto* cell = dynamic_cast<TextFieldCell*>(tableView().cellForRowAt({static_cast<int>(section), 0})))
                    cell->textField->setText(uri);
    }
    *fields.uri = std::move(uri);
    changed();
}

void ActionEditController::commitBody(const std::optional<std::string>& text) {
    // Focus alone must not rewrite a body: a binary body shows with replacement characters, and storing what is
    // shown would replace its bytes.
    const std::string shown = text.value_or("");
    if (shown == shownBody_) return;
    shownBody_ = shown;
    fields.bodyData->assign(shown.begin(), shown.end());
    changed();
}

}  // namespace tarn
