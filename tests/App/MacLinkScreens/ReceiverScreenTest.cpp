#include <gtest/gtest.h>

#include "App/MacLinkScreens/ReceiverController.h"
#include "App/Sheets/InstallProxyController.h"
#include "MacLinkScreenTesting.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Window.h"

namespace tarn {
namespace {

constexpr const char* kHelp = "Make sure that remote host is reachable and Tarnwick app is running and in enabled state.";

foundation::Data statusReply(const ConnectionStatus& status) { return foundation::toBinaryPropertyList(status.encode()); }

class ReceiverScreenTest : public test::ScreenActions<test::MacLinkFixture> {
protected:
    // As the shell opens it: for the paired receiver.
    std::shared_ptr<ReceiverController> openScreen() {
        settings.setPairedReceiver(receiver);
        auto screen = std::make_shared<ReceiverController>(receiver, settings);
        screen->isModalInPresentation = true;
        auto navigation = std::make_shared<ui::NavigationController>(screen);
        navigation->modalPresentationStyle = ui::ModalPresentationStyle::formSheet;
        root->present(navigation, false);
        drain();
        return screen;
    }
    ne::VPNStatus vpnStatus(const ReceiverController& screen) {
        const auto& installed = screen.tunnelManager->status().installed;
        return installed ? installed->manager->connection()->status() : ne::VPNStatus::invalid;
    }
    std::vector<std::optional<std::string>> shown(const ReceiverController& screen) {
        return {screen.statusLabel->text(), screen.infoLabel->text()};
    }
    void tap(ReceiverController& screen, const std::string& title) {
        ui::Button* button = test::findButton(screen.view(), title);
        ASSERT_NE(button, nullptr) << title;
        button->userTap();
    }

    const Receiver receiver{"Studio", foundation::Data(65, 4)};
};

TEST_F(ReceiverScreenTest, StartsTheTunnelForTheReceiverAndShowsTheLinkAsTheTunnelReportsIt) {
    installConfiguration();
    auto screen = openScreen();
    EXPECT_EQ(screen->title(), "Send to Mac");
    EXPECT_NE(test::findButton(screen->view(), "Remove Pairing"), nullptr);
    ASSERT_TRUE(runUntil([&] { return std::holds_alternative<ReceiverController::Connecting>(screen->state()); }));
    EXPECT_TRUE(screen->spinner->isAnimating());
    EXPECT_EQ(shown(*screen), (std::vector<std::optional<std::string>>{"Connecting...", kHelp}));
    ASSERT_TRUE(runUntil([&] {
        std::lock_guard guard(tunnel->lock);
        return !tunnel->startOptions.empty();
    }));
    {
        std::lock_guard guard(tunnel->lock);
        const foundation::Object& options = tunnel->startOptions[0];
        const auto* paired = options.find("receiver") ? options.find("receiver")->get<foundation::Object>() : nullptr;
        ASSERT_NE(paired, nullptr);
        EXPECT_EQ(*paired->find("name"), foundation::Value("Studio"));
        const auto* proxy = options.find("proxyOptions")->get<foundation::Object>();
        EXPECT_EQ(*proxy->find("fileStorageEnabled"), foundation::Value(false));
    }

    struct Step {
        ConnectionStatus reply;
        std::vector<std::optional<std::string>> labels;
        bool spinning;
    };
    const Step steps[] = {
        {{ConnectionStatus::Connected{}}, {"Connected", kHelp}, false},
        {{ConnectionStatus::Error{"The Mac is not reachable."}}, {"Error", "The Mac is not reachable."}, false},
        {{ConnectionStatus::Connecting{}}, {"Connecting...", kHelp}, true},
        {{ConnectionStatus::Idle{}}, {std::nullopt, std::nullopt}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(*step.labels[0].value_or("idle").c_str());
        {
            std::lock_guard guard(tunnel->lock);
            tunnel->statusReplies.push_back(statusReply(step.reply));
        }
        ASSERT_TRUE(runUntil([&] { return shown(*screen) == step.labels; }));
        EXPECT_EQ(screen->spinner->isAnimating(), step.spinning);
    }
    EXPECT_GE(tunnel->count(TunnelMessage::Kind::connectionStatus), 4u);
}

TEST_F(ReceiverScreenTest, WithoutAConfigurationTheInstallGuideOpensOnTheScreensTunnelManager) {
    auto screen = openScreen();
    ASSERT_TRUE(runUntil([&] { return std::holds_alternative<ReceiverController::Error>(screen->state()); }));
    EXPECT_EQ(shown(*screen), (std::vector<std::optional<std::string>>{"Error", "VPN extension not installed."}));
    drain();
    auto* guide = dynamic_cast<ui::NavigationController*>(screen->presentedViewController());
    ASSERT_NE(guide, nullptr);
    auto* install = dynamic_cast<InstallProxyController*>(guide->topViewController());
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(install->tunnelManager, screen->tunnelManager);
    EXPECT_TRUE(screen->isPolling()) << "a tunnel the guide starts shows its status";
}

// End Session used to stop only a connected tunnel: one still connecting went on starting after the screen
// had closed.
TEST_F(ReceiverScreenTest, EndSessionWhileConnectingStopsTheTunnel) {
    installConfiguration();
    tunnel->holdsStart = true;
    auto screen = openScreen();
    ASSERT_TRUE(runUntil([&] { return vpnStatus(*screen) == ne::VPNStatus::connecting; }));
    tap(*screen, "End Session");
    ASSERT_TRUE(runUntil([&] { return vpnStatus(*screen) == ne::VPNStatus::disconnected; }));
    drain();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(screen->isPolling());

    // Ended before its start went through: the tunnel never starts.
    tunnel->holdsStart = false;
    auto early = openScreen();
    tap(*early, "End Session");
    runFor(std::chrono::milliseconds(200));
    EXPECT_EQ(vpnStatus(*early), ne::VPNStatus::disconnected);
    std::lock_guard guard(tunnel->lock);
    EXPECT_EQ(tunnel->startOptions.size(), 1u);
}

// The sheet cannot be swiped away: Escape ends the session as End Session does, keeping the pairing.
TEST_F(ReceiverScreenTest, EscapeEndsTheSession) {
    installConfiguration();
    auto screen = openScreen();
    ASSERT_TRUE(runUntil([&] { return vpnStatus(*screen) == ne::VPNStatus::connected; }));
    EXPECT_TRUE(window->pressKey(ui::KeyInput::escape));
    ASSERT_TRUE(runUntil([&] { return vpnStatus(*screen) == ne::VPNStatus::disconnected; }));
    drain();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(settings.pairedReceiver().has_value());
}

TEST_F(ReceiverScreenTest, RemovePairingForgetsTheReceiverAndStopsTheTunnel) {
    installConfiguration();
    auto screen = openScreen();
    ASSERT_TRUE(runUntil([&] { return vpnStatus(*screen) == ne::VPNStatus::connected; }));
    tap(*screen, "Remove Pairing");
    drain();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(ui::alertActionTitles(*alert()), (std::vector<std::string>{"Remove", "Cancel"}));
    answer({}, "Cancel");
    EXPECT_TRUE(settings.pairedReceiver().has_value());
    EXPECT_EQ(vpnStatus(*screen), ne::VPNStatus::connected);

    tap(*screen, "Remove Pairing");
    answer({}, "Remove");
    ASSERT_TRUE(runUntil([&] { return vpnStatus(*screen) == ne::VPNStatus::disconnected; }));
    drain();
    EXPECT_FALSE(Settings(std::make_shared<foundation::UserDefaults>(directory / "settings.plist")).pairedReceiver());
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// The poll used to restart whenever the app became active, also for a screen long closed.
TEST_F(ReceiverScreenTest, ThePollRunsOnlyWhileTheScreenIsInAWindowAndTheAppInTheForeground) {
    installConfiguration();
    auto screen = openScreen();
    ASSERT_TRUE(runUntil([&] { return vpnStatus(*screen) == ne::VPNStatus::connected; }));
    EXPECT_TRUE(screen->isPolling());
    ui::Application::shared().userEnterBackground();
    EXPECT_FALSE(screen->isPolling());
    const std::size_t asked = tunnel->count(TunnelMessage::Kind::connectionStatus);
    runFor(std::chrono::milliseconds(700));
    EXPECT_EQ(tunnel->count(TunnelMessage::Kind::connectionStatus), asked);
    ui::Application::shared().userBecomeActive();
    EXPECT_TRUE(screen->isPolling());
    ASSERT_TRUE(runUntil([&] { return tunnel->count(TunnelMessage::Kind::connectionStatus) > asked; }));

    root->dismiss(false);
    drain();
    EXPECT_FALSE(screen->isPolling());
    ui::Application::shared().userBecomeActive();
    EXPECT_FALSE(screen->isPolling());
    screen->tunnelManager->stopTunnel();
    runUntil([&] { return vpnStatus(*screen) == ne::VPNStatus::disconnected; });
}

}  // namespace
}  // namespace tarn
