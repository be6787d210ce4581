#include "App/Rewrites/RewriteController.h"

#include "App/Rewrites/RequestEditController.h"
#include "App/Rewrites/RequestRespondController.h"
#include "App/Rewrites/ResponseEditController.h"
#include "App/Rewrites/RowLooks.h"
#include "App/Views/Alerts.h"
#include "App/Views/FlagsCell.h"
#include "App/Views/SharedCells.h"

namespace tarn {

namespace {

enum Section { general = 0, match = 1, flag = 2, requestActions = 3, responseActions = 4 };

const std::vector<std::string> schemeOptions{"Any", "HTTP", "HTTPS"};
const std::vector<std::string> methodOptions{"Any", "GET", "POST", "PUT", "PATCH", "OPTIONS", "DELETE"};

ui::Font fieldFont() {
    return ui::FontMetrics(ui::TextStyle::body).scaledFont(ui::Font::monospacedSystemFont(15, ui::FontWeight::regular));
}

}  // namespace

RewriteController::RewriteController(Rewrite rewriteValue)
    : ui::TableViewController(ui::TableViewStyle::insetGrouped), rewrite(std::move(rewriteValue)) {
    defineAction("enabled:", [this](ui::Sender) {
        rewrite.isEnabled = !rewrite.isEnabled;
        changed();
    });
    defineAction("tapped:", [this](ui::Sender) { view().endEditing(true); });
    defineAction("done:", [this](ui::Sender) { dismiss(true); });
}

RewriteController::~RewriteController() { ui::printDeinit("RewriteController"); }

void RewriteController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle(rewrite.title);
    navigationItem().largeTitleDisplayMode = ui::NavigationItem::LargeTitleDisplayMode::never;
    addEndEditingTap(*this);
    ui::TableView& table = tableView();
    table.registerClass<ui::TableViewCell>(defaultCell);
    table.registerClass<SubtitleCell>(subtitleCell);
    table.registerClass<TextFieldCell>(textFieldCell);
    table.registerClass<FlagsCell>(flagsCell);
    table.registerClass<MenuCell>(menuCell);
}

std::vector<std::shared_ptr<ui::KeyCommand>> RewriteController::keyCommands() const { return closeKeyCommands(); }

void RewriteController::changed() {
    if (updating) updating(rewrite);
}

bool RewriteController::forwardsResponse(Rewrite::Request::Action action) {
    return action == Rewrite::Request::Action::forward || action == Rewrite::Request::Action::edit;
}

int RewriteController::numberOfSectionsIn(ui::TableView&) { return forwardsResponse(rewrite.requestAction) ? 5 : 4; }

int RewriteController::numberOfRowsInSection(ui::TableView&, int section) {
    switch (section) {
        case general: return 2;
        case match: return 4;
        case flag: return 1;
        case requestActions: return static_cast<int>(Rewrite::Request::allActions.size());
        case responseActions: return static_cast<int>(Rewrite::Response::allActions.size());
        default: return 0;
    }
}

std::optional<std::string> RewriteController::titleForHeaderInSection(ui::TableView&, int section) {
    switch (section) {
        case match: return "Match";
        case flag: return "Set Flag";
        case requestActions: return "Request Action";
        case responseActions: return "Response Action";
        default: return std::nullopt;
    }
}

std::optional<std::string> RewriteController::titleForFooterInSection(ui::TableView&, int section) {
    if (section == match) return "Limit matched requests using the options above. Messages must match all selections.";
    return std::nullopt;
}

std::shared_ptr<ui::TableViewCell> RewriteController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section == general && indexPath.row == 0) {
        auto cell = table.dequeueReusableCell(defaultCell, indexPath);
        configureSwitchRow(*cell, "Enable", rewrite.isEnabled, this, "enabled:");
        return cell;
    }
    if (indexPath.section == general || (indexPath.section == match && indexPath.row >= 2)) return fieldCell(table, indexPath);
    if (indexPath.section == match) return menuRow(table, indexPath);
    if (indexPath.section == flag) {
        auto cell = table.dequeueReusableCell<FlagsCell>(flagsCell, indexPath);
        std::set<Flag> flags;
        if (rewrite.flag) flags.insert(*rewrite.flag);
        cell->configure(flags, false);
        cell->updating = [this](const std::set<Flag>& chosen) {
            rewrite.flag = chosen.empty() ? std::nullopt : std::optional<Flag>(*chosen.begin());
            changed();
        };
        cell->selectionStyle = ui::TableViewCellSelectionStyle::none;
        return cell;
    }
    return actionRow(table, indexPath);
}

std::shared_ptr<ui::TableViewCell> RewriteController::fieldCell(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell<TextFieldCell>(textFieldCell, indexPath);
    ui::TextField& field = *cell->textField;
    cell->label->isHidden = false;
    cell->label->textColor = ui::Color::label();
    field.textColor = ui::Color::label();
    field.textAlignment = ui::TextAlignment::right;
    field.autocorrectionType = ui::TextTriState::no;
    cell->updating = nullptr;
    cell->beginningEditing = nullptr;
    if (indexPath.section == general) {
        cell->label->setText("Title");
        field.font = ui::Font::preferredFont(ui::TextStyle::body);
        field.placeholder.reset();
        field.autocapitalizationType = ui::TextAutocapitalizationType::words;
        field.keyboardType = ui::KeyboardType::standard;
        field.setText(rewrite.title);
        field.accessibilityLabel = "Title";
        cell->endingEditing = [this](const std::optional<std::string>& text) { commitTitle(text); };
    } else {
        const bool isHost = indexPath.row == 2;
        cell->label->setText(isHost ? "Host" : "URI");
        field.font = fieldFont();
        field.placeholder = isHost ? "*.example.com" : "/path?foo=bar";
        field.autocapitalizationType = ui::TextAutocapitalizationType::none;
        field.keyboardType = ui::KeyboardType::URL;
        field.setText(isHost ? rewrite.match.host : rewrite.match.uri.value_or(""));
        field.accessibilityLabel = isHost ? "Host" : "URI";
        cell->endingEditing = [this, isHost](const std::optional<std::string>& text) {
            if (isHost) commitHost(text);
            else commitURI(text);
        };
    }
    cell->selectionStyle = ui::TableViewCellSelectionStyle::none;
    cell->accessoryType = ui::TableViewCellAccessoryType::none;
    return cell;
}

std::shared_ptr<ui::TableViewCell> RewriteController::menuRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell<MenuCell>(menuCell, indexPath);
    const bool isScheme = indexPath.row == 0;
    const std::vector<std::string>& options = isScheme ? schemeOptions : methodOptions;
    ui::Label& text = *cell->textLabel();
    text.setText(isScheme ? "Protocol" : "Method");
    text.font = ui::Font::preferredFont(ui::TextStyle::body);
    text.textColor = ui::Color::label();
    text.textAlignment = ui::TextAlignment::left;
    int current = 0;
    if (isScheme) {
        for (std::size_t i = 0; i < Rewrite::allSchemes.size(); ++i)
            if (Rewrite::allSchemes[i] == rewrite.match.scheme) current = static_cast<int>(i);
    } else {
        for (std::size_t i = 0; i < Rewrite::allMethods.size(); ++i)
            if (Rewrite::allMethods[i] == rewrite.match.method) current = static_cast<int>(i);
    }
    ui::Weak<MenuCell> weakCell(cell.get());
    std::vector<std::shared_ptr<ui::MenuElement>> actions;
    for (std::size_t i = 0; i < options.size(); ++i) {
        auto action = ui::Action::make(options[i], std::nullopt, [weakCell, i, &options](ui::Action&) {
            if (weakCell) weakCell->select(static_cast<int>(i), options);
        });
        action->state = static_cast<int>(i) == current ? ui::MenuElementState::on : ui::MenuElementState::off;
        actions.push_back(action);
    }
    cell->button->menu = ui::Menu::make("", std::move(actions));
    cell->button->setTitle(options[static_cast<std::size_t>(current)], ui::ControlState::normal);
    cell->button->accessibilityLabel = isScheme ? "Protocol" : "Method";
    cell->button->accessibilityValue = options[static_cast<std::size_t>(current)];
    cell->selecting = [this, isScheme](int index) {
        const auto i = static_cast<std::size_t>(index);
        if (isScheme && i < Rewrite::allSchemes.size()) rewrite.match.scheme = Rewrite::allSchemes[i];
        else if (!isScheme && i < Rewrite::allMethods.size()) rewrite.match.method = Rewrite::allMethods[i];
        else return;
        changed();
    };
    return cell;
}

std::shared_ptr<ui::TableViewCell> RewriteController::actionRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(subtitleCell, indexPath);
    const auto row = static_cast<std::size_t>(indexPath.row);
    bool checked = false;
    bool hasEditor = false;
    if (indexPath.section == requestActions) {
        const auto action = Rewrite::Request::allActions.at(row);
        cell->textLabel()->setText(std::string(tarn::title(action)));
        cell->detailTextLabel()->setText(std::string(subtitle(action)));
        checked = action == rewrite.requestAction;
        hasEditor = action == Rewrite::Request::Action::edit || action == Rewrite::Request::Action::respond;
    } else {
        const auto action = Rewrite::Response::allActions.at(row);
        cell->textLabel()->setText(std::string(tarn::title(action)));
        cell->detailTextLabel()->setText(std::string(subtitle(action)));
        checked = action == rewrite.responseAction;
        hasEditor = action == Rewrite::Response::Action::edit;
    }
    cell->detailTextLabel()->textColor = ui::Color::secondaryLabel();
    showChecked(*cell, checked);
    cell->accessoryType =
        hasEditor ? ui::TableViewCellAccessoryType::detailDisclosureButton : ui::TableViewCellAccessoryType::none;
    cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
    return cell;
}

void RewriteController::markActionRows(int section, int checkedRow) {
    ui::TableView& table = tableView();
    for (int row = 0; row < table.numberOfRowsInSection(section); ++row)
        if (ui::TableViewCell* cell = table.cellForRowAt({section, row})) showChecked(*cell, row == checkedRow);
}

void RewriteController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.section == requestActions && row < Rewrite::Request::allActions.size()) {
        markActionRows(requestActions, indexPath.row);
        const bool forwardedBefore = forwardsResponse(rewrite.requestAction);
        rewrite.requestAction = Rewrite::Request::allActions[row];
        changed();
        const bool forwardsNow = forwardsResponse(rewrite.requestAction);
        if (forwardedBefore && !forwardsNow) table.deleteSections({responseActions}, ui::TableViewRowAnimation::fade);
        else if (!forwardedBefore && forwardsNow) table.insertSections({responseActions}, ui::TableViewRowAnimation::fade);
    } else if (indexPath.section == responseActions && row < Rewrite::Response::allActions.size()) {
        markActionRows(responseActions, indexPath.row);
        rewrite.responseAction = Rewrite::Response::allActions[row];
        changed();
    }
}

template <class Editor, class Value> void RewriteController::pushEditor(Value Rewrite::*part) {
    auto editor = std::make_shared<Editor>(rewrite.*part);
    editor->updating = [weak = ui::Weak<RewriteController>(this), part](const Value& value) {
        if (!weak) return;
        weak->rewrite.*part = value;
        weak->changed();
    };
    show(editor);
}

void RewriteController::accessoryButtonTappedForRowWith(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.section == requestActions && row < Rewrite::Request::allActions.size()) {
        const auto action = Rewrite::Request::allActions[row];
        if (action == Rewrite::Request::Action::edit) pushEditor<RequestEditController>(&Rewrite::requestEdit);
        else if (action == Rewrite::Request::Action::respond) pushEditor<RequestRespondController>(&Rewrite::requestResponse);
    } else if (indexPath.section == responseActions && row < Rewrite::Response::allActions.size() &&
               Rewrite::Response::allActions[row] == Rewrite::Response::Action::edit) {
        pushEditor<ResponseEditController>(&Rewrite::responseEdit);
    }
}

void RewriteController::commitTitle(const std::optional<std::string>& text) {
    if (!text || text->empty()) return;
    setTitle(*text);
    rewrite.title = *text;
    changed();
}

void RewriteController::commitHost(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        rewrite.match.host = std::string(1, '*');
        if (auto* cell = dynamic_cast<TextFieldCell*>(tableView().cellForRowAt({match, 2}))) cell->textField->setText("*");
    } else {
        rewrite.match.host = *text;
    }
    changed();
}

void RewriteController::commitURI(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        rewrite.match.uri.reset();
    } else {
        std::string uri = text->front() == '/' ? *text : "/" + *text;
        if (auto* cell = dynamic_cast<TextFieldCell*>(tableView().cellForRowAt({match, 3}))) cell->textField->setText(uri);
        rewrite.match.uri = std::move(uri);
    }
    changed();
}

}  // namespace tarn
