#pragma once
// The regular-width history screen on the screen fixture's document, wired to its capture the way the split
// screen wires it: a batch that added entries reloads, then the batch's completed entries are redrawn. Events
// go through the fake tunnel and the real poll and intake.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "App/Capture/CaptureTesting.h"
#include "App/History/HistoryStackController.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "support/ScreenFixture.h"

namespace tarn::test {

class HistoryScreenFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Four columns keep the rows short: number, host, URI, status.
        auto columns = Settings::defaultHTTPColumns();
        for (Column& column : columns)
            column.isHidden = column.kind != Column::Kind::id && column.kind != Column::Kind::host &&
                              column.kind != Column::Kind::url && column.kind != Column::Kind::statusCode;
        settings.setColumns(columns);
        screen = std::make_shared<HistoryStackController>(document, capture->tunnelManager(), capture->entryStore(),
                                                          capture->cookieJar(), capture->logStore(), settings);
        screen->editingEntry = [this](const Entry& entry) { edited.push_back(entry.transaction.request.uri); };
        screen->closing = [this] { ++closings; };
        ui::Weak<HistoryStackController> weak(screen.get());
        capture->listener.reloadHistory = [this, weak] {
            ++reloads;
            if (weak) weak->reloadData(true);
        };
        capture->listener.reconfigure = [this, weak](const std::vector<Entry>& entries) {
            reconfigures.push_back(entries.size());
            if (weak) weak->reconfigure(entries);
        };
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
    ui::ViewController* presented() { return screen->presentedViewController(); }
    template <class Controller> Controller* presentedAs() {
        auto* navigation = dynamic_cast<ui::NavigationController*>(presented());
        return dynamic_cast<Controller*>(navigation ? navigation->topViewController() : presented());
    }
    Entry stored(const foundation::UUID& uuid) {
        return *capture->entryStore()->runAndWait([&](EntryStore& store) { return store.entry(uuid); });
    }
    // A request to a host, answered with a status; the body, when given, travels as a file of the tunnel's.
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
    HTTP::Body bodyFile(const foundation::UUID& name, std::string_view text, Family family) {
        std::filesystem::create_directories(directory / "data");
        std::ofstream(directory / "data" / name.uuidString(), std::ios::binary) << text;
        return HTTP::Body::file(name, family, static_cast<std::int64_t>(text.size()));
    }

    std::shared_ptr<HistoryStackController> screen;
    int reloads = 0;
    std::vector<std::size_t> reconfigures;
    std::vector<std::string> edited;
    int closings = 0;
};

}  // namespace tarn::test
