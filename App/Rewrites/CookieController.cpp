#include "App/Rewrites/CookieController.h"

#include "App/Rewrites/RowLooks.h"
#include "App/Views/Alerts.h"
#include "App/Views/SharedCells.h"

namespace tarn {

namespace {

struct Field {
    const char* label;
    const char* placeholder;
    std::string Cookie::*member;
};

// Rows in order: section 0 the domain, section 1 the name and the value, section 2 the path.
const Field& fieldAt(const ui::IndexPath& indexPath) {
    static const Field fields[] = {
        {"Domain", "example.com", &Cookie::domain},
        {"Name", "someCookie", &Cookie::name},
        {"Value", "abc123", &Cookie::value},
        {"Path", "/path", &Cookie::path},
    };
    const int index = indexPath.section == 0 ? 0 : indexPath.section == 1 ? 1 + indexPath.row : 3;
    return fields[index];
}

}  // namespace

CookieController::CookieController(Cookie cookieValue)
    : ui::TableViewController(ui::TableViewStyle::insetGrouped), cookie(std::move(cookieValue)) {
    defineAction("cancel:", [this](ui::Sender) { dismiss(true); });
    defineAction("save:", [this](ui::Sender) { save(); });
    defineAction("hostOnly:", [this](ui::Sender sender) {
        if (auto* toggle = dynamic_cast<ui::Switch*>(sender)) cookie.hostOnly = toggle->isOn();
    });
    defineAction("tapped:", [this](ui::Sender) { view().endEditing(true); });
}

CookieController::~CookieController() { ui::printDeinit("CookieController"); }

void CookieController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle("Cookie");
    addEndEditingTap(*this);
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::cancel, this, "cancel:"));
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::save, this, "save:"));
    tableView().registerClass<ui::TableViewCell>(defaultCell);
    tableView().registerClass<TextFieldCell>(fieldCell);
}

void CookieController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    const ui::IndexPath focused = cookie.domain.empty() ? ui::IndexPath{0, 0} : ui::IndexPath{1, 1};
    if (ui::TableViewCell* cell = tableView().cellForRowAt(focused)) cell->becomeFirstResponder();
}

std::optional<std::string> CookieController::titleForFooterInSection(ui::TableView&, int section) {
    if (section == 2) return "Path must exist in the requested URL.";
    if (section == 3) return "Domain of host-only cookies must exactly match host in requested URL.";
    return std::nullopt;
}

std::shared_ptr<ui::TableViewCell> CookieController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section == 3) {
        auto cell = table.dequeueReusableCell(defaultCell, indexPath);
        configureSwitchRow(*cell, "Host-Only", cookie.hostOnly, this, "hostOnly:");
        return cell;
    }
    const Field& field = fieldAt(indexPath);
    auto cell = table.dequeueReusableCell<TextFieldCell>(fieldCell, indexPath);
    cell->label->isHidden = false;
    cell->label->textColor = ui::Color::label();
    cell->label->setText(field.label);
    ui::TextField& textField = *cell->textField;
    textField.setText(cookie.*field.member);
    textField.textColor = ui::Color::label();
    textField.textAlignment = ui::TextAlignment::right;
    textField.placeholder = field.placeholder;
    textField.autocorrectionType = ui::TextTriState::no;
    textField.autocapitalizationType = ui::TextAutocapitalizationType::none;
    textField.keyboardType = ui::KeyboardType::URL;
    textField.accessibilityLabel = field.label;
    cell->beginningEditing = nullptr;
    cell->endingEditing = nullptr;
    cell->updating = [this, member = field.member](const std::optional<std::string>& text) { cookie.*member = text.value_or(""); };
    cell->selectionStyle = ui::TableViewCellSelectionStyle::none;
    cell->accessoryType = ui::TableViewCellAccessoryType::none;
    return cell;
}

void CookieController::save() {
    if (cookie.domain.empty() || cookie.name.empty() || cookie.value.empty()) {
        showAlert(*this, "Invalid cookie", "Cookie must have a non empty domain, name and value.");
        return;
    }
    cookie.uuid = foundation::UUID();
    if (updating) updating(cookie);
    dismiss(true);
}

std::vector<std::shared_ptr<ui::KeyCommand>> CookieController::keyCommands() const {
    return escapeKeyCommands("Cancel", "cancel:");
}

}  // namespace tarn
