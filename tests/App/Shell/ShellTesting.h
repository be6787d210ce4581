#pragma once
// A home of its own for tests of the app's first screens: documents, caches, data, settings and VPN
// configurations in a private directory, the fake tunnel registered, live activities and notifications fresh.
// The system version is 18 unless a test changes it; everything is put back at the end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <memory>
#include <thread>

#include "App/Capture/Directories.h"
#include "App/Capture/Document.h"
#include "App/Shell/LaunchFlows.h"
#include "Platform/ActivityKit/Activity.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UserNotifications/UserNotifications.h"
#include "Platform/UI/WindowFixture.h"
#include "App/Model/Events.h"
#include "support/FakeTunnel.h"
#include "support/TemporaryDirectory.h"

namespace tarn::test {

class ShellFixture : public WindowFixture {
protected:
    static void SetUpTestSuite() {
        // The shared "data" directory is fixed at its first use in the process.
        static TemporaryDirectory home;
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    }
    void SetUp() override {
        WindowFixture::SetUp();
        ui::Application::shared().reset();
        ui::Device::current().systemMajorVersion = 18;
        activitykit::resetActivities();
        un::UserNotificationCenter::current().removeAllDeliveredNotifications();
        ne::TunnelProviderManager::setPreferencesFile(directory / "vpn.json");
        tunnel = FakeTunnel::install();
        documents::setUserDocumentsDirectory(directory / "Documents");
        std::filesystem::create_directories(directory / "Documents");
        documents::setDeclaredDocumentTypes({"tarn"});
        setNewDocumentDirectory(directory / "caches");
    }
    void TearDown() override {
        // The scene's window and what it presents go first, closing their documents.
        ui::Application::shared().reset();
        ui::MainQueue::shared().drain();
        WindowFixture::TearDown();
        ui::Device::current().systemMajorVersion = 18;
        setNewDocumentDirectory(std::nullopt);
        documents::setUserDocumentsDirectory(std::nullopt);
        activitykit::resetActivities();
    }
    // Runs the main queue until nothing is due.
    // Runs what the main queue has, and waits for the documents opening in the background meanwhile (their
    // reading runs on their own queues), without moving the queue's clock.
    void pump() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; i < 100;) {
            if (dispatch::pumpMain() > 0) {
                ++i;
            } else if (Document::backgroundOpens() > 0 && std::chrono::steady_clock::now() < limit) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                break;
            }
        }
    }

    TemporaryDirectory directory;
    Settings settings{std::make_shared<foundation::UserDefaults>(directory / "settings.plist")};
    std::shared_ptr<FakeTunnelScript> tunnel;
};

}  // namespace tarn::test
