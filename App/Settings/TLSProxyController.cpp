#include "App/Settings/TLSProxyController.h"

#include <algorithm>

#include "App/Capture/TunnelManager.h"
#include "App/Views/Alerts.h"

namespace tarn {

namespace {

const char* addTitle(int section) { return section == TLSProxyController::includeSection ? "Include Host" : "Exclude Host"; }
constexpr const char* kPlaceholder = "Accepts wildcards * and ?";

}  // namespace

TLSProxyController::TLSProxyController(Settings& settings) : SettingsTableController(settings) {
    defineAction("tlsProxyEnabled:", [this](ui::Sender sender) {
        if (!sendingSwitch(sender)) return;
        tlsProxyEnabled(writeFailures.commitSwitch(
            sender, [this](bool on) { this->settings.setTLSProxyEnabled(on); },
            [this] { return this->settings.tlsProxyEnabled(); }));
    });
    defineAction("add:", [this](ui::Sender) {
        auto sheet = ui::AlertController::make(std::nullopt, std::nullopt, ui::AlertController::Style::actionSheet);
        ui::Weak<TLSProxyController> weak(this);
        sheet->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel, nullptr));
        for (int section : {includeSection, excludeSection}) {
            sheet->addAction(ui::AlertAction::make(addTitle(section), ui::AlertAction::Style::standard, [weak, section](ui::AlertAction&) {
                if (weak) weak->promptToAdd(section);
            }));
        }
        if (ui::PopoverPresentationController* popover = sheet->popoverPresentationController())
            popover->barButtonItem = navigationItem().rightBarButtonItem().get();
        present(sheet, true);
    });
}

TLSProxyController::~TLSProxyController() { ui::printDeinit("TLSProxyController"); }

void TLSProxyController::viewDidLoad() {
    SettingsTableController::viewDidLoad();
    setTitle("TLS Proxy");
    navigationItem().largeTitleDisplayMode = ui::NavigationItem::LargeTitleDisplayMode::never;
    auto add = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::add, this, "add:");
    add->isEnabled = settings.tlsProxyEnabled();
    navigationItem().setRightBarButtonItem(add);
    ui::TableView& table = tableView();
    table.setEditing(settings.tlsProxyEnabled(), false);
    table.allowsSelectionDuringEditing = true;
    table.registerClass<ui::TableViewCell>(defaultCell);
    table.registerClass<DetailCell>(detailCell);
    table.registerClass<StepperCell>(stepperCell);
}

std::vector<std::string> TLSProxyController::patterns(int section) const {
    return section == includeSection ? settings.tlsHostsInclude() : settings.tlsHostsExclude();
}

void TLSProxyController::storePatterns(int section, const std::vector<std::string>& list) {
    if (section == includeSection) settings.setTLSHostsInclude(list);
    else settings.setTLSHostsExclude(list);
}

int TLSProxyController::numberOfRowsInSection(ui::TableView&, int section) {
    if (section == switchSection) return 1;
    return static_cast<int>(patterns(section).size()) + 1;
}

bool TLSProxyController::isPattern(const ui::IndexPath& indexPath) const {
    if (indexPath.section != includeSection && indexPath.section != excludeSection) return false;
    return indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < patterns(indexPath.section).size();
}

std::optional<std::string> TLSProxyController::titleForHeaderInSection(ui::TableView&, int section) {
    switch (section) {
        case includeSection: return "Included hosts";
        case excludeSection: return "Excluded hosts";
        default: return std::nullopt;
    }
}

std::optional<std::string> TLSProxyController::titleForFooterInSection(ui::TableView&, int section) {
    switch (section) {
        case switchSection: return "Only TLS connections to hosts included below are shown in message history.";
        case includeSection:
            return "Use wildcards * and ? in the hostname to match many hosts. Use * to match all hosts and "
                   "*.example.com to match all subdomains.";
        default:
            return "When TLS proxying is not enabled for a host, HTTPS traffic to that destination will pass through the "
                   "proxy in encrypted form. These messages are not visible in your message history.";
    }
}

void TLSProxyController::styleListRow(ui::TableViewCell& cell, bool isAddRow, bool isOn) const {
    ui::Color off = isAddRow ? ui::Color::tertiaryLabel() : ui::Color::secondaryLabel();
    cell.textLabel()->textColor = isOn ? ui::Color::label() : off;
    cell.selectionStyle = isOn ? ui::TableViewCellSelectionStyle::standard : ui::TableViewCellSelectionStyle::none;
}

std::shared_ptr<ui::TableViewCell> TLSProxyController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    const bool isOn = settings.tlsProxyEnabled();
    if (indexPath.section == switchSection) {
        auto cell = table.dequeueReusableCell(defaultCell, indexPath);
        cell->imageView()->image.reset();
        cell->textLabel()->setText("Enable TLS Proxy");
        cell->textLabel()->font = ui::Font::preferredFont(ui::TextStyle::body);
        cell->textLabel()->textColor = ui::Color::label();
        cell->textLabel()->textAlignment = ui::TextAlignment::left;
        // A reused cell keeps the switch it was given before.
        for (const auto& subview : std::vector(cell->contentView().subviews()))
            if (std::dynamic_pointer_cast<ui::Switch>(subview)) subview->removeFromSuperview();
        auto toggle = std::make_shared<ui::Switch>();
        toggle->setOn(isOn);
        toggle->accessibilityLabel = "Enable TLS Proxy";
        toggle->addTarget(this, "tlsProxyEnabled:", ui::ControlEvent::valueChanged);
        toggle->translatesAutoresizingMaskIntoConstraints = false;
        cell->contentView().addSubview(toggle);
        ui::LayoutConstraint::activate({
            toggle->trailingAnchor().constraint(cell->contentView().layoutMarginsGuide().trailingAnchor()),
            toggle->centerYAnchor().constraint(cell->contentView().layoutMarginsGuide().centerYAnchor()),
        });
        cell->selectionStyle = ui::TableViewCellSelectionStyle::none;
        cell->accessoryType = ui::TableViewCellAccessoryType::none;
        cell->setAccessoryView(nullptr);
        return cell;
    }
    auto cell = table.dequeueReusableCell(detailCell, indexPath);
    const auto list = patterns(indexPath.section);
    const bool isAddRow = static_cast<std::size_t>(indexPath.row) >= list.size();
    ui::Label& text = *cell->textLabel();
    if (isAddRow) {
        text.setText(addTitle(indexPath.section));
        text.font = ui::Font::preferredFont(ui::TextStyle::body);
    } else {
        text.setText(list[static_cast<std::size_t>(indexPath.row)]);
        text.font = ui::FontMetrics(ui::TextStyle::body).scaledFont(ui::Font::monospacedSystemFont(15, ui::FontWeight::regular));
    }
    text.textAlignment = ui::TextAlignment::left;
    cell->detailTextLabel()->setText(std::nullopt);
    cell->editingAccessoryType = ui::TableViewCellAccessoryType::none;
    styleListRow(*cell, isAddRow, isOn);
    return cell;
}

void TLSProxyController::tlsProxyEnabled(bool isOn) {
    post(updatedSettings);
    post(updatedProxyOptions);
    if (auto add = navigationItem().rightBarButtonItem()) add->isEnabled = isOn;
    ui::TableView& table = tableView();
    for (const ui::IndexPath& indexPath : table.indexPathsForVisibleRows()) {
        if (indexPath.section == switchSection) continue;
        if (ui::TableViewCell* cell = table.cellForRowAt(indexPath)) styleListRow(*cell, !isPattern(indexPath), isOn);
    }
    table.setEditing(isOn, true);
}

void TLSProxyController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.section == switchSection || !settings.tlsProxyEnabled()) return;
    if (isPattern(indexPath)) editPattern(indexPath);
    else promptToAdd(indexPath.section);
}

void TLSProxyController::promptToAdd(int section) {
    showTextFieldAlert(*this, addTitle(section), std::nullopt, std::nullopt, kPlaceholder,
                       ui::TextAutocapitalizationType::none, ui::KeyboardType::URL, nullptr,
                       [weak = ui::Weak<TLSProxyController>(this), section](std::string text) {
                           if (weak) weak->addPattern(section, text);
                       });
}

void TLSProxyController::addPattern(int section, const std::string& pattern) {
    auto list = patterns(section);
    list.push_back(pattern);
    storePatterns(section, list);
    post(updatedProxyOptions);
    if (isViewLoaded()) updateOptionalRows(tableView(), section, static_cast<int>(list.size()) - 1, 1);
}

void TLSProxyController::editPattern(const ui::IndexPath& indexPath) {
    const int section = indexPath.section;
    const auto index = static_cast<std::size_t>(indexPath.row);
    const std::string original = patterns(section)[index];
    showTextFieldAlert(*this, "Edit Host", std::nullopt, original, kPlaceholder, ui::TextAutocapitalizationType::none,
                       ui::KeyboardType::URL, nullptr,
                       [weak = ui::Weak<TLSProxyController>(this), section, index, original](std::string text) {
                           if (weak) weak->replacePattern(section, index, original, text);
                       });
}

void TLSProxyController::replacePattern(int section, std::size_t index, const std::string& original, const std::string& pattern) {
    auto list = patterns(section);
    if (index >= list.size() || list[index] != original) {
        const auto found = std::find(list.begin(), list.end(), original);
        if (found == list.end()) return;
        index = static_cast<std::size_t>(found - list.begin());
    }
    list[index] = pattern;
    storePatterns(section, list);
    post(updatedProxyOptions);
    if (isViewLoaded()) tableView().reloadRows({{section, static_cast<int>(index)}}, ui::TableViewRowAnimation::none);
}

ui::TableViewCellEditingStyle TLSProxyController::editingStyleForRowAt(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section == switchSection) return ui::TableViewCellEditingStyle::none;
    return isPattern(indexPath) ? ui::TableViewCellEditingStyle::remove : ui::TableViewCellEditingStyle::insert;
}

void TLSProxyController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle, const ui::IndexPath& indexPath) {
    if (indexPath.section == switchSection) return;
    if (isPattern(indexPath)) deletePattern(indexPath);
    else promptToAdd(indexPath.section);
}

void TLSProxyController::deletePattern(const ui::IndexPath& indexPath) {
    auto list = patterns(indexPath.section);
    list.erase(list.begin() + indexPath.row);
    storePatterns(indexPath.section, list);
    post(updatedProxyOptions);
    tableView().deleteRows({indexPath}, ui::TableViewRowAnimation::automatic);
}

bool TLSProxyController::canMoveRowAt(ui::TableView&, const ui::IndexPath& indexPath) {
    return settings.tlsProxyEnabled() && isPattern(indexPath);
}

ui::IndexPath TLSProxyController::targetIndexPathForMoveFromRowAt(ui::TableView& table, const ui::IndexPath& from,
                                                                  const ui::IndexPath& proposed) {
    // The switch's section holds no patterns: a drop there goes back where it came from.
    if (proposed.section == switchSection) return from;
    const int rows = table.numberOfRowsInSection(proposed.section);
    const int last = proposed.section == from.section ? rows - 2 : rows - 1;
    return {proposed.section, std::min(proposed.row, last)};
}

void TLSProxyController::moveRowAt(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) {
    if (from == to || !isPattern(from) || to.section == switchSection) return;
    auto source = patterns(from.section);
    const std::string pattern = source[static_cast<std::size_t>(from.row)];
    source.erase(source.begin() + from.row);
    storePatterns(from.section, source);
    auto destination = patterns(to.section);
    destination.insert(destination.begin() + std::min<std::ptrdiff_t>(to.row, static_cast<std::ptrdiff_t>(destination.size())),
                       pattern);
    storePatterns(to.section, destination);
    post(updatedProxyOptions);
}

}  // namespace tarn
