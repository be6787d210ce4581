#include "App/Settings/RecordingController.h"

#include <algorithm>

#include "App/Capture/TunnelManager.h"
#include "App/Rewrites/RowLooks.h"
#include "App/Settings/EnabledItemsController.h"

namespace tarn {

std::string enabledCountText(const std::vector<EnabledItem>& items) {
    const auto enabled = std::count_if(items.begin(), items.end(), [](const EnabledItem& item) { return item.isEnabled; });
    return enabled == 0 ? "Disabled" : std::to_string(enabled) + " Enabled";
}

RecordingController::RecordingController(Settings& settings) : SettingsTableController(settings) {
    defineAction("limitContentTypes:", [this](ui::Sender sender) {
        if (!sendingSwitch(sender)) return;
        writeFailures.commitSwitch(
            sender, [this](bool on) { this->settings.setWriteContentTypesLimited(on); },
            [this] { return this->settings.writeContentTypesLimited(); });
        post(updatedProxyOptions);
        post(updatedSettings);
        if (isViewLoaded()) updateOptionalRows(tableView(), 0, 1, 1);
    });
}

RecordingController::~RecordingController() { ui::printDeinit("RecordingController"); }

void RecordingController::viewDidLoad() {
    SettingsTableController::viewDidLoad();
    showTitleAndClose("History Recording");
    tableView().registerClass<ui::TableViewCell>(defaultCell);
    tableView().registerClass<DetailCell>(detailCell);
    tableView().registerClass<StepperCell>(stepperCell);
}

int RecordingController::numberOfRowsInSection(ui::TableView&, int section) {
    return section == 0 && settings.writeContentTypesLimited() ? 2 : 1;
}

std::optional<std::string> RecordingController::titleForHeaderInSection(ui::TableView&, int section) {
    if (section == 0) return "History recording";
    return std::nullopt;
}

std::optional<std::string> RecordingController::titleForFooterInSection(ui::TableView&, int section) {
    if (section == 0) return "Content types apply to HTTP responses. Requests without responses do not match to any content type.";
    return "Proxy disables automatically when total size of recorded files exceeds limit. This prevents proxy recording "
           "from filling up your device.";
}

std::shared_ptr<ui::TableViewCell> RecordingController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section == 1) {
        auto cell = table.dequeueReusableCell<StepperCell>(stepperCell, indexPath);
        cell->textLabel()->setText("File Cache Limit (GB)");
        cell->stepper->accessibilityLabel = "File Cache Limit (GB)";
        cell->configure(static_cast<int>(std::clamp<std::int64_t>(settings.recordedCacheSize(), 1, 10)), 1, 10);
        cell->changing = [weak = ui::Weak<RecordingController>(this)](int gigabytes) {
            if (!weak) return;
            weak->settings.setRecordedCacheSize(gigabytes);
            post(updatedProxyOptions);
        };
        return cell;
    }
    if (indexPath.row == 0) {
        auto cell = table.dequeueReusableCell(defaultCell, indexPath);
        configureSwitchRow(*cell, "Limit Content Types", settings.writeContentTypesLimited(), this, "limitContentTypes:");
        return cell;
    }
    auto cell = table.dequeueReusableCell(detailCell, indexPath);
    cell->textLabel()->setText("Content Types");
    cell->textLabel()->font = ui::Font::preferredFont(ui::TextStyle::body);
    cell->textLabel()->textColor = ui::Color::label();
    cell->textLabel()->textAlignment = ui::TextAlignment::left;
    cell->detailTextLabel()->setText(enabledCountText(settings.writeContentTypes()));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
    cell->accessoryType = ui::TableViewCellAccessoryType::disclosureIndicator;
    cell->setAccessoryView(nullptr);
    return cell;
}

void RecordingController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath == ui::IndexPath{0, 1}) editContentTypes();
}

void RecordingController::editContentTypes() {
    auto editor = std::make_shared<EnabledItemsController>("Content Type", "Content Types", "text/plain",
                                                           settings.writeContentTypes(), Settings::defaultWriteContentTypes());
    editor->updating = [weak = ui::Weak<RecordingController>(this)](const std::vector<EnabledItem>& items) {
        if (weak) weak->saveContentTypes(items);
    };
    show(editor);
}

void RecordingController::saveContentTypes(const std::vector<EnabledItem>& items) {
    settings.setWriteContentTypes(items);
    post(updatedProxyOptions);
    post(updatedSettings);
    if (isViewLoaded()) tableView().reloadData();
}

}  // namespace tarn
