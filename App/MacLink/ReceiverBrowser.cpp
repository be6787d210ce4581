#include "App/MacLink/ReceiverBrowser.h"

namespace tarn {

ReceiverBrowser::ReceiverBrowser(network::BrowserFactory makeBrowser) : makeBrowser_(std::move(makeBrowser)) {}

ReceiverBrowser::~ReceiverBrowser() { stop(); }

void ReceiverBrowser::start() {
    if (isBrowsing()) return;
    auto browser = makeBrowser_(std::string(serviceType));
    network::Browser* raw = browser.get();
    raw->stateUpdateHandler = [this, raw](const network::BrowserState& state) { onState(raw, state); };
    raw->browseResultsChangedHandler = [this](const network::BrowseResults& results) {
        if (auto handler = onUpdate) handler(results);
    };
    state_ = Browsing{std::move(browser)};
    raw->start();
}

void ReceiverBrowser::stop() {
    auto* browsing = std::get_if<Browsing>(&state_);
    if (!browsing) return;
    auto browser = std::move(browsing->browser);
    state_ = Idle{};
    browser->cancel();
}

void ReceiverBrowser::onState(network::Browser* browser, const network::BrowserState& state) {
    if (state.kind != network::BrowserState::Kind::failed) return;  // a waiting browse reports nothing
    // onError runs while the state is still browsing, so a start() from inside it does nothing.
    if (auto handler = onError) handler(state.error);
    if (auto* browsing = std::get_if<Browsing>(&state_); browsing && browsing->browser.get() == browser) stop();
}

}  // namespace tarn
