#pragma once
// Stand-ins for the screens an open document shows that are built elsewhere in the app (the history and
// WebSocket lists, the editors list and editor, the settings, Send to Mac and the target editor). Each has the
// initializer, fields and operations its users call, and shows a plain list or form, enough to use the app.
// When the real screen lands, its alias below is replaced by the real header and its stand-in removed.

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
#include "App/Editor/Editor.h"
#include "App/Rewrites/CookieJar.h"
#include "App/Rules/Receiver.h"
#include "App/Rules/Settings.h"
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
    void reloadData(bool animatingDifferences);
    void reconfigure(const std::vector<Entry>& entries);

private:
    EntryStoreActor entryStore_;
};

class PlaceholderHistoryStackController : public PlaceholderHistoryController {
public:
    PlaceholderHistoryStackController(std::shared_ptr<Document> document, std::shared_ptr<TunnelManager> tunnelManager,
                                      EntryStoreActor entryStore, CookieJarActor cookieJar, LogStoreActor logStore)
        : PlaceholderHistoryController(std::move(document), std::move(tunnelManager), std::move(entryStore),
                                       std::move(cookieJar), std::move(logStore), "PlaceholderHistoryStackController") {}
};

class PlaceholderSocketsController : public PlaceholderListController {
public:
    PlaceholderSocketsController(std::shared_ptr<Document> document, std::shared_ptr<TunnelManager> tunnelManager,
                                 ChannelEntryStoreActor entryStore, LogStoreActor logStore,
                                 std::string className = "PlaceholderSocketsController");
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

// One editor's title and request text.
class PlaceholderEditorController : public ui::ViewController {
public:
    PlaceholderEditorController(std::shared_ptr<Document> document, CookieJarActor cookieJar, Editor editor);
    ~PlaceholderEditorController() override;
    std::string kind() const override { return "PlaceholderEditorController"; }
    void loadView() override;
    const Editor& editor() const { return editor_; }
    std::function<void(const Editor&)> updating;

private:
    Editor editor_;
};

// The project's editors, in stored order; a tap opens one.
class PlaceholderEditorsController : public PlaceholderListController {
public:
    PlaceholderEditorsController(std::shared_ptr<Document> document, std::shared_ptr<TunnelManager> tunnelManager,
                                 CookieJarActor cookieJar);
    std::function<void()> updating;
    void viewDidLoad() override;
    void reloadEditors();
    // Back to the list, then the editor with the highest id.
    void openLatestEditor();
    void didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) override;

private:
    void open(const Editor& editor, bool animated);
    std::shared_ptr<Document> document_;
    CookieJarActor cookieJar_;
    std::vector<Editor> editors_;
};

class PlaceholderSettingsController : public PlaceholderListController {
public:
    explicit PlaceholderSettingsController(std::shared_ptr<TunnelManager> tunnelManager);
    const std::shared_ptr<TunnelManager>& tunnelManager() const { return tunnelManager_; }

private:
    std::shared_ptr<TunnelManager> tunnelManager_;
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

// A host field and Done, which reports the target.
class PlaceholderTargetController : public ui::ViewController {
public:
    PlaceholderTargetController(Settings& settings, std::string host, std::int64_t port, bool isSSL);
    ~PlaceholderTargetController() override;
    std::string kind() const override { return "PlaceholderTargetController"; }
    void loadView() override;
    void viewDidLoad() override;
    std::function<void(const HTTP::Target&)> updating;
    ui::TextField& hostField() { return *hostField_; }

private:
    std::shared_ptr<ui::TextField> hostField_;
    std::int64_t port_;
    bool isSSL_;
};

using HistoryController = PlaceholderHistoryController;
using HistoryStackController = PlaceholderHistoryStackController;
using SocketsController = PlaceholderSocketsController;
using SocketsStackController = PlaceholderSocketsStackController;
using EditorsController = PlaceholderEditorsController;
using EditorController = PlaceholderEditorController;
using SettingsController = PlaceholderSettingsController;
using ReceiverController = PlaceholderReceiverController;
using PairingController = PlaceholderPairingController;
using TargetController = PlaceholderTargetController;

}  // namespace tarn
