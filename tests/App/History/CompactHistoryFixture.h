#pragma once
// The compact history in a compact window on the screen fixture's document, wired to its capture the way the
// tab bar's owner wires it: a batch that added entries reloads, then the batch's completed entries are redrawn.
// Events go through the fake tunnel and the real poll and intake.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "App/Capture/CaptureTesting.h"
#include "App/History/HistoryController.h"
#include "App/Viewer/EditorView.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "support/ScreenFixture.h"

namespace tarn::test {

class CompactHistoryFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        window->resize({390, 844});
        // Rows in recording order, the oldest first.
        capture->entryStore()->runAndWait([](EntryStore& store) { store.setSortOrders({}); });
        screen = std::make_shared<HistoryController>(document, capture->tunnelManager(), capture->entryStore(),
                                                     capture->cookieJar(), capture->logStore(), settings);
        screen->editingEntry = [this] { ++editings; };
        screen->closing = [this] { ++closings; };
        ui::Weak<HistoryController> weak(screen.get());
        capture->listener.reloadHistory = [weak] {
            if (weak) weak->reloadData(true);
        };
        capture->listener.reconfigure = [weak](const std::vector<Entry>& entries) {
            if (weak) weak->reconfigure(entries);
        };
        show(std::make_shared<ui::NavigationController>(screen));
        settle();
        connectTunnel();
    }

    // Also waits for the text views' prepared texts to be installed.
    void settle() {
        for (int round = 0; round < 20; ++round) {
            ScreenFixture::settle();
            waitForTextPreparation(*window);
            if (dispatch::pumpMain() == 0) return;
        }
        FAIL() << "the screen did not settle";
    }
    static void waitForTextPreparation(ui::View& view) {
        if (auto* editorView = dynamic_cast<EditorView*>(&view)) editorView->waitForPreparation();
        for (const auto& subview : view.subviews()) waitForTextPreparation(*subview);
    }

    ui::TableView& table() { return screen->tableView(); }
    // Each row by the entry number it shows ("#3").
    std::vector<std::string> rows() {
        std::vector<std::string> numbers;
        for (const auto& texts : table().rowTexts())
            for (const auto& text : texts)
                if (!text.empty() && text.front() == '#') numbers.push_back(text);
        return numbers;
    }
    void tapRow(int row) {
        table().scrollToRow({0, row}, ui::TableViewScrollPosition::none, false);
        table().userTapRow({0, row});
        settle();
    }
    ui::ViewController* presented() { return screen->presentedViewController(); }
    template <class Controller> Controller* presentedAs() {
        auto* navigation = dynamic_cast<ui::NavigationController*>(presented());
        return dynamic_cast<Controller*>(navigation ? navigation->topViewController() : presented());
    }
    TransactionController* detail() { return presentedAs<TransactionController>(); }
    static std::string shownText(TransactionController& screen) {
        return screen.messageViewController->editorView->textView->text;
    }
    ui::BarButtonItem& barItem(const std::string& name) {
        for (const auto* items : {&screen->navigationItem().leftBarButtonItems, &screen->navigationItem().rightBarButtonItems})
            for (const auto& item : *items)
                if (item->accessibilityLabel == name || item->displayedTitle() == name) return *item;
        throw std::runtime_error("no bar item " + name);
    }
    std::vector<std::string> leftTitles() {
        std::vector<std::string> titles;
        for (const auto& item : screen->navigationItem().leftBarButtonItems)
            if (item->displayedTitle()) titles.push_back(*item->displayedTitle());
        return titles;
    }
    std::optional<Entry> stored(const foundation::UUID& uuid) {
        return capture->entryStore()->runAndWait([&](EntryStore& store) { return store.entry(uuid); });
    }
    // A request to a host; a body, when given, as the tunnel records it.
    Events::Proxy request(const foundation::UUID& uuid, std::string host, std::string uri, HTTP::Body body = HTTP::Body::none()) {
        Events::Proxy event = requestEvent(uuid, getRequest(std::move(uri), std::move(body)));
        std::get<Event::Request>(event.value).target.host = std::move(host);
        return event;
    }
    Events::Proxy response(const foundation::UUID& uuid, std::int64_t status, HTTP::Body body = HTTP::Body::none()) {
        auto answer = okResponse(std::move(body));
        answer.status = status;
        return responseEvent(uuid, answer);
    }
    // A body file in the tunnel's "data" directory, which the intake moves into the document.
    HTTP::Body bodyFile(const foundation::UUID& name, std::string_view text, Family family) {
        std::filesystem::create_directories(directory / "data");
        std::ofstream(directory / "data" / name.uuidString(), std::ios::binary) << text;
        return HTTP::Body::file(name, family, static_cast<std::int64_t>(text.size()));
    }

    std::shared_ptr<HistoryController> screen;
    int editings = 0;
    int closings = 0;
};

}  // namespace tarn::test
