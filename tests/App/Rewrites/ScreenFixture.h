#pragma once
// Screens of the rules and the cookie jar in a window, over a temporary settings suite and an open project
// document, presented in a navigation controller as the app presents them. A recorder keeps the change
// notifications in the order they were posted.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "App/Capture/CaptureTesting.h"
#include "App/Capture/Document.h"
#include "App/Capture/TunnelManager.h"
#include "App/Rules/Settings.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/WindowFixture.h"

namespace tarn::test {

class NotificationRecorder : public ui::Node {
public:
    NotificationRecorder() {
        for (std::string_view name : {updatedSettings, updatedProxyOptions, updatedRewrites, updatedCookieJar})
            ui::NotificationCenter::defaultCenter().addObserver(this, std::string(name), [this](const ui::Notification& n) {
                names.push_back(n.name);
            });
    }
    ~NotificationRecorder() override { ui::NotificationCenter::defaultCenter().removeObserver(this); }
    std::string kind() const override { return "NotificationRecorder"; }
    // The names posted since the last call.
    std::vector<std::string> take() { return std::exchange(names, {}); }
    std::vector<std::string> names;
};

class ScreenFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        Document::createEmpty(directory / "Project.tarn");
        document = Document::make(directory / "Project.tarn");
        document->open();
        show(root);
    }
    void TearDown() override {
        WindowFixture::TearDown();
        document->close();
    }

    // Presents the screen inside a navigation controller, as the app does.
    template <class Screen> std::shared_ptr<Screen> present(std::shared_ptr<Screen> screen) {
        root->present(std::make_shared<ui::NavigationController>(screen), false);
        drain();
        return screen;
    }
    ui::NavigationController* navigation() { return dynamic_cast<ui::NavigationController*>(root->presentedViewController()); }
    ui::ViewController* topScreen() { return navigation() ? navigation()->topViewController() : nullptr; }

    // The alert on top, if any.
    ui::AlertController* alert() {
        const auto chain = window->presentationChain();
        return chain.empty() ? nullptr : dynamic_cast<ui::AlertController*>(chain.back());
    }
    // Fills the alert's fields in order (each replacing what it held) and taps the button.
    void answer(const std::vector<std::string>& texts, const std::string& button = "OK") {
        drain();
        ui::AlertController* prompt = alert();
        ASSERT_NE(prompt, nullptr) << "no alert is shown";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            ui::TextField& field = *prompt->textFields().at(i);
            field.setText("");
            ui::userType(field, texts[i]);
        }
        ASSERT_TRUE(prompt->userTapAction(button)) << button;
        drain();
    }

    // Replaces a field's text as a user does (focus, clear, type) and ends with Return.
    void enter(ui::TextField& field, const std::string& text) {
        ui::userType(field, "");
        field.userClear();
        ui::userType(field, text);
        window->pressKey(ui::KeyInput::enter);
    }
    // A tap on the screen's background, away from every field.
    void tapOutside(ui::ViewController& screen) { ui::userTap(screen.view(), {1, 1}); }
    // The cell of a row, as its class.
    template <class Cell = ui::TableViewCell> Cell& cellAt(ui::TableViewController& screen, ui::IndexPath indexPath) {
        auto* cell = dynamic_cast<Cell*>(screen.tableView().cellForRowAt(indexPath));
        EXPECT_NE(cell, nullptr) << "no such cell at " << indexPath.section << "/" << indexPath.row;
        return *cell;
    }

    TemporaryDirectory directory;
    Settings settings{std::make_shared<foundation::UserDefaults>(directory / "settings.plist")};
    std::shared_ptr<Document> document;
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    NotificationRecorder notifications;
};

}  // namespace tarn::test
