#pragma once
// The screen fixture for the request editor's screens: its document, settings and the capture's cookie jar, the
// main menu's "Send Request" key command, and helpers that run the main loop (the main queue, the connections'
// context and what other threads hand over) with the editors' text preparation.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "App/Capture/Actor.h"
#include "App/Capture/Document.h"
#include "App/Editor/EditorController.h"
#include "App/Cookies/CookieJar.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Window.h"
#include "support/ScreenFixture.h"

namespace tarn::test {

class EditorScreenFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        cookieJar = capture->cookieJar();
        // The main menu's key command, as the app's menu builder adds it.
        ui::Application::shared().mainMenu = ui::Menu::make(
            "", {ui::Menu::make("Editor", {ui::KeyCommand::make("Send Request", "sendAction:", ui::KeyInput::enter,
                                                                ui::KeyModifier::command)})});
    }

    void TearDown() override {
        if (ui::Responder* first = ui::firstResponder()) first->resignFirstResponder();
        window->setRootViewController(nullptr);
        settle();
        ScreenFixture::TearDown();
    }

    // Runs the main loop until nothing is left to do now, the request editors' text preparation included
    // (timers and sockets that are not ready wait).
    void settle() {
        for (int round = 0; round < 100; ++round) {
            waitForTextPreparation();
            ScreenFixture::settle();
            // What the last turns showed is prepared on the text views' queues and installed on the main queue.
            waitForTextPreparation();
            if (dispatch::pumpMain() + ui::MainQueue::shared().drain() == 0) return;
        }
        FAIL() << "the screen did not settle";
    }

    // Waits for the text views in the window.
    void waitForTextPreparation() { waitForTextPreparation(*window); }
    static void waitForTextPreparation(ui::View& view) {
        if (auto* editorView = dynamic_cast<EditorView*>(&view)) editorView->waitForPreparation();
        for (const auto& subview : view.subviews()) waitForTextPreparation(*subview);
    }

    // Runs the main loop in real time until the condition holds; false after the limit.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const bool held = dispatch::runMainUntil(done, limit);
        settle();
        return held;
    }

    // A request editor for the editor inside a navigation controller, as the window's root; every editor it
    // reports is kept in `reported`.
    std::shared_ptr<EditorController> showEditor(Editor editor) {
        auto screen = std::make_shared<EditorController>(document, cookieJar, std::move(editor), settings);
        screen->updating = [this](const Editor& changed) { reported.push_back(changed); };
        window->setRootViewController(std::make_shared<ui::NavigationController>(screen));
        settle();
        return screen;
    }

    static Editor makeEditor(std::optional<HTTP::Target> target, const std::string& text) {
        Editor editor;
        editor.id = 1;
        editor.title = "Editor 1";
        editor.target = std::move(target);
        editor.messages = {Editor::Message{foundation::Data(text.begin(), text.end())}};
        editor.timestamp = 1700000000;
        return editor;
    }

    // The alert on screen, if any.
    ui::AlertController* alert() { return dynamic_cast<ui::AlertController*>(window->rootViewController()->presentedViewController()); }

    static const std::string& shownText(MessageModeController& viewer) {
        return viewer.messageViewController->editorView->textView->text;
    }

    CookieJarActor cookieJar;
    std::vector<Editor> reported;
};

}  // namespace tarn::test
