#pragma once
// The compact history in a compact window on the screen fixture's document, wired to its capture the way the
// tab bar's owner wires it (HistoryFixture).

#include <optional>
#include <string>
#include <vector>

#include "App/History/HistoryController.h"
#include "App/Viewer/EditorView.h"
#include "HistoryFixture.h"

namespace tarn::test {

class CompactHistoryFixture : public HistoryFixture<HistoryController> {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        window->resize({390, 844});
        // Rows in recording order, the oldest first.
        capture->entryStore()->runAndWait([](EntryStore& store) { store.setSortOrders({}); });
        makeScreen();
        screen->editingEntry = [this] { ++editings; };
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
    int editings = 0;
};

}  // namespace tarn::test
