#pragma once
// What the tests of the rule and cookie screens do on top of a window fixture: present a screen in a navigation
// controller as the app does, answer prompts, type into fields, tap outside them, and record the change
// notifications in the order they were posted.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "App/Capture/TunnelManager.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/WindowFixture.h"

namespace tarn::test {

class NotificationRecorder : public ui::Node {
public:
    NotificationRecorder() {
        for (std::string_view name : {updatedSettings, updatedProxyOptions, updatedRewrites, updatedCookieJar,
                                      std::string_view("updatedAppearance"), std::string_view("updatedMessageEditor")})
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

template <class Fixture> class ScreenActions : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        this->show(root);
    }

    // Presents the screen inside a navigation controller, as the app does.
    template <class Screen> std::shared_ptr<Screen> present(std::shared_ptr<Screen> screen) {
        root->present(std::make_shared<ui::NavigationController>(screen), false);
        this->drain();
        return screen;
    }
    ui::NavigationController* navigation() { return dynamic_cast<ui::NavigationController*>(root->presentedViewController()); }
    ui::ViewController* topScreen() { return navigation() ? navigation()->topViewController() : nullptr; }

    // The alert on top, if any.
    ui::AlertController* alert() {
        const auto chain = this->window->presentationChain();
        return chain.empty() ? nullptr : dynamic_cast<ui::AlertController*>(chain.back());
    }
    // Fills the alert's fields in order (each replacing what it held) and taps the button.
    void answer(const std::vector<std::string>& texts, const std::string& button = "OK") {
        this->drain();
        ui::AlertController* prompt = alert();
        ASSERT_NE(prompt, nullptr) << "no alert is shown";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            ui::TextField& field = *prompt->textFields().at(i);
            ui::userType(field, "");
            field.userClear();
            ui::userType(field, texts[i]);
        }
        ASSERT_TRUE(prompt->userTapAction(button)) << button;
        this->drain();
    }
    // Replaces a field's text as a user does (focus, clear, type) and ends with Return.
    void enter(ui::TextField& field, const std::string& text) {
        ui::userType(field, "");
        field.userClear();
        ui::userType(field, text);
        this->window->pressKey(ui::KeyInput::enter);
    }
    // A tap on the screen's background, away from every field.
    void tapOutside(ui::ViewController& screen) { ui::userTap(screen.view(), {1, 1}); }
    // The cell of a row, as its class.
    template <class Cell = ui::TableViewCell> Cell& cellAt(ui::TableViewController& screen, ui::IndexPath indexPath) {
        auto* cell = dynamic_cast<Cell*>(screen.tableView().cellForRowAt(indexPath));
        EXPECT_NE(cell, nullptr) << "no such cell at " << indexPath.section << "/" << indexPath.row;
        return *cell;
    }

    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    NotificationRecorder notifications;
};

}  // namespace tarn::test
