#pragma once
// The WebSocket history of one project document in compact width: a list with one row per recorded message
// that passes the WebSocket filter, in terminal or compact cells by the history style. A tapped row opens the
// message in a detail sheet that steps to the previous and next row; rows swipe to flag or delete and have a
// context menu; a two-finger selection enters an editing mode that deletes the selected messages or filters by
// their hosts. The bar carries the settings, the proxy switch (whose title opens the log console), the close
// button and the filter editor.
//
// Rows are messages, known by their UUID: a tapped row, the detail's previous and next, a row scrolled to from
// the console are each found from the row the list shows, and the message is read again from the store by its
// UUID, never by a position in the store. Every change of recorded messages goes to the store, then into the
// document's project (its autosave writes it), then the list reloads.
//
// The tab bar makes one per document, sets `closing`, calls `scrollToTop()` on a second tap of its tab, and the
// document's intake calls `reloadRows(true)` after each batch while the split view is collapsed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Capture/Document.h"
#include "App/Views/SharedViews.h"
#include "App/Sockets/ChannelEntryActions.h"
#include "App/Sockets/ChannelEntryController.h"
#include "Platform/UI/DiffableDataSource.h"

namespace tarn {

class SocketsController : public ui::TableViewController {
public:
    // A row is its message: the same row whatever its flag, notes or data.
    using Row = ChannelEntryStore::Row;
    using DataSource = ui::TableViewDiffableDataSource<int, Row>;
    // The message the detail sheet shows; none while it is closed.
    using MessageState = std::optional<WebSocket::ChannelEntry>;

    SocketsController(std::shared_ptr<Document> document, std::shared_ptr<TunnelManager> tunnelManager,
                      ChannelEntryStoreActor entryStore, LogStoreActor logStore, Settings& settings = Settings::shared());
    ~SocketsController() override;
    std::string kind() const override { return "SocketsController"; }

    Settings& settings;
    const std::shared_ptr<Document> document;
    const std::shared_ptr<TunnelManager> tunnelManager;
    const ChannelEntryStoreActor entryStore;
    const LogStoreActor logStore;
    const std::shared_ptr<SwitchItem> proxyItem;
    std::shared_ptr<ui::BarButtonItem> filterItem, deleteItem, filterByHostItem, selectAllItem;
    std::function<void()> closing;
    MessageState messageState;
    Message::Mode messageMode = Message::Mode::text;
    HistoryStyle historyStyle = HistoryStyle::terminal;
    // What the leading swipe applies, and its colour.
    Flag currentFlag = Flag::orange;
    std::optional<ui::CGFloat> lastOffset;
    const std::string terminalCell = "terminal";
    const std::string compactCell = "compact";

    DataSource& dataSource();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The rows from the store; `completion` follows once the list shows them.
    void reloadRows(bool animated, std::function<void()> completion = {});
    // Redraws the rows of these messages, and the detail sheet when it shows one of them.
    void reconfigure(const std::vector<WebSocket::ChannelEntry>& rows, std::function<void()> completion = {});
    void updateBackgroundView(std::function<void()> completion = {});
    void scrollToTop();
    void close();

    // The detail sheet.
    void showEntry(const WebSocket::ChannelEntry& row);
    void showPreviousEntry(const WebSocket::ChannelEntry& shown);
    void showNextEntry(const WebSocket::ChannelEntry& shown);
    void adjustBottomInset(ui::ViewController& presented);
    void setBottomInset(ui::CGFloat bottom);

    // Row actions and changes of recorded messages.
    std::shared_ptr<ui::Menu> contextMenu(const Row& row);
    void editNotes(const WebSocket::ChannelEntry& row);
    void confirmClearHistory();
    void setNotes(const std::string& notes, const WebSocket::ChannelEntry& row);
    void setFlag(std::optional<Flag> flag, const WebSocket::ChannelEntry& row);
    void removeEntry(const WebSocket::ChannelEntry& row);
    void removeEntries(const std::vector<WebSocket::ChannelEntry>& rows);
    void clearHistory();
    void reconfigureAllRows();

    // Bars, editing, sheets and the proxy switch.
    void updateBarItems(bool isEditing, bool animated);
    void updateEditingItems(int selectedCount);
    void toggleSelectAll();
    void deleteSelectedRows();
    void filterSelectedHosts();
    void endEditing();
    void share(const std::string& uri, const foundation::Data& data);
    void showFilter();
    void applyFilter(const Filter& filter, std::function<void()> completion = {});
    void filterByHost(const std::string& host);
    void switchProxy(bool isOn);
    void showConsole();
    void scrollToEntry(const LogItem& item);
    void showSettings();

    void updatedAppearanceWith(const ui::Notification& notification);
    void updatedProxyStatusWith(const ui::Notification& notification);
    void updatedLogWith(const ui::Notification& notification);

    std::optional<ui::IndexPath> willSelectRowAt(ui::TableView&, const ui::IndexPath& indexPath) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath& indexPath) override;
    void didDeselectRowAt(ui::TableView&, const ui::IndexPath& indexPath) override;
    bool shouldBeginMultipleSelectionInteractionAt(ui::TableView&, const ui::IndexPath&) override { return true; }
    void didBeginMultipleSelectionInteractionAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<ui::SwipeActionsConfiguration> leadingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                          const ui::IndexPath&) override;
    std::optional<ui::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                           const ui::IndexPath&) override;
    std::optional<ui::ContextMenuConfiguration> contextMenuConfigurationForRowAt(ui::TableView&, const ui::IndexPath&,
                                                                                 ui::CGPoint) override;

private:
    // The terminal cells' font: the monospaced system font or the chosen family, 14 points, scaled for the body.
    ui::Font terminalFont() const;
    // The message of a row the list shows, as the store holds it now; nothing when either is gone. `after` runs
    // once the store has answered, found or not, before `then`.
    void withCurrentEntry(const ui::IndexPath& indexPath, std::function<void(SocketsController&, const WebSocket::ChannelEntry&)> then,
                          std::function<void(SocketsController&)> after = nullptr);
    // Shows the row `offset` rows from the shown one (or from the one the last step is still on its way to).
    void stepEntry(const WebSocket::ChannelEntry& shown, int offset);
    // After a change of recorded messages: into the document, then the list; the rows of `changed` redraw.
    void saveChange(std::optional<WebSocket::ChannelEntry> changed, std::function<void()> completion);
    std::vector<WebSocket::ChannelEntry> selectedEntries();
    std::shared_ptr<ChannelEntryController> presentedDetail() const;
    std::shared_ptr<SocketsController> strongSelf() { return sharedSelf<SocketsController>(); }

    std::shared_ptr<DataSource> dataSource_;
    // The row a step of previous or next is on its way to (read from the store meanwhile): a further step goes
    // on from there, so that each press moves one row however fast they come.
    std::optional<Row> steppingTo_;
};

}  // namespace tarn
