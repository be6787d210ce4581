#pragma once
// The small modal form in which the user enters the server an editor's requests go to: host, port and TLS.
// Saving checks the host as a host name (or a dotted address) and the port as a number in 1...65535, then
// hands the target to `updating` once and dismisses itself; cancelling hands over nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "App/Model/HTTP.h"
#include "Platform/UI/TableView.h"

namespace tarn {

class TargetController : public ui::TableViewController {
public:
    // Starts with the target's values; without one, an empty host, port 443 and TLS on.
    explicit TargetController(std::optional<HTTP::Target> target);
    ~TargetController() override;
    std::string kind() const override { return "TargetController"; }

    std::string host;
    // None while the port field holds something that is not a decimal number.
    std::optional<std::int64_t> port;
    bool isSSL = true;
    const std::string defaultCell = "default";
    const std::string fieldCell = "field";
    std::function<void(const HTTP::Target&)> updating;

    void viewDidLoad() override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;
    void viewDidAppear(bool animated) override;
    int numberOfRowsInSection(ui::TableView&, int) override { return 3; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) override;

    void useTLS();
    void save();
    void cancel();

private:
    // The port field's text as typed, shown again when the row reloads.
    std::string portText_;
    std::shared_ptr<ui::Switch> tlsSwitch_;
};

// A port typed as decimal digits with an optional sign; none for anything else, or a number past 64 bits.
std::optional<std::int64_t> portNumber(std::string_view text);

}  // namespace tarn
