#include "App/Editor/TargetController.h"

#include <charconv>

#include "App/Views/Alerts.h"
#include "App/Views/SharedCells.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Gesture.h"

namespace tarn {

std::optional<std::int64_t> portNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

TargetController::TargetController(std::optional<HTTP::Target> target)
    : ui::TableViewController(ui::TableViewStyle::insetGrouped),
      host(target ? target->host : ""),
      port(target ? target->port : 443),
      isSSL(target ? target->isSSL : true),
      portText_(std::to_string(*port)) {
    setTitle("Target");
    defineAction("cancel:", [this](ui::Sender) { cancel(); });
    defineAction("save:", [this](ui::Sender) { save(); });
    defineAction("useTLS:", [this](ui::Sender) { useTLS(); });
    defineAction("tapped:", [this](ui::Sender) { view().endEditing(true); });
}

TargetController::~TargetController() { ui::printDeinit("TargetController"); }

void TargetController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::cancel, this, "cancel:"));
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::save, this, "save:"));
    tableView().registerClass<ui::TableViewCell>(defaultCell);
    tableView().registerClass<TextFieldCell>(fieldCell);
    auto tap = std::make_shared<ui::TapGestureRecognizer>(this, "tapped:");
    tap->cancelsTouchesInView = false;
    view().addGestureRecognizer(tap);
}

void TargetController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    if (ui::TableViewCell* cell = tableView().cellForRowAt({0, 0})) cell->becomeFirstResponder();
}

std::shared_ptr<ui::TableViewCell> TargetController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.row == 2) {
        auto cell = table.dequeueReusableCell(defaultCell, indexPath);
        cell->selectionStyle = ui::TableViewCellSelectionStyle::none;
        ui::Label& label = *cell->textLabel();
        label.setText("Use TLS");
        label.font = ui::Font::preferredFont(ui::TextStyle::body);
        label.textColor = ui::Color::label();
        label.textAlignment = ui::TextAlignment::natural;
        cell->imageView()->image.reset();
        if (!tlsSwitch_) {
            tlsSwitch_ = std::make_shared<ui::Switch>();
            tlsSwitch_->accessibilityLabel = "Use TLS";
            tlsSwitch_->addTarget(this, "useTLS:", ui::ControlEvent::valueChanged);
        }
        tlsSwitch_->setOn(isSSL);
        cell->setAccessoryView(tlsSwitch_);
        return cell;
    }
    auto cell = table.dequeueReusableCell<TextFieldCell>(fieldCell, indexPath);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::none;
    const bool isHost = indexPath.row == 0;
    cell->label->setText(isHost ? "Host" : "Port");
    cell->label->textColor = ui::Color::label();
    cell->label->isHidden = false;
    ui::TextField& field = *cell->textField;
    field.setText(isHost ? host : portText_);
    field.accessibilityLabel = isHost ? "Host" : "Port";
    field.textColor = ui::Color::label();
    field.textAlignment = ui::TextAlignment::right;
    field.placeholder.reset();
    field.autocorrectionType = ui::TextTriState::no;
    field.autocapitalizationType = ui::TextAutocapitalizationType::none;
    field.keyboardType = isHost ? ui::KeyboardType::URL : ui::KeyboardType::numberPad;
    // Return in either field saves the form (after the field has reported its text).
    field.removeTarget(this, "save:", ui::ControlEvent::editingDidEndOnExit);
    field.addTarget(this, "save:", ui::ControlEvent::editingDidEndOnExit);
    ui::Weak<TargetController> weak(this);
    cell->updating = [weak, isHost](std::optional<std::string> text) {
        TargetController* self = weak.get();
        if (!self) return;
        if (isHost) {
            self->host = text.value_or("");
        } else {
            self->portText_ = text.value_or("");
            self->port = portNumber(self->portText_);
        }
    };
    return cell;
}

void TargetController::useTLS() {
    if (ui::TableViewCell* portCell = tableView().cellForRowAt({0, 1})) portCell->resignFirstResponder();
    const bool wasSSL = isSSL;
    isSSL = !isSSL;
    if (wasSSL && port == 443) port = 80;
    else if (!wasSSL && port == 80) port = 443;
    if (port) portText_ = std::to_string(*port);
    tableView().reloadRows({{0, 1}}, ui::TableViewRowAnimation::none);
}

void TargetController::save() {
    if (foundation::isValidHostName(host) && port && *port >= 1 && *port <= 65535) {
        if (updating) updating(HTTP::Target{host, *port, isSSL});
        dismiss(true);
        return;
    }
    showAlert(*this, "Invalid target", "Enter a valid hostname or IP address. Port numbers 1 - 65535 are valid.");
}

void TargetController::cancel() { dismiss(true); }

std::vector<std::shared_ptr<ui::KeyCommand>> TargetController::keyCommands() const {
    auto commands = escapeKeyCommands("Cancel", "cancel:");
    commands.push_back(ui::KeyCommand::make("Save", "save:", ui::KeyInput::enter));
    return commands;
}

}  // namespace tarn
