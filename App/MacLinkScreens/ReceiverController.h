#pragma once
// "Send to Mac": starts the tunnel in receiver mode with the paired Mac as soon as it loads, shows from status
// requests twice a second how the tunnel's link to the Mac fares, and ends the sending ("End Session") or
// removes the pairing. The screen owns a tunnel manager of its own, made for no document.
//
// Ending the session or removing the pairing stops the tunnel whatever state it is in, connecting included,
// and a start still under way when the session ended is stopped once it has gone through. The poll runs only
// while the screen is in a window and the app in the foreground.

#include <memory>
#include <string>
#include <variant>

#include "App/Capture/TunnelManager.h"
#include "App/MacLink/ConnectionStatus.h"
#include "App/Rules/Receiver.h"
#include "App/Rules/Settings.h"
#include "Platform/UI/Controls.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/ViewController.h"

namespace tarn {

class ReceiverController : public ui::ViewController {
public:
    struct Error {
        std::string text;
    };
    struct Idle {};
    struct Connecting {};
    struct Ready {};
    using State = std::variant<Error, Idle, Connecting, Ready>;

    static constexpr double pollInterval = 0.5;

    explicit ReceiverController(Receiver receiver, Settings& settings = Settings::shared());
    ~ReceiverController() override;
    std::string kind() const override { return "ReceiverController"; }

    Settings& settings;
    const std::shared_ptr<TunnelManager> tunnelManager;
    const std::shared_ptr<ui::ActivityIndicatorView> spinner;
    const std::shared_ptr<ui::Label> statusLabel;
    const std::shared_ptr<ui::Label> infoLabel;
    const Receiver receiver;

    const State& state() const { return state_; }
    // Shows the state at once, even when it did not change.
    void setState(State state);
    bool isPolling() const { return timer_ && timer_->isValid(); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void pollStatus();
    // Stops the tunnel and closes; Escape does it too.
    void endSession();
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;
    // Asks to confirm, then forgets the receiver, stops the tunnel and closes.
    void unpairAction();

private:
    class MainQueueLink;
    void startTunnel();
    void startPoll();
    void stopPoll();
    void stopTunnel();
    void showInstallGuide();
    void applyProxyStatus(const TunnelManager::Status& status);

    State state_ = Idle{};
    std::shared_ptr<ui::Timer> timer_;
    std::unique_ptr<MainQueueLink> link_;
    std::unique_ptr<LinkStatusPoller> poller_;
    // Set by End Session and Remove: a start that completes afterwards is stopped at once.
    bool isEnded_ = false;
};

}  // namespace tarn
