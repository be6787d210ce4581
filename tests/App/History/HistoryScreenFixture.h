#pragma once
// The regular-width history screen on the screen fixture's document, wired to its capture the way the split
// screen wires it (HistoryFixture).

#include <optional>
#include <string>
#include <vector>

#include "App/History/HistoryStackController.h"
#include "HistoryFixture.h"

namespace tarn::test {

class HistoryScreenFixture : public HistoryFixture<HistoryStackController> {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Four columns keep the rows short: number, host, URI, status.
        auto columns = Settings::defaultHTTPColumns();
        for (Column& column : columns)
            column.isHidden = column.kind != Column::Kind::id && column.kind != Column::Kind::host &&
                              column.kind != Column::Kind::url && column.kind != Column::Kind::statusCode;
        settings.setColumns(columns);
        makeScreen();
        screen->editingEntry = [this](const Entry& entry) { edited.push_back(entry.transaction.request.uri); };
        show(std::make_shared<ui::NavigationController>(screen));
        settle();
        connectTunnel();
    }

    ui::TableView& table() { return screen->tableController->tableView(); }
    // Each row as "text | text | ...".
    std::vector<std::string> rows() {
        std::vector<std::string> texts;
        for (const auto& row : table().rowTexts()) texts.push_back(ui::joinTexts(row));
        return texts;
    }
    // A user's tap on a row: on the row's own line of columns.
    void tapRow(int row) {
        table().scrollToRow({0, row}, ui::TableViewScrollPosition::none, false);
        auto* cell = dynamic_cast<ColumnTableCellBase*>(table().cellForRowAt({0, row}));
        ASSERT_NE(cell, nullptr);
        ui::userTap(*cell->collectionView, {5, 5});
        settle();
    }
    std::optional<std::string> shownURI() {
        const auto& shown = screen->transactionController->transaction();
        return shown ? std::optional(shown->request.uri) : std::nullopt;
    }
    ui::BarButtonItem& barItem(const std::string& accessibilityLabel) {
        for (const auto& item : screen->navigationItem().rightBarButtonItems)
            if (item->accessibilityLabel == accessibilityLabel || item->displayedTitle() == accessibilityLabel) return *item;
        for (const auto& item : screen->navigationItem().leftBarButtonItems)
            if (item->accessibilityLabel == accessibilityLabel) return *item;
        throw std::runtime_error("no bar item " + accessibilityLabel);
    }
    Entry stored(const foundation::UUID& uuid) {
        return *capture->entryStore()->runAndWait([&](EntryStore& store) { return store.entry(uuid); });
    }
    std::vector<std::string> edited;
};

}  // namespace tarn::test
