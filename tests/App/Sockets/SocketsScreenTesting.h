#pragma once
// The screen fixture of the WebSocket history: the document's capture with a connected tunnel, channels and
// messages fed through the real poll and intake, the main menu's history commands, and reading the saved
// project back with Python's plistlib. Texts are formatted in English (US) and UTC.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "App/Viewer/EditorView.h"
#include "Platform/Intl/Intl.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/Menu.h"
#include "support/ScreenFixture.h"
#include "support/TestPaths.h"

namespace tarn::test {

using Rows = std::vector<std::vector<std::string>>;

inline foundation::Data bytes(std::string_view text) { return foundation::Data(text.begin(), text.end()); }
inline std::string text(const foundation::Data& data) { return std::string(data.begin(), data.end()); }

class SocketsScreenFixture : public ScreenFixture {
protected:
    void SetUp() override {
        intl::setCurrentLocale("en_US");
        intl::setCurrentTimeZone("UTC");
        ScreenFixture::SetUp();
        // The main menu's history commands, as the app's menu builder adds them.
        using ui::KeyModifier::command, ui::KeyModifier::shift;
        std::vector<std::shared_ptr<ui::MenuElement>> keys{
            ui::KeyCommand::make("Search", "search:", "f", command | shift),
            ui::KeyCommand::make("Show All Messages", "showAllMessages:", "a", command | shift),
            ui::KeyCommand::make("Copy URL", "copyURL:", "c", command | shift),
            ui::KeyCommand::make("Go to Top", "goToTop:", ui::KeyInput::upArrow, command),
            ui::KeyCommand::make("Go to Bottom", "goToBottom:", ui::KeyInput::downArrow, command),
            ui::KeyCommand::make("Filter by Host", "filterRequest:", "y", command),
            ui::KeyCommand::make("Add Notes", "addNotes:", "l", command),
            ui::KeyCommand::make("Flag Orange", "flagOrange:", "1", command),
            ui::KeyCommand::make("Flag Red", "flagRed:", "2", command),
            ui::KeyCommand::make("Clear Flag", "clearFlags:", "0", command),
            ui::KeyCommand::make("Delete Message", "deleteItem:", ui::KeyInput::deleteBackward),
            ui::KeyCommand::make("Clear History", "deleteAllEntries:", ui::KeyInput::deleteBackward, command | shift),
            ui::KeyCommand::make("Toggle Messages", "toggleMessages:", "m", command | shift),
        };
        ui::Application::shared().mainMenu = ui::Menu::make("", {ui::Menu::make("History", keys)});
        connectTunnel();
    }

    void TearDown() override {
        if (ui::Responder* first = ui::firstResponder()) first->resignFirstResponder();
        window->setRootViewController(nullptr);
        settle();
        ScreenFixture::TearDown();
    }

    // Runs until nothing moves, the text views' preparation included.
    void settle() {
        for (int round = 0; round < 100; ++round) {
            ScreenFixture::settle();
            waitForText(*window);
            if (dispatch::pumpMain() + ui::MainQueue::shared().drain() == 0) return;
        }
        FAIL() << "the screen did not settle";
    }
    void feed(std::vector<Events::Proxy> events) {
        ScreenFixture::feed(std::move(events));
        settle();
    }
    static void waitForText(ui::View& view) {
        if (auto* editor = dynamic_cast<EditorView*>(&view)) editor->waitForPreparation();
        for (const auto& subview : view.subviews()) waitForText(*subview);
    }

    // A channel opened on the tunnel; its UUID.
    foundation::UUID open(const std::string& host, std::int64_t port, bool isSSL, const std::string& uri,
                          std::optional<std::string> remoteAddress = "10.0.0.9") {
        const foundation::UUID channel;
        WebSocket::Metrics metrics;
        metrics.remoteAddress = std::move(remoteAddress);
        feed({{Event::WebSocketOpen{channel, {host, port, isSSL}, uri, metrics}}});
        return channel;
    }
    static Events::Proxy message(const foundation::UUID& channel, Direction direction, foundation::Data data,
                                 double seconds = 0) {
        return {Event::WebSocketMessage{channel, direction, std::move(data), foundation::Date{seconds}}};
    }
    static Events::Proxy closing(const foundation::UUID& channel) {
        return {Event::WebSocketClose{channel, foundation::Date{1}}};
    }

    // Saves the document now and prints its WebSocket history with plistlib, one line per message.
    std::vector<std::string> savedHistory() {
        bool saved = false;
        document->save([&](std::optional<std::string> failure) {
            EXPECT_FALSE(failure) << *failure;
            saved = true;
        });
        settle();
        EXPECT_TRUE(saved);
        return readSavedHistory();
    }
    // What "project.plist" holds now, as plistlib reads it.
    std::vector<std::string> readSavedHistory() {
        const auto log = directory / "read_websocket_history.log";
        const std::string command = python() + " '" + (testDataDir() / "read_websocket_history.py").string() + "' '" +
                                    (directory / "Project.tarn").string() + "' > '" + log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << (lines.empty() ? "" : lines.back());
        return lines;
    }

    ui::AlertController* alert() {
        const auto chain = window->presentationChain();
        return dynamic_cast<ui::AlertController*>(chain.back());
    }
    // The controller the window presents at the top, inside its navigation controller when it has one.
    template <class T> T* presented() {
        const auto chain = window->presentationChain();
        if (chain.size() < 2) return nullptr;
        if (auto* navigation = dynamic_cast<ui::NavigationController*>(chain.back()))
            return dynamic_cast<T*>(navigation->topViewController());
        return dynamic_cast<T*>(chain.back());
    }
};

}  // namespace tarn::test
