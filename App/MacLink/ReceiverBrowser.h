#pragma once
// Finds Mac receivers: browses for "_tarnwick._tcp" and hands the whole set found so far to its owner
// after every change. It neither filters, orders nor resolves; the screen does the rest. The browse
// ends when it fails, when stop() is called, or when the browser goes away with its screen.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "Platform/Network/Browser.h"

namespace tarn {

class ReceiverBrowser {
public:
    static constexpr std::string_view serviceType = "_tarnwick._tcp";

    struct Browsing { std::unique_ptr<network::Browser> browser; };
    struct Idle {};
    using State = std::variant<Browsing, Idle>;

    explicit ReceiverBrowser(network::BrowserFactory makeBrowser);
    ~ReceiverBrowser();
    ReceiverBrowser(const ReceiverBrowser&) = delete;
    ReceiverBrowser& operator=(const ReceiverBrowser&) = delete;

    std::function<void(const network::BrowseResults&)> onUpdate;
    std::function<void(const std::string&)> onError;

    void start();
    void stop();

    bool isBrowsing() const { return std::holds_alternative<Browsing>(state_); }

private:
    void onState(network::Browser* browser, const network::BrowserState& state);

    network::BrowserFactory makeBrowser_;
    State state_ = Idle{};
};

}  // namespace tarn
