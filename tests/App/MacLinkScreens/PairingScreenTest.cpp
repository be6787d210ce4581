#include <gtest/gtest.h>

#include "App/MacLinkScreens/PairingController.h"
#include "App/MacLink/TestReceiver.h"
#include "App/Views/SharedViews.h"
#include "MacLinkScreenTesting.h"
#include "Platform/Network/TestResponder.h"

namespace tarn {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class PairingScreenTest : public test::ScreenActions<test::MacLinkFixture> {
protected:
    // The pairing screen browsing the test's responder, presented as the shell presents it: its `pairing`
    // stores the receiver.
    std::shared_ptr<PairingController> openPairing() {
        auto factory = network::mdnsBrowserFactory({.destination = responder.endpoint(),
                                                    .firstInterval = std::chrono::milliseconds(20),
                                                    .longestInterval = std::chrono::milliseconds(100)});
        auto screen = present(std::make_shared<PairingController>(factory, settings));
        screen->pairing = [this](const Receiver& receiver) {
            settings.setPairedReceiver(receiver);
            ++pairings;
        };
        return screen;
    }
    std::string accessoryOf(PairingController& screen, int row) {
        ui::TableViewCell* cell = screen.tableView().cellForRowAt({0, row});
        if (!cell) return "no cell";
        if (auto spinner = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(cell->accessoryView()))
            return spinner->isAnimating() ? "spinner" : "stopped spinner";
        return cell->accessoryType == ui::TableViewCellAccessoryType::disclosureIndicator ? "disclosure" : "none";
    }
    bool alertTitled(const std::string& title) { return alert() && alert()->title() == title; }

    network::TestResponder responder{dispatch::mainContext()};
    test::TestReceiver mac{dispatch::mainContext()};
    int pairings = 0;
};

TEST_F(PairingScreenTest, PairsWithTheTappedReceiverAndHandsItToThePresenter) {
    std::string code;
    mac.onFrame = [&](test::TestReceiver& r, const DeviceFrame& frame) {
        if (frame.type == DeviceMessageType::pairingRequest) r.respondTo(frame);
        if (frame.type == DeviceMessageType::pairingContinue) {
            const auto message = decodePayload<DeviceMessage::PairingContinue>(frame.payload);
            code = message->code;
            EXPECT_EQ(message->deviceUUID, settings.deviceUUID());
            r.send(DeviceMessageType::pairingComplete, {});
        }
    };
    responder.records = network::localService("Studio.local", "studio", mac.port());
    auto screen = openPairing();
    EXPECT_EQ(screen->title(), "Pair a Mac");
    ASSERT_TRUE(runUntil([&] { return screen->results.size() == 1; }));
    EXPECT_EQ(screen->tableView().rowTexts(0), (Rows{{"Studio", "_tarnwick._tcp"}}));
    EXPECT_EQ(screen->tableView().backgroundView(), nullptr);

    screen->tableView().userTapRow({0, 0});
    EXPECT_EQ(accessoryOf(*screen, 0), "spinner");
    ASSERT_TRUE(runUntil([&] { return alertTitled("Enter Code"); }));
    EXPECT_EQ(alert()->message, "Find the code in the Mac app.");
    EXPECT_EQ(alert()->textFields()[0]->keyboardType, ui::KeyboardType::numberPad);
    answer({"4711"});
    ASSERT_TRUE(runUntil([&] { return pairings == 1; }));
    drain();
    EXPECT_EQ(code, "4711");
    EXPECT_EQ(root->presentedViewController(), nullptr) << "the screen closes";
    EXPECT_FALSE(screen->state.has_value());
    const auto paired = Settings(std::make_shared<foundation::UserDefaults>(directory / "settings.plist")).pairedReceiver();
    ASSERT_TRUE(paired.has_value());
    EXPECT_EQ(paired->name, "Studio");
    EXPECT_EQ(paired->publicKey, mac.publicKey());
}

// A Mac whose signature did not verify used to leave the pairing waiting, with its spinner, for good.
TEST_F(PairingScreenTest, AMacThatFailsItsSignatureEndsThePairingWithTheReason) {
    bool signsChallenge = false;
    mac.onFrame = [&](test::TestReceiver& r, const DeviceFrame& frame) {
        if (frame.type != DeviceMessageType::pairingRequest) return;
        if (signsChallenge) r.respondTo(frame);
        else
            r.send(DeviceMessageType::pairingResponse,
                   propertyListPayload(DeviceMessage::PairingResponse{r.publicKey(), r.sign(foundation::Data(32, 7))}));
    };
    responder.records = network::localService("Studio.local", "studio", mac.port());
    auto screen = openPairing();
    ASSERT_TRUE(runUntil([&] { return screen->results.size() == 1; }));
    screen->tableView().userTapRow({0, 0});
    ASSERT_TRUE(runUntil([&] { return alertTitled("Error"); }));
    EXPECT_EQ(alert()->message, "The Mac's signature could not be verified.");
    EXPECT_FALSE(screen->state.has_value());
    EXPECT_EQ(accessoryOf(*screen, 0), "disclosure");
    answer({});

    // Tapping again starts a new pairing; cancelling its code prompt ends it without a word.
    signsChallenge = true;
    screen->tableView().userTapRow({0, 0});
    ASSERT_TRUE(runUntil([&] { return alertTitled("Enter Code"); }));
    answer({}, "Cancel");
    runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(alert(), nullptr);
    EXPECT_FALSE(screen->state.has_value());
    EXPECT_EQ(accessoryOf(*screen, 0), "disclosure");
    EXPECT_EQ(pairings, 0);
}

TEST_F(PairingScreenTest, ReceiversAreListedInFileBrowserOrderAndTheEmptyStateComesBack) {
    auto screen = openPairing();
    ASSERT_NE(screen->tableView().backgroundView(), nullptr);
    EXPECT_EQ(ui::visibleTexts(*screen->tableView().backgroundView()),
              (std::vector<std::string>{"No Hosts", "Make sure that remote host is reachable and Tarnwick app is running and "
                                                    "in enabled state."}));
    for (const char* name : {"Mac 10", "Office.Mac", "Mac 9"}) {
        const auto records = network::localService(name, "mac", mac.port());
        responder.records.insert(responder.records.end(), records.begin(), records.end());
    }
    ASSERT_TRUE(runUntil([&] { return screen->results.size() == 3; }));
    EXPECT_EQ(screen->tableView().rowTexts(0),
              (Rows{{"Mac 9", "_tarnwick._tcp"}, {"Mac 10", "_tarnwick._tcp"}, {"Office", "_tarnwick._tcp"}}));

    // A second pairing never starts beside the first.
    screen->tableView().userTapRow({0, 1});
    screen->tableView().userTapRow({0, 2});
    EXPECT_EQ(accessoryOf(*screen, 1), "spinner");
    EXPECT_EQ(accessoryOf(*screen, 2), "disclosure");

    responder.records = {network::ptr("Mac 10", 0), network::ptr("Office.Mac", 0), network::ptr("Mac 9", 0)};
    ASSERT_TRUE(runUntil([&] { return screen->results.empty(); }));
    EXPECT_NE(screen->tableView().backgroundView(), nullptr);
    EXPECT_TRUE(screen->state.has_value()) << "the pairing goes on while its receiver is gone";

    // Escape closes the screen and cancels the pairing.
    ui::clearDeinitRecord();
    window->pressKey(ui::KeyInput::escape);
    drain();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(screen->state.has_value());
}

TEST_F(PairingScreenTest, AFailedBrowseIsReported) {
    struct FailingBrowser final : network::Browser {
        void start() override { stateUpdateHandler({network::BrowserState::Kind::failed, "Local network access is denied."}); }
        void cancel() override {}
    };
    auto screen = present(std::make_shared<PairingController>(
        [](const std::string&) { return std::make_unique<FailingBrowser>(); }, settings));
    drain();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Error");
    EXPECT_EQ(alert()->message, "Local network access is denied.");
}

}  // namespace
}  // namespace tarn
