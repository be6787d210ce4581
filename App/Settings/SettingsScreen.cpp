#include "App/Settings/SettingsScreen.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "App/Views/Alerts.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/MainQueue.h"

namespace tarn {

namespace {

// The screen the person sees: in a window, and on top of its navigation stack.
bool isInFront(ui::ViewController& screen) {
    const ui::View* view = screen.viewIfLoaded();
    if (!view || !view->window()) return false;
    const ui::NavigationController* navigation = screen.navigationController();
    return !navigation || navigation->topViewController() == &screen;
}

}  // namespace

WriteFailureAlerts::WriteFailureAlerts(Settings& settings, ui::ViewController& screen, std::function<void()> showKept)
    : state_(std::make_shared<State>()) {
    state_->showKept = std::move(showKept);
    observation_ = settings.observeWriteFailures(
        [state = state_, screen = ui::Weak<ui::ViewController>(&screen)](const Settings::WriteFailure& failure) {
            if (!screen || !isInFront(*screen.get())) return;
            if (!state->writingSwitch) state->showRowsAgain = true;
            if (std::exchange(state->alertPending, true)) return;
            ui::MainQueue::shared().async([state, screen, message = Settings::describe(failure)] {
                state->alertPending = false;
                const bool showRows = std::exchange(state->showRowsAgain, false);
                if (!screen) return;
                if (showRows && state->showKept) state->showKept();
                showAlert(*screen.get(), std::string("Error"), message);
            });
        });
}

bool WriteFailureAlerts::commitSwitch(ui::Sender sender, const std::function<void(bool)>& write,
                                      const std::function<bool()>& read) {
    auto* toggle = dynamic_cast<ui::Switch*>(sender);
    if (!toggle) return read();
    state_->writingSwitch = true;
    write(toggle->isOn());
    state_->writingSwitch = false;
    const bool kept = read();
    if (toggle->isOn() != kept) toggle->setOn(kept);
    return kept;
}

SettingsTableController::SettingsTableController(Settings& settingsValue, ui::TableViewStyle style)
    : ui::TableViewController(style), settings(settingsValue), writeFailures(settingsValue, *this, [this] {
          if (isViewLoaded()) tableView().reloadData();
      }) {
    defineAction("done:", [this](ui::Sender) { dismiss(true); });
}

std::vector<std::shared_ptr<ui::KeyCommand>> SettingsTableController::keyCommands() const { return closeKeyCommands(); }

void SettingsTableController::showTitleAndClose(const std::string& title) {
    setTitle(title);
    navigationItem().largeTitleDisplayMode = ui::NavigationItem::LargeTitleDisplayMode::never;
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "done:"));
}

void post(std::string_view name) { ui::NotificationCenter::defaultCenter().post(std::string(name)); }

const ui::Switch* sendingSwitch(ui::Sender sender) { return dynamic_cast<const ui::Switch*>(sender); }

void configureFieldRow(TextFieldCell& cell, const std::string& title, const std::string& placeholder,
                       ui::KeyboardType keyboard, const std::string& text) {
    cell.label->isHidden = false;
    cell.label->textColor = ui::Color::label();
    cell.label->setText(title);
    ui::TextField& field = *cell.textField;
    field.font = ui::Font::preferredFont(ui::TextStyle::body);
    field.textColor = ui::Color::label();
    field.placeholder = placeholder;
    field.textAlignment = ui::TextAlignment::right;
    field.autocorrectionType = ui::TextTriState::no;
    field.autocapitalizationType = ui::TextAutocapitalizationType::none;
    field.clearButtonMode = ui::TextFieldViewMode::never;
    field.keyboardType = keyboard;
    field.isSecureTextEntry = false;
    field.accessibilityLabel = title;
    field.setText(text);
    cell.accessoryType = ui::TableViewCellAccessoryType::none;
    cell.setAccessoryView(nullptr);
    cell.selectionStyle = ui::TableViewCellSelectionStyle::none;
    cell.updating = nullptr;
    cell.beginningEditing = nullptr;
    cell.endingEditing = nullptr;
}

void commitWhenChanged(TextFieldCell& cell, std::function<void(TextFieldCell&, const std::string&)> commit) {
    auto before = std::make_shared<std::string>(cell.textField->text().value_or(""));
    cell.beginningEditing = [before](const std::optional<std::string>& text) { *before = text.value_or(""); };
    // Both closures live in the cell, so they may refer to it.
    cell.endingEditing = [&cell, before, commit = std::move(commit)](const std::optional<std::string>& text) {
        const std::string typed = text.value_or("");
        if (typed == *before) return;
        *before = typed;
        commit(cell, typed);
    };
}

std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    // from_chars takes the minus sign itself but no plus sign.
    const std::string_view parsed = text.front() == '+' ? digits : text;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(parsed.data(), parsed.data() + parsed.size(), value);
    if (error != std::errc() || end != parsed.data() + parsed.size()) return std::nullopt;
    return value;
}

std::optional<double> parseFiniteNumber(std::string_view text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string copy(text);
    char* end = nullptr;
    const double value = strtod_l(copy.c_str(), &end, cLocale);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> checkedProduct(std::int64_t value, std::int64_t factor) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(value, factor, &product)) return std::nullopt;
    return product;
}

std::string shortestDecimalText(double value) {
    char buffer[400];
    // Fixed notation reads best for the values a field takes; the largest ones would need an exponent.
    const bool fixed = value == 0 || (std::fabs(value) >= 1e-6 && std::fabs(value) < 1e16);
    const auto result = fixed ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

void updateOptionalRows(ui::TableView& table, int section, int first, int count) {
    const int shown = table.numberOfRowsInSection(section);
    ui::TableViewDataSource* source = table.dataSource.get();
    if (!source) return;
    const int wanted = source->numberOfRowsInSection(table, section);
    std::vector<ui::IndexPath> rows;
    for (int row = first; row < first + count; ++row) rows.push_back({section, row});
    if (wanted == shown + count) table.insertRows(rows, ui::TableViewRowAnimation::fade);
    else if (wanted == shown - count) table.deleteRows(rows, ui::TableViewRowAnimation::fade);
    else if (wanted != shown) table.reloadSections({section}, ui::TableViewRowAnimation::fade);
}

}  // namespace tarn
