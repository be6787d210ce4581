#pragma once
// Stand-ins for screens built elsewhere in the app that the shell shows (the compact history, the WebSocket lists,
// the settings and Send to Mac). Each has the initializer, fields and operations its users call, and shows a
// plain list, enough to use the app. When the real screen lands, its alias below is replaced by the real
// header and its stand-in removed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Capture/Actor.h"
#include "App/Capture/ChannelEntryStore.h"
#include "App/Capture/Document.h"
#include "App/Capture/EntryStore.h"
#include "App/Capture/LogStore.h"
#include "App/Capture/TunnelManager.h"
#include "App/Editor/SettingsPlaceholderController.h"
#include "App/History/HistoryController.h"
#include "App/Rewrites/CookieJar.h"
#include "App/Rules/Receiver.h"
#include "Platform/UI/TableView.h"

namespace tarn {

using EntryStoreActor = std::shared_ptr<Actor<EntryStore>>;
using ChannelEntryStoreActor = std::shared_ptr<Actor<ChannelEntryStore>>;
using CookieJarActor = std::shared_ptr<Actor<CookieJar>>;
using LogStoreActor = std::shared_ptr<Actor<LogStore>>;

// A titled list of one-line rows with a Close item; a second "scroll to top" returns to where the first left.
class PlaceholderListController : public ui::TableViewController {
public:
    PlaceholderListController(std::string title, std::string className);
    ~PlaceholderListController() override;
    std::string kind() const override { return className_; }
    void viewDidLoad() override;

    std::function<void()> closing;
    const std::vector<std::string>& rows() const { return rows_; }
    void setRows(std::vector<std::string> rows);
    // Row 0 at the top; called again while row 0 shows, back to the offset the first call left.
    void scrollToTop();

    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(rows_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) override;

private:
    std::string className_;
    std::vector<std::string> rows_;
    std::optional<ui::CGPoint> savedOffset_;
};

class PlaceholderHistoryController : public PlaceholderListController {
public:
    PlaceholderHistoryController(std::shared_ptr<Document> document, std::shared_ptr<TunnelManager> tunnelManager,
                                 EntryStoreActor entryStore, CookieJarActor cookieJar, LogStoreActor logStore,
                                 std::string className = "PlaceholderHistoryController");
    std::function<void(const Entry&)> editingEntry;
    void viewDidLoad() override;
    void reloadData(bool animatingDifferences);
    void reconfigure(const std::vector<Entry>& entries);

private:
    EntryStoreActor entryStore_;
};

class PlaceholderSocketsController : public PlaceholderListController {
public:
    PlaceholderSocketsController(std::shared_ptr<Document> document, std::shared_ptr<TunnelManager> tunnelManager,
                                 ChannelEntryStoreActor entryStore, LogStoreActor logStore,
                                 std::string className = "PlaceholderSocketsController");
    void viewDidLoad() override;
    void reloadRows(bool animated);
    void reloadEntries(bool animated) { reloadRows(animated); }

private:
    ChannelEntryStoreActor entryStore_;
};

class PlaceholderSocketsStackController : public PlaceholderSocketsController {
public:
    PlaceholderSocketsStackController(std::shared_ptr<Document> document, std::shared_ptr<TunnelManager> tunnelManager,
                                      ChannelEntryStoreActor entryStore, LogStoreActor logStore)
        : PlaceholderSocketsController(std::move(document), std::move(tunnelManager), std::move(entryStore),
                                       std::move(logStore), "PlaceholderSocketsStackController") {}
};

class PlaceholderReceiverController : public PlaceholderListController {
public:
    explicit PlaceholderReceiverController(Receiver receiver);
};

class PlaceholderPairingController : public PlaceholderListController {
public:
    PlaceholderPairingController();
    std::function<void(const Receiver&)> pairing;
};

using SocketsController = PlaceholderSocketsController;
using SocketsStackController = PlaceholderSocketsStackController;
using SettingsController = SettingsPlaceholderController;
using ReceiverController = PlaceholderReceiverController;
using PairingController = PlaceholderPairingController;

}  // namespace tarn
