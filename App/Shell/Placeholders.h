#pragma once
// Stand-ins for screens built elsewhere in the app that the shell shows (the settings and Send to Mac). Each
// has the initializer, fields and operations its users call, and shows a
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
#include "App/Sockets/SocketsController.h"
#include "App/Sockets/SocketsStackController.h"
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

class PlaceholderReceiverController : public PlaceholderListController {
public:
    explicit PlaceholderReceiverController(Receiver receiver);
};

class PlaceholderPairingController : public PlaceholderListController {
public:
    PlaceholderPairingController();
    std::function<void(const Receiver&)> pairing;
};

using SettingsController = SettingsPlaceholderController;
using ReceiverController = PlaceholderReceiverController;
using PairingController = PlaceholderPairingController;

}  // namespace tarn
