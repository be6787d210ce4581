#pragma once
// "Pair a Mac": lists the Mac receivers found on the local network, pairs with the one the user taps through a
// pairing client, asks for the code the Mac shows, and hands the paired receiver to `pairing`, set by the
// presenter, which stores it. One pairing runs at a time; closing the screen cancels it.
//
// A failed pairing (a lost connection, a Mac whose key or signature does not verify, a wrong code) returns
// the screen to idle and shows the reason in an "Error" alert; the user may then tap a receiver again.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/MacLink/PairingClient.h"
#include "App/MacLink/ReceiverBrowser.h"
#include "App/Rules/Settings.h"
#include "Platform/Network/MdnsBrowser.h"
#include "Platform/UI/TableView.h"

namespace tarn {

class PairingController : public ui::TableViewController {
public:
    // The pairing in progress: its client and the receiver it pairs with.
    struct Pairing {
        std::shared_ptr<PairingClient> client;
        network::BrowseResult result;
    };

    explicit PairingController(network::BrowserFactory makeBrowser = network::mdnsBrowserFactory(),
                               Settings& settings = Settings::shared());
    ~PairingController() override;
    std::string kind() const override { return "PairingController"; }

    Settings& settings;
    ReceiverBrowser browser;
    // The rows, ordered by the services' full names as a file browser orders them.
    std::vector<network::BrowseResult> results;
    // None while idle.
    std::optional<Pairing> state;
    std::function<void(const Receiver&)> pairing;
    const std::string subtitleCell = "subtitle";

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;

    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(results.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;

    void updateResults(const network::BrowseResults& found);
    // Starts a pairing with a receiver unless one is running.
    void pair(const network::BrowseResult& result);
    // Ends the running pairing without a report.
    void cancelPairing();

private:
    void updateEmptyState();
    void requestCode();
    void complete(const Receiver& receiver);
    void fail(const std::string& text);
};

}  // namespace tarn
