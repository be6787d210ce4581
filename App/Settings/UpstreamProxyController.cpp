#include "App/Settings/UpstreamProxyController.h"

#include "App/Capture/TunnelManager.h"
#include "App/Rewrites/RowLooks.h"
#include "App/Views/Announcements.h"

namespace tarn {

namespace {

constexpr std::int64_t kFallbackPort = 8080;

enum Row { enabledRow = 0, hostRow, portRow, authenticationRow, usernameRow, passwordRow };

const char* proxyAction(int section) {
    switch (section) {
        case UpstreamProxyController::http: return "httpProxyEnabled:";
        case UpstreamProxyController::https: return "httpsProxyEnabled:";
        default: return "socksProxyEnabled:";
    }
}

const char* authenticationAction(int section) {
    return section == UpstreamProxyController::http ? "httpProxyAuthenticationEnabled:" : "httpsProxyAuthenticationEnabled:";
}

}  // namespace

UpstreamProxyController::UpstreamProxyController(Settings& settings) : SettingsTableController(settings) {
    defineAction("tapped:", [this](ui::Sender) { view().endEditing(false); });
    for (int section : {http, https, socks}) {
        defineAction(proxyAction(section), [this, section](ui::Sender sender) {
            writeFailures.commitSwitch(
                sender, [this, section](bool on) { switchProxy(section, on); },
                [this, section] { return section == socks ? this->settings.upstreamProxySOCKS().isEnabled : httpRecord(section).isEnabled; });
        });
    }
    for (int section : {http, https}) {
        defineAction(authenticationAction(section), [this, section](ui::Sender sender) {
            writeFailures.commitSwitch(
                sender, [this, section](bool on) { switchAuthentication(section, on); },
                [this, section] { return httpRecord(section).isAuthenticationEnabled; });
        });
    }
}

UpstreamProxyController::~UpstreamProxyController() { ui::printDeinit("UpstreamProxyController"); }

void UpstreamProxyController::viewDidLoad() {
    SettingsTableController::viewDidLoad();
    showTitleAndClose("Upstream Proxy");
    addEndEditingTap(*this);
    tableView().registerClass<ui::TableViewCell>(defaultCell);
    tableView().registerClass<TextFieldCell>(textFieldCell);
}

HTTPProxyOptions UpstreamProxyController::httpRecord(int section) const {
    return section == http ? settings.upstreamProxyHTTP() : settings.upstreamProxyHTTPS();
}

void UpstreamProxyController::changeHTTP(int section, const std::function<void(HTTPProxyOptions&)>& change) {
    HTTPProxyOptions record = httpRecord(section);
    change(record);
    if (section == http) settings.setUpstreamProxyHTTP(record);
    else settings.setUpstreamProxyHTTPS(record);
    post(updatedProxyOptions);
}

void UpstreamProxyController::changeAddress(int section, const std::function<void(std::string&, std::int64_t&)>& change) {
    if (section != socks) {
        changeHTTP(section, [&](HTTPProxyOptions& record) { change(record.host, record.port); });
        return;
    }
    SOCKSProxyOptions record = settings.upstreamProxySOCKS();
    change(record.host, record.port);
    settings.setUpstreamProxySOCKS(record);
    post(updatedProxyOptions);
}

int UpstreamProxyController::numberOfRowsInSection(ui::TableView&, int section) {
    if (section == socks) return settings.upstreamProxySOCKS().isEnabled ? 3 : 1;
    const HTTPProxyOptions record = httpRecord(section);
    if (!record.isEnabled) return 1;
    return record.isAuthenticationEnabled ? 6 : 4;
}

std::optional<std::string> UpstreamProxyController::titleForFooterInSection(ui::TableView&, int section) {
    switch (section) {
        case http: return "Send all outgoing HTTP traffic to an upstream proxy server.";
        case https: return "Send all outgoing HTTPS traffic to an upstream proxy server.";
        case socks: return "Use a SOCKS proxy for all outgoing traffic.";
        default: return std::nullopt;
    }
}

std::shared_ptr<ui::TableViewCell> UpstreamProxyController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    const int section = indexPath.section;
    std::string host;
    std::int64_t port = 0;
    HTTPProxyOptions record;
    bool isEnabled = false;
    if (section == socks) {
        const SOCKSProxyOptions socksRecord = settings.upstreamProxySOCKS();
        host = socksRecord.host;
        port = socksRecord.port;
        isEnabled = socksRecord.isEnabled;
    } else {
        record = httpRecord(section);
        host = record.host;
        port = record.port;
        isEnabled = record.isEnabled;
    }

    if (indexPath.row == enabledRow || indexPath.row == authenticationRow) {
        auto cell = table.dequeueReusableCell(defaultCell, indexPath);
        if (indexPath.row == enabledRow) {
            const char* title = section == http ? "HTTP proxy" : section == https ? "HTTPS proxy" : "SOCKS proxy";
            configureSwitchRow(*cell, title, isEnabled, this, proxyAction(section));
        } else {
            configureSwitchRow(*cell, "Authenticate", record.isAuthenticationEnabled, this, authenticationAction(section));
        }
        return cell;
    }

    auto cell = table.dequeueReusableCell<TextFieldCell>(textFieldCell, indexPath);
    ui::Weak<UpstreamProxyController> weak(this);
    switch (indexPath.row) {
        case hostRow:
            configureFieldRow(*cell, "Host", "192.168.0.100", ui::KeyboardType::numbersAndPunctuation, host);
            cell->endingEditing = [weak, section](const std::optional<std::string>& text) {
                if (weak) weak->commitHost(section, text.value_or(""));
            };
            break;
        case portRow:
            configureFieldRow(*cell, "Port", "8080", ui::KeyboardType::numberPad, std::to_string(port));
            commitWhenChanged(*cell, [weak, section](TextFieldCell& field, const std::string& text) {
                if (weak) weak->commitPort(section, field, text);
            });
            break;
        case usernameRow:
            configureFieldRow(*cell, "Username", "user", ui::KeyboardType::standard, record.username.value_or(""));
            cell->endingEditing = [weak, section](const std::optional<std::string>& text) {
                if (weak) weak->commitUsername(section, text.value_or(""));
            };
            break;
        default:
            configureFieldRow(*cell, "Password", "password", ui::KeyboardType::standard, record.password.value_or(""));
            cell->textField->isSecureTextEntry = true;
            cell->endingEditing = [weak, section](const std::optional<std::string>& text) {
                if (weak) weak->commitPassword(section, text.value_or(""));
            };
            break;
    }
    return cell;
}

void UpstreamProxyController::commitHost(int section, const std::string& text) {
    changeAddress(section, [&](std::string& host, std::int64_t&) { host = text; });
}

void UpstreamProxyController::commitPort(int section, TextFieldCell& cell, const std::string& text) {
    auto port = parseWholeNumber(text);
    if (port && (*port < 1 || *port > 65535)) port.reset();
    if (!port) {
        cell.textField->setText(std::to_string(kFallbackPort));
        // The field shows the replacement; a screen reader is told why it changed.
        announce("\"" + text + "\" is not a port from 1 to 65535: " + std::to_string(kFallbackPort) + " is used");
    }
    changeAddress(section, [&](std::string&, std::int64_t& stored) { stored = port.value_or(kFallbackPort); });
}

void UpstreamProxyController::commitUsername(int section, const std::string& text) {
    changeHTTP(section, [&](HTTPProxyOptions& record) { record.username = text; });
}

void UpstreamProxyController::commitPassword(int section, const std::string& text) {
    changeHTTP(section, [&](HTTPProxyOptions& record) { record.password = text; });
}

void UpstreamProxyController::switchProxy(int section, bool isOn) {
    int rows = 2;
    if (section == socks) {
        SOCKSProxyOptions record = settings.upstreamProxySOCKS();
        record.isEnabled = isOn;
        settings.setUpstreamProxySOCKS(record);
        post(updatedProxyOptions);
    } else {
        changeHTTP(section, [isOn](HTTPProxyOptions& record) { record.isEnabled = isOn; });
        rows = httpRecord(section).isAuthenticationEnabled ? 5 : 3;
    }
    if (isViewLoaded()) updateOptionalRows(tableView(), section, hostRow, rows);
}

void UpstreamProxyController::switchAuthentication(int section, bool isOn) {
    changeHTTP(section, [isOn](HTTPProxyOptions& record) { record.isAuthenticationEnabled = isOn; });
    if (isViewLoaded()) updateOptionalRows(tableView(), section, usernameRow, 2);
}

}  // namespace tarn
