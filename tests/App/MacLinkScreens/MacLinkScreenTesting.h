#pragma once
// A window for the pairing and Send to Mac screens: a settings suite and VPN configurations of the test's own,
// the fake tunnel, and the main loop run in real time until something has happened.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "App/Rewrites/ScreenActions.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/WindowFixture.h"
#include "support/FakeTunnel.h"
#include "support/TemporaryDirectory.h"

namespace tarn::test {

class MacLinkFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ne::TunnelProviderManager::setPreferencesFile(directory / "vpn.json");
        tunnel = FakeTunnel::install();
    }
    void TearDown() override {
        window->setRootViewController(nullptr);
        runFor(std::chrono::milliseconds(50));
        ui::Application::shared().reset();
        WindowFixture::TearDown();
    }

    // Runs the main loop in real time until `done` holds, for at most five seconds.
    bool runUntil(const std::function<bool()>& done) { return dispatch::runMainUntil(done, std::chrono::seconds(5)); }
    void runFor(std::chrono::milliseconds time) { dispatch::runMainUntil([] { return false; }, time); }

    // Saves the VPN configuration, as the install guide does.
    void installConfiguration() {
        bool saved = false;
        TunnelManager::makeTunnelProviderManager()->saveToPreferences([&](std::optional<ne::VPNError>) { saved = true; });
        ASSERT_TRUE(runUntil([&] { return saved; }));
    }

    TemporaryDirectory directory;
    Settings settings{std::make_shared<foundation::UserDefaults>(directory / "settings.plist")};
    std::shared_ptr<FakeTunnelScript> tunnel;
};

// The first button inside a view whose title, or whose configuration's title, is `title`.
inline ui::Button* findButton(ui::View& view, const std::string& title) {
    if (auto* button = dynamic_cast<ui::Button*>(&view)) {
        const auto& look = button->configuration;
        if (button->currentTitle() == title || (look && look->title == title) ||
            (look && look->attributedTitle && look->attributedTitle->string() == title) ||
            (button->primaryAction() && button->primaryAction()->title == title))
            return button;
    }
    for (const auto& subview : view.subviews())
        if (ui::Button* found = findButton(*subview, title)) return found;
    return nullptr;
}

}  // namespace tarn::test
