#pragma once
// The WebSocket history of one project document in regular width: a column table with one row per recorded
// message that passes the WebSocket filter, above a viewer of the selected message. Its bar carries the proxy
// switch (whose title opens the log console), the settings, the close button, the filter editor, the columns
// menu, the message-pane toggle, the flag menu and the trash button; it answers the main menu's history commands
// and gives every row a context menu.
//
// Rows are messages, known by their UUID: a tapped row, the selected row of a command, a row scrolled to from the
// console are each looked up by the UUID of the row the table shows, never by a position in the store, so a
// reload that has not reached the table yet cannot make a command act on another message. Every change of
// recorded messages goes to the store, then into the document's project (its autosave writes it), then the table
// reloads.
//
// The split screen makes one per document, sets `closing` and calls `reloadEntries(true)` after each batch of
// polled events. Main thread only; the stores are reached on their executors.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "App/Capture/Document.h"
#include "App/History/ColumnTableController.h"
#include "App/Views/SharedViews.h"
#include "App/Views/StackController.h"
#include "App/Sockets/ChannelEntryActions.h"
#include "App/Sockets/ChannelEntryRows.h"
#include "App/Viewer/MessageModeController.h"

namespace tarn {

class SocketsStackController : public StackController, public ui::AdaptivePresentationControllerDelegate {
public:
    using Table = ColumnTableController<ChannelEntryRow>;

    SocketsStackController(std::shared_ptr<Document> document, std::shared_ptr<TunnelManager> tunnelManager,
                           ChannelEntryStoreActor entryStore, LogStoreActor logStore,
                           Settings& settings = Settings::shared());
    ~SocketsStackController() override;
    std::string kind() const override { return "SocketsStackController"; }

    Settings& settings;
    const std::shared_ptr<Document> document;
    const std::shared_ptr<TunnelManager> tunnelManager;
    const ChannelEntryStoreActor entryStore;
    const LogStoreActor logStore;
    const std::shared_ptr<SwitchItem> proxyItem;
    std::shared_ptr<ui::BarButtonItem> filterItem;
    const std::shared_ptr<Table> tableController;
    const std::shared_ptr<MessageModeController> messageController;
    std::function<void()> closing;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool canBecomeFirstResponder() const override { return true; }

    // Rows and columns from the settings and the store; `completion` follows once the table shows them.
    void reloadEntries(bool animated, std::function<void()> completion = {});
    // The same with a full reload of the table.
    void reloadTable(std::function<void()> completion = {});
    // Redraws the rows of these messages, and the viewer when it shows one of them.
    void reconfigure(const std::vector<WebSocket::ChannelEntry>& rows, std::function<void()> completion = {});
    void updateBackgroundView(std::function<void()> completion = {});
    // The message of the row the table shows at that index, as the store holds it now.
    void showMessage(int row);
    void close();
    void toggleMessages();

    // Columns and sorting.
    void makeColumnsMenu(const ui::DeferredMenuElement::Completion& completion);
    void toggleColumn(Column::Kind kind);
    void showAllColumns();
    void resetColumns();
    void resizeColumn(Column::Kind kind, double width);
    void sort(const Sorting& sorting);

    // Commands on one message, found again by its UUID first (Share uses the row as the menu had it).
    void currentChannelEntry(const foundation::UUID& uuid,
                             std::function<void(std::optional<WebSocket::ChannelEntry>)> completion);
    void copyURL(const WebSocket::ChannelEntry& row);
    void copyMessage(const WebSocket::ChannelEntry& row);
    void shareMessage(const WebSocket::ChannelEntry& row);
    void filterByHost(const WebSocket::ChannelEntry& row);
    void editNotes(const WebSocket::ChannelEntry& row);
    void setFlag(std::optional<Flag> flag, const WebSocket::ChannelEntry& row);
    void setFlag(std::optional<Flag> flag, const std::vector<WebSocket::ChannelEntry>& rows);
    void deleteEntry(const WebSocket::ChannelEntry& row);
    void deleteEntries(const std::vector<WebSocket::ChannelEntry>& rows);
    // The messages of every selected row, in table order.
    std::vector<WebSocket::ChannelEntry> selectedEntries();
    void confirmClearHistory();
    void clearHistory();
    void showAllMessages();
    std::shared_ptr<ui::Menu> contextMenu(const WebSocket::ChannelEntry& row);

    // The bar.
    void setupNavigationBar();
    void makeFlagMenu(const ui::DeferredMenuElement::Completion& completion);
    void switchProxy(bool isOn);
    void showConsole();
    void scrollToEntry(const LogItem& item);
    void showFilter(bool focusingSearch);
    void updateFilter(const Filter& filter);
    void showSettings();

    void updatedProxyStatusWith(const ui::Notification& notification);
    void updatedLogWith(const ui::Notification& notification);
    std::optional<ui::ModalPresentationStyle> adaptivePresentationStyleFor(ui::PresentationController&,
                                                                          const ui::TraitCollection&) override {
        return ui::ModalPresentationStyle::none;
    }

private:
    SocketsStackController(std::shared_ptr<Table> table, std::shared_ptr<MessageModeController> viewer,
                           std::shared_ptr<Document> document, std::shared_ptr<TunnelManager> tunnelManager,
                           ChannelEntryStoreActor entryStore, LogStoreActor logStore, Settings& settings);
    std::vector<Column> visibleColumns() const;
    void defineCommands();
    void show(const WebSocket::ChannelEntry& row);
    // After a change of recorded messages: into the document, then the table.
    void saveChange(bool removedRows, std::vector<WebSocket::ChannelEntry> changed);
    void applyFilter(const Filter& filter);
    std::shared_ptr<SocketsStackController> strongSelf() { return sharedSelf<SocketsStackController>(); }
    // Reloads started by appearances that have not reached the table yet.
    int appearanceReloads_ = 0;
};

}  // namespace tarn
