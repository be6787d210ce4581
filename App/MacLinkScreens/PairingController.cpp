#include "App/MacLinkScreens/PairingController.h"

#include <algorithm>

#include "App/Views/Alerts.h"
#include "App/Views/SelectionController.h"
#include "App/Views/SharedCells.h"
#include "App/Views/SharedViews.h"

namespace tarn {

namespace {
constexpr const char* kReachability =
    "Make sure that remote host is reachable and Tarnwick app is running and in enabled state.";
}  // namespace

PairingController::PairingController(network::BrowserFactory makeBrowser, Settings& settingsValue)
    : ui::TableViewController(ui::TableViewStyle::insetGrouped), settings(settingsValue), browser(std::move(makeBrowser)) {
    defineAction("done:", [this](ui::Sender) { dismiss(true); });
}

PairingController::~PairingController() {
    if (state) state->client->cancel();
    ui::printDeinit("PairingController");
}

std::vector<std::shared_ptr<ui::KeyCommand>> PairingController::keyCommands() const { return closeKeyCommands(); }

void PairingController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle("Pair a Mac");
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "done:"));
    tableView().registerClass<SubtitleCell>(subtitleCell);
    ui::Weak<PairingController> weak(this);
    browser.onUpdate = [weak](const network::BrowseResults& found) {
        if (weak) weak->updateResults(found);
    };
    browser.onError = [weak](const std::string& error) {
        if (weak) showAlert(*weak.get(), "Error", error);
    };
    updateEmptyState();
}

void PairingController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    browser.start();
}

void PairingController::viewDidDisappear(bool animated) {
    ui::TableViewController::viewDidDisappear(animated);
    cancelPairing();
}

void PairingController::updateResults(const network::BrowseResults& found) {
    results.assign(found.begin(), found.end());
    std::stable_sort(results.begin(), results.end(), [](const network::BrowseResult& a, const network::BrowseResult& b) {
        return localizedStandardLess(a.endpoint.name, b.endpoint.name);
    });
    updateEmptyState();
    tableView().reloadData();
}

void PairingController::updateEmptyState() {
    if (results.empty()) tableView().setBackgroundView(std::make_shared<TableBackgroundView>(std::nullopt, "No Hosts", kReachability, true));
    else tableView().setBackgroundView(nullptr);
}

std::shared_ptr<ui::TableViewCell> PairingController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    const network::BrowseResult& result = results.at(static_cast<std::size_t>(indexPath.row));
    auto cell = table.dequeueReusableCell(subtitleCell, indexPath);
    cell->imageView()->image = ui::Image::systemName("macbook");
    cell->textLabel()->setText(network::serviceName(network::Endpoint(result.endpoint)));
    cell->detailTextLabel()->setText(result.endpoint.type);
    cell->detailTextLabel()->textColor = ui::Color::secondaryLabel();
    cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
    if (state && state->result == result) {
        auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::medium);
        spinner->startAnimating();
        spinner->accessibilityLabel = "Pairing";
        cell->setAccessoryView(spinner);
        cell->accessoryType = ui::TableViewCellAccessoryType::none;
    } else {
        cell->setAccessoryView(nullptr);
        cell->accessoryType = ui::TableViewCellAccessoryType::disclosureIndicator;
    }
    return cell;
}

void PairingController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (static_cast<std::size_t>(indexPath.row) < results.size()) pair(results[static_cast<std::size_t>(indexPath.row)]);
}

void PairingController::pair(const network::BrowseResult& result) {
    if (state) return;
    auto client = PairingClient::make(network::Endpoint(result.endpoint), PairingClient::environment(settings));
    // Each callback acts only for the client of the running pairing.
    ui::Weak<PairingController> weak(this);
    auto current = [weak, client = std::weak_ptr(client)]() -> PairingController* {
        PairingController* self = weak.get();
        return self && self->state && self->state->client == client.lock() ? self : nullptr;
    };
    client->requestingCode = [current] {
        if (PairingController* self = current()) self->requestCode();
    };
    client->completing = [current](const Receiver& receiver) {
        if (PairingController* self = current()) self->complete(receiver);
    };
    client->failing = [current](const std::string& text) {
        if (PairingController* self = current()) self->fail(text);
    };
    state = Pairing{client, result};
    client->connect();
    tableView().reloadData();
}

void PairingController::requestCode() {
    ui::Weak<PairingController> weak(this);
    showTextFieldAlert(
        *this, "Enter Code", "Find the code in the Mac app.", std::nullopt, std::nullopt,
        ui::TextAutocapitalizationType::sentences, ui::KeyboardType::numberPad, nullptr,
        [weak](std::string code) {
            if (weak && weak->state) weak->state->client->sendCode(code);
        },
        [weak](ui::AlertAction&) {
            if (weak) weak->cancelPairing();
        });
}

void PairingController::complete(const Receiver& receiver) {
    dismiss(true);
    if (pairing) pairing(receiver);
}

void PairingController::fail(const std::string& text) {
    state.reset();
    tableView().reloadData();
    showAlert(*this, "Error", text);
}

void PairingController::cancelPairing() {
    if (!state) return;
    auto client = std::move(state->client);
    state.reset();
    client->cancel();
    if (isViewLoaded()) tableView().reloadData();
}

}  // namespace tarn
