#pragma once
// "Upstream Proxy": the HTTP, HTTPS and SOCKS proxies the engine sends outgoing traffic through, each with a
// switch, a host and a port, and for HTTP and HTTPS optional credentials. Every commit reads the proxy's
// record afresh, changes one field and writes the whole record back.
//
// A port must be a whole number from 1 to 65535; anything else stores 8080, which the field then shows, so
// the screen never shows a proxy on that the tunnel's options would leave out. The password is typed into
// a secure field.

#include <functional>
#include <string>

#include "App/Settings/SettingsScreen.h"

namespace tarn {

class UpstreamProxyController : public SettingsTableController {
public:
    enum Section { http = 0, https = 1, socks = 2 };

    explicit UpstreamProxyController(Settings& settings = Settings::shared());
    ~UpstreamProxyController() override;
    std::string kind() const override { return "UpstreamProxyController"; }

    const std::string defaultCell = "cell";
    const std::string textFieldCell = "textField";

    void viewDidLoad() override;
    int numberOfSectionsIn(ui::TableView&) override { return 3; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int section) override;
    bool shouldHighlightRowAt(ui::TableView&, const ui::IndexPath&) override { return false; }

    void commitHost(int section, const std::string& text);
    void commitPort(int section, TextFieldCell& cell, const std::string& text);
    void commitUsername(int section, const std::string& text);
    void commitPassword(int section, const std::string& text);

private:
    HTTPProxyOptions httpRecord(int section) const;
    // Reads the section's record, changes it, writes it back and posts the change.
    void changeHTTP(int section, const std::function<void(HTTPProxyOptions&)>& change);
    void changeAddress(int section, const std::function<void(std::string& host, std::int64_t& port)>& change);
    void switchProxy(int section, bool isOn);
    void switchAuthentication(int section, bool isOn);
};

}  // namespace tarn
