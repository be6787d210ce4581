#pragma once
// A window over a real project document for the request editor's screens: a temporary package, settings in a
// suite of the test's own, the document's cookie jar, the main menu's "Send Request" key command, and helpers
// that run the main loop (the main queue, the connections' context and what other threads hand over).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "App/Capture/Actor.h"
#include "App/Capture/Document.h"
#include "App/Editor/EditorController.h"
#include "App/Rewrites/CookieJar.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/WindowFixture.h"
#include "support/TemporaryDirectory.h"

namespace tarn::test {

class EditorScreenFixture : public ::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        Document::createEmpty(directory / "Project.tarn");
        document = Document::make(directory / "Project.tarn");
        document->open();
        // The main menu's key command, as the app's menu builder adds it.
        ui::Application::shared().mainMenu = ui::Menu::make(
            "", {ui::Menu::make("Editor", {ui::KeyCommand::make("Send Request", "sendAction:", ui::KeyInput::enter,
                                                                ui::KeyModifier::command)})});
    }

    void TearDown() override {
        if (ui::Responder* first = ui::firstResponder()) first->resignFirstResponder();
        window->setRootViewController(nullptr);
        settle();
        document->close();
        WindowFixture::TearDown();
    }

    // Runs the main loop until nothing is left to do now (timers and sockets that are not ready wait).
    void settle() {
        for (int round = 0; round < 200; ++round) {
            document->waitForFileAccess();
            for (const auto& weak : screens) {
                if (auto screen = weak.lock()) {
                    screen->requestController->messageViewController->editorView->waitForPreparation();
                    screen->responseController->messageViewController->editorView->waitForPreparation();
                }
            }
            cookieJar->runAndWait([](CookieJar&) {});
            if (dispatch::pumpMain() + ui::MainQueue::shared().drain() == 0) return;
        }
        FAIL() << "the screen did not settle";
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
        screens.push_back(screen);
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

    TemporaryDirectory directory;
    Settings settings{std::make_shared<foundation::UserDefaults>(directory / "settings.plist")};
    std::shared_ptr<Document> document;
    CookieJarActor cookieJar = std::make_shared<Actor<CookieJar>>();
    std::vector<std::weak_ptr<EditorController>> screens;
    std::vector<Editor> reported;
};

}  // namespace tarn::test
