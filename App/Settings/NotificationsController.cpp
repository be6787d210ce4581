#include "App/Settings/NotificationsController.h"

#include <array>

#include "App/Capture/Notifications.h"
#include "App/Capture/TunnelManager.h"
#include "App/Rewrites/RowLooks.h"
#include "App/Settings/SystemPages.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace {

struct SwitchRow {
    const char* title;
    const char* action;
    bool (Settings::*isOn)() const;
    void (Settings::*setOn)(bool);
};

// By section and row; section 0 is the link to the system's settings.
const std::array<std::array<std::optional<SwitchRow>, 2>, 5> kRows{{
    {},
    {SwitchRow{"Connection Status", "notificationReceiverStatus:", &Settings::notificationReceiverStatus,
               &Settings::setNotificationReceiverStatus}},
    {SwitchRow{"Status Changes", "notificationProxyStatus:", &Settings::notificationProxyStatus,
               &Settings::setNotificationProxyStatus},
     SwitchRow{"Proxy Errors", "notificationErrors:", &Settings::notificationErrors, &Settings::setNotificationErrors}},
    {SwitchRow{"Match and Replace", "notificationMatchReplace:", &Settings::notificationMatchReplace,
               &Settings::setNotificationMatchReplace}},
    {SwitchRow{"Channel Limit", "notificationChannelLimit:", &Settings::notificationChannelLimit,
               &Settings::setNotificationChannelLimit}},
}};

const std::optional<SwitchRow>& switchRow(const ui::IndexPath& indexPath) {
    static const std::optional<SwitchRow> none;
    if (indexPath.section < 0 || indexPath.section >= 5 || indexPath.row < 0 || indexPath.row >= 2) return none;
    return kRows[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)];
}

}  // namespace

NotificationsController::NotificationsController(Settings& settings) : SettingsTableController(settings) {
    for (const auto& section : kRows) {
        for (const auto& row : section) {
            if (!row) continue;
            defineAction(row->action, [this, row = *row](ui::Sender sender) {
                if (!sendingSwitch(sender)) return;
                writeFailures.commitSwitch(
                    sender, [this, row](bool on) { (this->settings.*row.setOn)(on); },
                    [this, row] { return (this->settings.*row.isOn)(); });
                // Asked at every change: the system shows its prompt only the first time.
                Notifications::shared()->notificationCenter().requestAuthorization(
                    {un::AuthorizationOption::alert, un::AuthorizationOption::sound}, [](bool, std::optional<std::string>) {});
                post(updatedSettings);
                post(updatedProxyOptions);
            });
        }
    }
}

NotificationsController::~NotificationsController() { ui::printDeinit("NotificationsController"); }

void NotificationsController::viewDidLoad() {
    SettingsTableController::viewDidLoad();
    showTitleAndClose("Notifications");
    tableView().registerClass<ui::TableViewCell>(defaultCell);
    tableView().registerClass<DetailCell>(detailCell);
    tableView().registerClass<TextFieldCell>(textFieldCell);
}

std::shared_ptr<ui::TableViewCell> NotificationsController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(defaultCell, indexPath);
    cell->textLabel()->textAlignment = ui::TextAlignment::left;
    cell->accessoryType = ui::TableViewCellAccessoryType::none;
    if (const auto& row = switchRow(indexPath)) {
        configureSwitchRow(*cell, row->title, (settings.*row->isOn)(), this, row->action);
        return cell;
    }
    cell->imageView()->image.reset();
    cell->textLabel()->setText("Open Notification Settings");
    cell->textLabel()->font = ui::Font::preferredFont(ui::TextStyle::body);
    cell->textLabel()->textColor = ui::Color::label();
    auto link = std::make_shared<ui::ImageView>(ui::Image::systemName("arrow.up.forward"));
    link->tintColor = ui::Color::secondaryLabel();
    link->accessibilityLabel = "Open";
    cell->setAccessoryView(link);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
    return cell;
}

std::optional<std::string> NotificationsController::titleForFooterInSection(ui::TableView&, int section) {
    switch (section) {
        case 1: return "Receive notifications for Send to Mac status updates.";
        case 2: return "Receive notifications for proxy status changes and errors.";
        case 3: return "Receive notifications when Match and Replace rules are applied to requests or responses.";
        case 4: return "Receive notifications when channel count is at maximum limit.";
        default: return std::nullopt;
    }
}

void NotificationsController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.section != 0) return;
    ui::Application::shared().open(ui::Application::openNotificationSettingsURLString);
    // The system's notification settings of the app: on this platform, the permission the notification centre
    // holds for it.
    show(makeSystemSettingsPage(ui::Application::openNotificationSettingsURLString, settings));
}

}  // namespace tarn
