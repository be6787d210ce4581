#include "App/Settings/SettingsController.h"

#include <algorithm>

#include "App/Settings/AdvancedOptionsController.h"
#include "App/Settings/EditorOptionsController.h"
#include "App/Settings/HistoryOptionsController.h"
#include "App/Settings/LicenseController.h"
#include "App/Settings/NotificationsController.h"
#include "App/Sheets/InstallProxyController.h"
#include "App/Settings/RecordingController.h"
#include "App/Settings/SystemPages.h"
#include "App/Settings/TLSProxyController.h"
#include "App/Settings/UpstreamProxyController.h"
#include "App/Views/Alerts.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace {

enum Section { proxySection = 0, appearanceSection, systemSection, installSection, feedbackSection, licenseSection };

// Each row: its title and the cell it uses; the rest is in cellForRowAt and didSelectRowAt.
struct Row {
    const char* title;
    bool isDetail;
};

const std::vector<std::vector<Row>>& rows() {
    static const std::vector<std::vector<Row>> table{
        {{"TLS Proxy", true}, {"History Recording", true}, {"Hostname Resolution", true}, {"Upstream Proxy", true}, {"Advanced", false}},
        {{"History", true}, {"Editor", true}},
        {{"Document Storage", false}, {"Notifications", true}},
        {{"Install Proxy", false}},
        {{"Send Feedback", true}},
        {{"Licenses", false}},
    };
    return table;
}

std::string enabledText(bool isEnabled) { return isEnabled ? "Enabled" : "Disabled"; }

}  // namespace

SettingsController::SettingsController(std::shared_ptr<TunnelManager> manager, Settings& settings)
    : SettingsTableController(settings), tunnelManager(std::move(manager)) {}

SettingsController::~SettingsController() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    ui::printDeinit("SettingsController");
}

void SettingsController::viewDidLoad() {
    SettingsTableController::viewDidLoad();
    ui::Weak<SettingsController> weak(this);
    auto reload = [weak](const ui::Notification&) {
        if (weak) weak->tableView().reloadData();
    };
    auto& center = ui::NotificationCenter::defaultCenter();
    center.addObserver(this, std::string(updatedSettings), reload);
    center.addObserver(this, ui::SystemNotification::applicationDidBecomeActive, reload);
    setTitle("Settings");
    if (ui::NavigationController* navigation = navigationController()) navigation->navigationBar().prefersLargeTitles = true;
    navigationItem().largeTitleDisplayMode = ui::NavigationItem::LargeTitleDisplayMode::automatic;
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "done:"));
    tableView().registerClass<ui::TableViewCell>(defaultCell);
    tableView().registerClass<DetailCell>(detailCell);
}

void SettingsController::viewWillAppear(bool animated) {
    SettingsTableController::viewWillAppear(animated);
    tableView().reloadData();
}

int SettingsController::numberOfRowsInSection(ui::TableView&, int section) {
    return static_cast<int>(rows().at(static_cast<std::size_t>(section)).size());
}

std::optional<std::string> SettingsController::titleForHeaderInSection(ui::TableView&, int section) {
    switch (section) {
        case proxySection: return "Proxy settings";
        case appearanceSection: return "Appearance";
        default: return std::nullopt;
    }
}

std::optional<std::string> SettingsController::titleForFooterInSection(ui::TableView&, int section) {
    if (section == feedbackSection) return "Remember to send questions over email so I can reply you back.";
    return std::nullopt;
}

std::string SettingsController::recordingSummary() const {
    if (!settings.writeContentTypesLimited()) return "All Traffic";
    const auto types = settings.writeContentTypes();
    const auto enabled = std::count_if(types.begin(), types.end(), [](const EnabledItem& item) { return item.isEnabled; });
    if (enabled == 0) return "No Types";
    if (enabled == 1) return "1 Type";
    return std::to_string(enabled) + " Types";
}

std::string SettingsController::hostResolutionSummary() const {
    const auto resolutions = settings.hostResolutions();
    const auto enabled = std::count_if(resolutions.begin(), resolutions.end(),
                                       [](const HostResolution& resolution) { return resolution.isEnabled; });
    return enabled == 0 ? "Disabled" : std::to_string(enabled) + " Enabled";
}

std::shared_ptr<ui::TableViewCell> SettingsController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    const Row& row = rows().at(static_cast<std::size_t>(indexPath.section)).at(static_cast<std::size_t>(indexPath.row));
    auto cell = table.dequeueReusableCell(row.isDetail ? detailCell : defaultCell, indexPath);
    cell->imageView()->image.reset();
    ui::Label& title = *cell->textLabel();
    title.setText(row.title);
    title.font = ui::Font::preferredFont(ui::TextStyle::body);
    title.textColor = ui::Color::label();
    title.textAlignment = ui::TextAlignment::left;
    cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
    cell->accessoryType = ui::TableViewCellAccessoryType::disclosureIndicator;
    cell->setAccessoryView(nullptr);
    cell->accessibilityTraits = ui::AccessibilityTraits::none;

    std::optional<std::string> detail;
    switch (indexPath.section) {
        case proxySection:
            switch (indexPath.row) {
                case 0: detail = enabledText(settings.tlsProxyEnabled()); break;
                case 1: detail = recordingSummary(); break;
                case 2: detail = hostResolutionSummary(); break;
                case 3:
                    detail = enabledText(settings.upstreamProxyHTTP().isEnabled || settings.upstreamProxyHTTPS().isEnabled ||
                                         settings.upstreamProxySOCKS().isEnabled);
                    break;
                default: break;
            }
            break;
        case appearanceSection:
            detail = indexPath.row == 0 ? std::string(tarn::title(settings.appearanceHistoryStyle()))
                                        : std::string(tarn::title(settings.appearanceEditorTheme()));
            break;
        case systemSection:
            if (indexPath.row == 0) {
                cell->accessoryType = ui::TableViewCellAccessoryType::none;
                auto link = std::make_shared<ui::ImageView>(ui::Image::systemName("arrow.up.forward"));
                link->tintColor = ui::Color::secondaryLabel();
                link->accessibilityLabel = "Open";
                cell->setAccessoryView(link);
            } else {
                detail = enabledText(settings.notificationProxyStatus() || settings.notificationMatchReplace() ||
                                     settings.notificationChannelLimit());
            }
            break;
        case installSection: cell->accessoryType = ui::TableViewCellAccessoryType::none; break;
        case feedbackSection:
            cell->imageView()->image = ui::Image::systemName("at.circle.fill", ui::SymbolConfiguration::preferringMulticolor());
            if (!messageui::MailComposeViewController::canSendMail()) {
                title.setText("Cannot Send Mail");
                title.textColor = ui::Color::tertiaryLabel();
                cell->selectionStyle = ui::TableViewCellSelectionStyle::none;
                cell->accessibilityTraits = ui::AccessibilityTraits::notEnabled;
            }
            break;
        default: break;
    }
    if (ui::Label* detailLabel = cell->detailTextLabel()) detailLabel->setText(detail);
    return cell;
}

bool SettingsController::shouldHighlightRowAt(ui::TableView&, const ui::IndexPath& indexPath) {
    return indexPath.section != feedbackSection || messageui::MailComposeViewController::canSendMail();
}

void SettingsController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    switch (indexPath.section) {
        case proxySection:
            switch (indexPath.row) {
                case 0: show(std::make_shared<TLSProxyController>(settings)); break;
                case 1: show(std::make_shared<RecordingController>(settings)); break;
                case 2: editHostResolutions(); break;
                case 3: show(std::make_shared<UpstreamProxyController>(settings)); break;
                default: show(std::make_shared<AdvancedOptionsController>(settings)); break;
            }
            break;
        case appearanceSection:
            if (indexPath.row == 0) show(std::make_shared<HistoryOptionsController>(settings));
            else show(std::make_shared<EditorOptionsController>(settings));
            break;
        case systemSection:
            if (indexPath.row == 0) {
                table.deselectRow(indexPath, true);
                ui::Application::shared().open(ui::Application::openSettingsURLString);
                // The system's page of the app: on this platform, where the documents are kept, and the folder
                // itself in the desktop's file manager when there is a desktop.
                auto page = std::make_shared<DocumentStorageController>(settings);
                show(page);
                page->openFolder();
            } else {
                show(std::make_shared<NotificationsController>(settings));
            }
            break;
        case installSection:
            table.deselectRow(indexPath, true);
            present(std::make_shared<ui::NavigationController>(std::make_shared<InstallProxyController>(tunnelManager, settings)), true);
            break;
        case feedbackSection:
            table.deselectRow(indexPath, true);
            if (messageui::MailComposeViewController::canSendMail()) composeFeedbackMail();
            break;
        default: show(std::make_shared<LicenseController>()); break;
    }
}

void SettingsController::editHostResolutions() {
    std::vector<KeyValueController::Item> items;
    for (const HostResolution& resolution : settings.hostResolutions())
        items.push_back({resolution.host, resolution.resolution, resolution.isEnabled});
    auto editor = std::make_shared<KeyValueController>(
        "Host Resolution", "Host Resolutions", "Add Resolution", "Edit Resolution", "example.com", "127.0.0.1", std::move(items),
        std::nullopt,
        "Override mapping of hostname to IP address. Hostname accepts wildcards * and ?. First matching hostname will be used.",
        true);
    editor->updating = [weak = ui::Weak<SettingsController>(this)](const std::vector<KeyValueController::Item>& list) {
        if (weak) weak->saveHostResolutions(list);
    };
    show(editor);
}

void SettingsController::saveHostResolutions(const std::vector<KeyValueController::Item>& items) {
    std::vector<HostResolution> resolutions;
    for (const auto& item : items) resolutions.push_back({item.key, item.value, item.isEnabled});
    settings.setHostResolutions(resolutions);
    post(updatedProxyOptions);
    post(updatedSettings);
    tableView().reloadData();
}

void SettingsController::composeFeedbackMail() {
    if (!messageui::MailComposeViewController::canSendMail()) {
        showAlert(*this, "Cannot send mail", "Check your mail account configuration.");
        return;
    }
    auto composer = std::make_shared<messageui::MailComposeViewController>();
    composer->mailComposeDelegate = this;
    composer->setToRecipients({std::string(supportAddress)});
    composer->setSubject("Tarnwick");
    const ui::Bundle& bundle = ui::Bundle::main();
    if (const auto version = bundle.shortVersionString(), build = bundle.bundleVersion(); version && build) {
        const std::string os = std::to_string(ui::Device::current().systemMajorVersion) + ".0.0";
        composer->setMessageBody("OS version: " + os + "\nBundle version: " + *version + "\nBuild: " + *build + "\n\n\n", false);
    }
    composer->modalPresentationStyle = ui::ModalPresentationStyle::formSheet;
    ui::ViewController& presenter = navigationController() ? static_cast<ui::ViewController&>(*navigationController()) : *this;
    presenter.present(composer, true);
    tunnelManager->stopTunnel();
}

void SettingsController::mailComposeControllerDidFinish(messageui::MailComposeViewController& controller,
                                                        messageui::MailComposeResult, const std::optional<std::string>&) {
    controller.dismiss(true);
}

}  // namespace tarn
