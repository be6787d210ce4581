#pragma once
// A window over one open project document, for screen tests: a private directory holding a new project
// document and a settings suite of its own, the document's capture (the real stores, poll and intake), and the
// fake tunnel whose replies the real poll takes in. Screens under test take `settings` and the capture's
// stores; tests drive them through the interface layer's user actions and queries.
//
//   TEST_F(HistoryScreenTest, ShowsACapturedRow) {
//       auto screen = show(std::make_shared<HistoryController>(capture, settings));
//       connectTunnel();
//       feed({test::requestEvent(uuid)});
//       EXPECT_EQ(ui::rowTexts(...), ...);
//   }

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "App/Capture/DocumentCapture.h"
#include "Platform/UI/WindowFixture.h"
#include "support/FakeTunnel.h"
#include "support/TemporaryDirectory.h"

namespace tarn::test {

class ScreenFixture : public WindowFixture {
protected:
    // The window on a fresh main queue, then a new "Project.tarn", opened, and its capture.
    void SetUp() override;
    // Closes the capture (stopping a connected tunnel, saving the document), then the window.
    void TearDown() override;

    // Installs the VPN configuration and starts the fake tunnel; once connected, the capture polls.
    void connectTunnel();
    void disconnectTunnel();
    // Hands the events to the tunnel as its next poll reply, polls once, and settles: the intake has taken
    // them into the stores and the document when it returns.
    void feed(std::vector<Events::Proxy> events);
    // Runs until nothing moves: the main queue's due work and what other threads hand to it, the stores'
    // executors, the tunnel's message queue and the document's file queue. The test clock stands still, so
    // timers and delayed work wait for `advance`.
    void settle();
    // Moves the test clock, then settles.
    void advance(double seconds);

    TemporaryDirectory directory;
    // A suite of the test's own, never the user's.
    Settings settings{std::make_shared<foundation::UserDefaults>(directory / "settings.plist")};
    std::shared_ptr<FakeTunnelScript> tunnel;
    std::shared_ptr<Document> document;
    std::shared_ptr<DocumentCapture> capture;
};


namespace screen_fixture {

inline bool isTransitional(ne::VPNStatus status) {
    return status == ne::VPNStatus::connecting || status == ne::VPNStatus::disconnecting ||
           status == ne::VPNStatus::reasserting;
}

}  // namespace screen_fixture

inline void ScreenFixture::SetUp() {
    WindowFixture::SetUp();
    ne::TunnelProviderManager::setPreferencesFile(directory / "vpn.json");
    tunnel = FakeTunnel::install();
    Document::createEmpty(directory / "Project.tarn");
    document = Document::make(directory / "Project.tarn");
    document->open();
    capture = DocumentCapture::make(document, settings, FileCache(directory / "data"));
    // The tunnel manager's first load of the configurations.
    settle();
}

inline void ScreenFixture::TearDown() {
    if (capture) {
        capture->close();
        settle();
    }
    capture.reset();
    document.reset();
    WindowFixture::TearDown();
}

inline void ScreenFixture::connectTunnel() {
    auto manager = capture->tunnelManager();
    bool answered = false;
    std::optional<std::string> failure;
    auto started = [&](const TunnelManager::Result& result) {
        answered = true;
        if (const auto* text = std::get_if<std::string>(&result)) failure = *text;
    };
    if (manager->status().installed) {
        manager->start(started);
    } else {
        manager->install([&](const TunnelManager::Result& result) {
            if (const auto* text = std::get_if<std::string>(&result)) {
                answered = true;
                failure = *text;
                return;
            }
            manager->start(started);
        });
    }
    settle();
    ASSERT_TRUE(answered && !failure) << failure.value_or("no answer to the start");
    ASSERT_TRUE(manager->status().isConnected());
    ASSERT_TRUE(capture->tunnelReader()->isReading());
}

inline void ScreenFixture::disconnectTunnel() {
    capture->tunnelManager()->stopTunnel();
    settle();
}

inline void ScreenFixture::feed(std::vector<Events::Proxy> events) {
    ASSERT_TRUE(capture->tunnelManager()->status().isConnected()) << "feed needs connectTunnel() first";
    {
        std::lock_guard guard(tunnel->lock);
        tunnel->replies.push_back(Events::encodePollReply(events));
    }
    capture->tunnelReader()->readTunnel();
    settle();
}

inline void ScreenFixture::settle() {
    using Clock = std::chrono::steady_clock;
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // An instrumented build runs several times slower.
    const auto limit = Clock::now() + std::chrono::seconds(120);
#else
    const auto limit = Clock::now() + std::chrono::seconds(30);
#endif
    auto manager = capture ? capture->tunnelManager() : nullptr;
    int quietRounds = 0;
    while (quietRounds < 2) {
        ASSERT_LT(Clock::now(), limit) << "settle(): work kept arriving for too long";
        std::size_t moved = 0;
        if (manager && manager->status().installed) {
            const auto session = manager->status().installed->manager->connection();
            // A start or stop in progress ends on the tunnel's queue, which cannot be reached meanwhile.
            if (screen_fixture::isTransitional(session->status())) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                moved += dispatch::pumpMain() + 1;
            } else {
                // Everything sent to the tunnel before this message has been answered once it is.
                std::promise<void> answered;
                auto reached = answered.get_future();
                const bool sent = session->sendProviderMessage(
                    TunnelMessage{TunnelMessage::Kind::reset, std::nullopt}.encoded(),
                    [&answered](std::optional<foundation::Data>) { answered.set_value(); });
                if (sent) reached.wait();
            }
        }
        if (capture) {
            capture->entryStore()->runAndWait([](EntryStore&) {});
            capture->channelEntryStore()->runAndWait([](ChannelEntryStore&) {});
            capture->cookieJar()->runAndWait([](CookieJar&) {});
            capture->logStore()->runAndWait([](LogStore&) {});
        }
        if (document) document->waitForFileAccess();
        moved += dispatch::pumpMain();
        const bool idle = !capture || capture->isIdle();
        quietRounds = moved == 0 && idle ? quietRounds + 1 : 0;
    }
}

inline void ScreenFixture::advance(double seconds) {
    ui::MainQueue::shared().advance(seconds);
    settle();
}

}  // namespace tarn::test
