#include "App/Sheets/InstallProxyController.h"

#include <iostream>

#include "App/Views/Alerts.h"
#include "App/Views/Announcements.h"
#include "App/Views/SharedCells.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/SafariServices/SafariViewController.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace {

constexpr const char* defaultCell = "cell";
constexpr const char* detailCell = "detail";
// The engine answers a plain request to its reserved pseudo-host itself, with its authority in DER.
constexpr std::string_view certificateDownloadURL = "http://wirepath.internal/ca.der";

struct RowLook {
    std::string text;
    ui::Color color;
    bool selectable = false;
    bool disclosure = false;
    bool centred = false;
    std::optional<std::string> image;
};

RowLook extensionRow(InstallProxyController::State state) {
    using State = InstallProxyController::State;
    switch (state) {
    case State::loadingVpns: return {"Loading...", ui::Color::secondaryLabel(), false, false, false, "1.circle.fill"};
    case State::noVpnExtension: return {"Install VPN Extension", ui::Color::label(), true, true, false, "1.circle.fill"};
    default: return {"VPN Extension Installed", ui::Color::secondaryLabel(), false, false, false, "checkmark.circle.fill"};
    }
}

RowLook profileRow(InstallProxyController::State state) {
    using State = InstallProxyController::State;
    switch (state) {
    case State::loadingVpns: return {"Loading...", ui::Color::secondaryLabel(), false, false, false, "2.circle.fill"};
    case State::noVpnExtension:
        return {"Install Configuration Profile", ui::Color::secondaryLabel(), false, false, false, "2.circle.fill"};
    case State::vpnDisconnected: return {"Activate VPN", ui::Color::link(), true, false, true, std::nullopt};
    case State::noConfigurationProfile:
        return {"Install Configuration Profile", ui::Color::label(), true, true, false, "2.circle.fill"};
    case State::checkingTrustedCa: return {"Checking Trusted CA...", ui::Color::secondaryLabel(), false, false, false, "2.circle.fill"};
    case State::ready: return {"Tarnwick CA Trusted", ui::Color::secondaryLabel(), false, false, false, "checkmark.circle.fill"};
    }
    return {};
}

const char* explanation(int section) {
    if (section == 0) {
        return "This VPN extension enables Tarnwick to run a HTTP proxy while the app is in the background.\n\n"
               "Installed VPN extension can be managed under Settings → VPN.";
    }
    return "1. Download configuration profile. It can be found at Settings → General → 'VPN & Device Management'.\n\n"
           "2. Select 'Tarnwick CA' profile, review its contents and select Install. The profile contains a trusted "
           "certificate generated on your device.\n\n"
           "3. Navigate to Settings → General → About → 'Certificate Trust Settings' and 'Enable Full Trust' for "
           "Tarnwick CA certificate.";
}

// The check of the tunnel manager: any response counts, whatever its status.
void checkThroughProxy(std::function<void(std::optional<std::string>, std::string)> completion) {
    TunnelManager::checkNetworkAccess([completion = std::move(completion)](const NetworkAccessCheck::Result& result) {
        if (const auto* failure = std::get_if<std::string>(&result)) completion(*failure, {});
        else completion(std::nullopt, std::get<NetworkAccessCheck::Response>(result).stores);
    });
}

// Reads the saved configurations and hands the status they give to the guide, without a broadcast.
void refreshStatus(ui::Weak<InstallProxyController> weak) {
    ne::TunnelProviderManager::loadAllFromPreferences([weak](auto managers, auto) {
        InstallProxyController* self = weak.get();
        if (!self) return;
        self->tunnelManager->updateStatus(managers, [weak](const TunnelManager::Status& status) {
            if (InstallProxyController* guide = weak.get()) guide->updateState(status);
        });
    });
}

}  // namespace

InstallProxyController::InstallProxyController(std::shared_ptr<TunnelManager> manager, Settings& settingsValue)
    : ui::TableViewController(ui::TableViewStyle::insetGrouped),
      settings(settingsValue),
      tunnelManager(std::move(manager)),
      checkingNetworkAccess(checkThroughProxy) {
    defineAction("done:", [this](ui::Sender) { dismiss(true); });
}

InstallProxyController::~InstallProxyController() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    ui::printDeinit("InstallProxyController");
}

void InstallProxyController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle("Install Proxy");
    navigationItem().largeTitleDisplayMode = ui::NavigationItem::LargeTitleDisplayMode::never;
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "done:"));
    tableView().registerClass<ui::TableViewCell>(defaultCell);
    tableView().registerClass<DetailCell>(detailCell);
    // The explanations wrap: each row is as tall as its text.
    tableView().rowHeight = ui::TableView::automaticDimension;
    ui::Weak<InstallProxyController> weak(this);
    ui::NotificationCenter::defaultCenter().addObserver(this, std::string(updatedProxyStatus), [weak](const ui::Notification& n) {
        InstallProxyController* self = weak.get();
        if (!self) return;
        if (auto status = n.objectAs<TunnelManager::Status>()) self->updateState(*status);
    });
    // Back from trusting the authority elsewhere: the guide looks again, whether or not a document's screen
    // refreshes the status for it (the guide may have been opened from the settings without a document).
    ui::NotificationCenter::defaultCenter().addObserver(this, ui::SystemNotification::applicationDidBecomeActive,
                                                        [weak](const ui::Notification&) {
                                                            if (weak.get()) refreshStatus(weak);
                                                        });
    // The first state comes from the saved configurations themselves, without a broadcast.
    refreshStatus(weak);
}

std::vector<std::shared_ptr<ui::KeyCommand>> InstallProxyController::keyCommands() const { return closeKeyCommands(); }

void InstallProxyController::setState(State state) {
    const State before = state_;
    state_ = state;
    if (isViewLoaded()) tableView().reloadData();
    // A step's result is said to a screen reader: the row that shows it may be elsewhere than the person reads.
    if (state == before) return;
    if (before == State::noVpnExtension && state != State::loadingVpns) announce(extensionRow(state).text);
    if (state == State::ready) announce(profileRow(state).text);
    if (state == State::noConfigurationProfile && before == State::checkingTrustedCa)
        announce("Tarnwick CA is not trusted yet: " + profileRow(state).text);
}

void InstallProxyController::updateState(const TunnelManager::Status& status) {
    if (!status.installed) return setState(State::noVpnExtension);
    switch (status.installed->vpnStatus) {
    case ne::VPNStatus::connecting: return;
    case ne::VPNStatus::connected:
        if (state_ == State::checkingTrustedCa) return;
        return startCheck();
    default: return setState(State::vpnDisconnected);
    }
}

void InstallProxyController::startCheck() {
    setState(State::checkingTrustedCa);
    const std::uint64_t number = ++checkNumber_;
    checkingNetworkAccess([weak = ui::Weak<InstallProxyController>(this), number](std::optional<std::string> failure,
                                                                                   std::string stores) {
        dispatch::asyncOnMain([weak, number, failure = std::move(failure), stores = std::move(stores)] {
            InstallProxyController* self = weak.get();
            // Only the check the guide still waits for: the tunnel may have gone, or a newer check started.
            if (!self || self->state_ != State::checkingTrustedCa || self->checkNumber_ != number) return;
            // The row says that the profile is still to be installed; the step's explanation and the console say
            // why, and so does the terminal.
            self->trustFailure_ = failure;
            self->trustedStores_ = failure ? std::string() : stores;
            if (failure) {
                // One write: a line told in pieces can be read, or crossed by another thread's, half-way.
                std::cerr << ("tarnwick: the proxy's certificate authority is not trusted yet: " + *failure + "\n") << std::flush;
                ui::NotificationCenter::defaultCenter().post(std::string(untrustedCertificateAuthority),
                                                             std::make_shared<std::string>(*failure));
            }
            self->setState(failure ? State::noConfigurationProfile : State::ready);
        });
    });
}

std::shared_ptr<ui::TableViewCell> InstallProxyController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(defaultCell, indexPath);
    ui::Label& label = *cell->textLabel();
    label.font = ui::Font::preferredFont(ui::TextStyle::body);
    if (indexPath.row == 1) {
        std::string text = explanation(indexPath.section);
        if (indexPath.section == 1 && state_ == State::noConfigurationProfile && trustFailure_) {
            text += "\n\nNot trusted yet: " + *trustFailure_;
        }
        if (indexPath.section == 1 && state_ == State::ready && !trustedStores_.empty()) text += "\n\n" + trustedStores_;
        label.setText(text);
        label.textColor = ui::Color::label();
        label.textAlignment = ui::TextAlignment::left;
        label.numberOfLines = 0;
        cell->imageView()->image = std::nullopt;
        cell->selectionStyle = ui::TableViewCellSelectionStyle::none;
        cell->accessoryType = ui::TableViewCellAccessoryType::none;
        return cell;
    }
    const RowLook look = indexPath.section == 0 ? extensionRow(state_) : profileRow(state_);
    label.setText(look.text);
    label.textColor = look.color;
    label.textAlignment = look.centred ? ui::TextAlignment::center : ui::TextAlignment::left;
    label.numberOfLines = 1;
    cell->imageView()->image = look.image ? std::optional(ui::Image::systemName(*look.image)) : std::nullopt;
    cell->imageView()->tintColor = look.image == "checkmark.circle.fill" ? ui::Color::systemGreen() : ui::Color::systemBlue();
    cell->selectionStyle = look.selectable ? ui::TableViewCellSelectionStyle::standard : ui::TableViewCellSelectionStyle::none;
    cell->accessoryType = look.disclosure ? ui::TableViewCellAccessoryType::disclosureIndicator : ui::TableViewCellAccessoryType::none;
    return cell;
}

void InstallProxyController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.row != 0) return;
    if (indexPath.section == 0 && state_ == State::noVpnExtension) return installVPN();
    if (indexPath.section == 1 && state_ == State::vpnDisconnected) {
        tunnelManager->start([weak = ui::Weak<InstallProxyController>(this)](const TunnelManager::Result& result) {
            if (InstallProxyController* self = weak.get()) self->showFailure(result);
        });
        return;
    }
    if (indexPath.section == 1 && state_ == State::noConfigurationProfile) openProfileDownload();
}

void InstallProxyController::showFailure(const TunnelManager::Result& result) {
    if (const auto* failure = std::get_if<std::string>(&result)) showAlert(*this, "Error", *failure);
}

void InstallProxyController::installVPN() {
    ne::TunnelProviderManager::loadAllFromPreferences([weak = ui::Weak<InstallProxyController>(this)](auto managers, auto) {
        InstallProxyController* self = weak.get();
        if (!self) return;
        self->tunnelManager->uninstall(managers, [weak] {
            InstallProxyController* guide = weak.get();
            if (!guide) return;
            guide->tunnelManager->install([weak](const TunnelManager::Result& result) {
                if (InstallProxyController* again = weak.get()) again->showFailure(result);
            });
        });
    });
}

void InstallProxyController::openProfileDownload() {
    // The certificate's page names the folder the trust check reads beside the stores.
    safari::SafariViewController::appTrustFolder() = TunnelManager::networkAccessCheck().userTrustDirectory;
    present(std::make_shared<safari::SafariViewController>(*foundation::URL::parse(certificateDownloadURL)), true);
}

void InstallProxyController::viewWillDisappear(bool animated) {
    ui::TableViewController::viewWillDisappear(animated);
    // Leaving for good (the guide, or the navigation controller it is in, is being dismissed), not merely covered
    // by the browser it opened.
    const ui::ViewController* top = this;
    while (top->parent()) top = top->parent();
    isLeaving_ = top->isBeingDismissed();
}

void InstallProxyController::viewDidDisappear(bool animated) {
    ui::TableViewController::viewDidDisappear(animated);
    if (isLeaving_) tunnelManager->stopTunnel();
}

void InstallProxyController::traitCollectionDidChange(const ui::TraitCollection& previous) {
    ui::TableViewController::traitCollectionDidChange(previous);
    if (previous.userInterfaceStyle != traitCollection().userInterfaceStyle && isViewLoaded()) tableView().reloadData();
}

}  // namespace tarn
