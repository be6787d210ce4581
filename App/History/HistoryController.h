#pragma once
// The HTTP history of an open project document in compact width: one row per entry that passes the filter,
// drawn as a terminal-style or a compact row by the history style. A tap shows the entry in the transaction
// detail screen, a sheet over the lower half that steps back and next through the list; the table lifts its
// bottom above any sheet so the selected row stays in sight. The bar carries the proxy switch with the log
// console, the settings, options, filter and close items; a two-finger pan enters editing mode, where several
// rows are deleted or their hosts filtered at once. A row's context menu and swipe actions act on one entry.
//
// The capture side refreshes it after each polled batch: `reloadData` when the batch added entries, then
// `reconfigure` with the entries the batch completed. Reads of the store come back in the order they were
// made, so the last refresh shows the final state. Rows are known by their entry's UUID: a row found at an
// index path is looked up again by its UUID, never by a position that may have moved. Changes go to the store
// first, then to the document's history, then to the table.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Capture/Actor.h"
#include "App/Capture/Document.h"
#include "App/Capture/EntryStore.h"
#include "App/Capture/LogStore.h"
#include "App/Capture/TunnelManager.h"
#include "App/History/TransactionController.h"
#include "App/Cookies/CookieJar.h"
#include "App/Rules/Settings.h"
#include "App/Views/SharedViews.h"
#include "Platform/UI/DiffableDataSource.h"

namespace tarn {

class HistoryController : public ui::TableViewController, public ui::AdaptivePresentationControllerDelegate {
public:
    // One row: the entry as it was when the row was last read or reconfigured. Rows are equal, and hash
    // alike, by the entry's UUID alone, so an entry that gains its response or a flag stays the same row.
    struct Row {
        std::shared_ptr<const Entry> entry;
        // The same version is the same row, without reading the entries (a long list's refresh compares
        // mostly rows that did not change).
        friend bool operator==(const Row& a, const Row& b) { return a.entry == b.entry || a.entry->uuid == b.entry->uuid; }
    };
    struct RowHash {
        std::size_t operator()(const Row& row) const { return std::hash<foundation::UUID>{}(row.entry->uuid); }
    };
    using DataSource = ui::TableViewDiffableDataSource<int, Row, RowHash>;
    // The entry the detail screen shows (selected), or none (unselected).
    using MessageState = std::optional<Entry>;

    HistoryController(std::shared_ptr<Document> document, std::shared_ptr<TunnelManager> tunnelManager,
                      std::shared_ptr<Actor<EntryStore>> entryStore, std::shared_ptr<Actor<CookieJar>> cookieJar,
                      std::shared_ptr<Actor<LogStore>> logStore, Settings& settings = Settings::shared());
    ~HistoryController() override;
    std::string kind() const override { return "HistoryController"; }

    Settings& settings;
    const std::shared_ptr<Document> document;
    const std::shared_ptr<TunnelManager> tunnelManager;
    const std::shared_ptr<Actor<EntryStore>> entryStore;
    const std::shared_ptr<Actor<CookieJar>> cookieJar;
    const std::shared_ptr<Actor<LogStore>> logStore;
    const std::shared_ptr<SwitchItem> proxyItem;
    // The items of the last bar set-up: the filter button, and editing mode's Delete, Filter and Select All.
    std::shared_ptr<ui::BarButtonItem> filterItem, deleteItem, filterByHostItem, selectAllItem;
    std::shared_ptr<DataSource> dataSource;
    // Set by the owner: an editor was added for an entry's request; the user closes the document.
    std::function<void()> editingEntry;
    std::function<void()> closing;
    MessageState messageState;
    // What the detail screen last showed, for every entry opened afterwards.
    TransactionController::Selection messageSelection = TransactionController::Selection::request;
    Message::Mode messageMode = Message::Mode::text;
    HistoryStyle historyStyle = HistoryStyle::terminal;
    // The flag of the "Flag" swipe action.
    Flag currentFlag = Flag::orange;
    // The offset a scroll to the top left, to return to.
    std::optional<ui::CGFloat> lastOffset;
    const std::string terminalCell = "terminal";
    const std::string compactCell = "compact";

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Widened to regular width, the document shows its regular history with a message pane of its own: the
    // detail sheet of this compact list closes.
    void traitCollectionDidChange(const ui::TraitCollection& previous) override;

    // Refreshes; each completion runs once the table shows what was read.
    void reloadData(bool animatingDifferences, std::function<void()> completion = {});
    // Redraws in place the rows of these entries that the table still shows, with the entries as stored now,
    // and shows the entry the detail screen shows again when it is one of them.
    void reconfigure(const std::vector<Entry>& entries, std::function<void()> completion = {});
    void reconfigure(const std::vector<std::shared_ptr<const Entry>>& entries, std::function<void()> completion = {});
    // Row 0 at the top; called again while row 0 is the first visible, back to where the first call left.
    void scrollToTop();

    // Bars and sheets.
    void updateBarItems(bool isEditing, bool animated);
    // Presents the screen in a sheet; the same kind of screen already up is closed instead, another sheet up
    // shows it in its place.
    void presentSheet(std::shared_ptr<ui::ViewController> screen);
    // Lifts the table above the sheet that shows the screen, and keeps the selected row in sight.
    void adjustBottomInset(ui::ViewController& screen);
    void lowerTable();
    void toggleProxy(bool isOn);
    void showConsole();
    void revealEntry(const LogItem& item);
    void clearLog();
    void showSettings();
    void showOptions();
    void showFilter();
    void applyFilter(const Filter& filter);
    void close();

    // Selection, editing mode and the detail screen.
    void updateSelectionTitles(int count);
    void toggleSelectAll();
    void finishEditing();
    void deleteSelection();
    void filterSelectedHosts();
    void showTransaction(const Entry& entry);
    void showPreviousEntry(const Entry& shown);
    void showNextEntry(const Entry& shown);
    void dismissTransaction();

    // The actions on one entry (HistoryControllerActions.cpp).
    std::shared_ptr<ui::Menu> contextMenu(const Row& row);
    std::shared_ptr<ui::Action> flagAction(Flag flag, const Row& row);
    void shareBody(const std::string& name, std::optional<Family> family, const HTTP::Body& body);
    void shareData(const std::string& name, std::optional<Family> family, const foundation::Data& data);
    void editRequest(const Entry& entry);
    // Main queue only: appends the editor to the project, then hands over to `editingEntry`.
    void addEditor(foundation::Data requestData, const Entry& entry);
    void addMatchRule(const Entry& entry);
    void filterByHost(const Entry& entry);
    void addNotes(const Entry& entry);
    void deleteEntry(const Entry& entry);
    void setFlag(std::optional<Flag> flag, const Entry& entry);
    void setNotes(const std::string& text, const Entry& entry);
    void confirmClearHistory();
    void clearHistory();

    // The rows the data source holds at the index paths, in their order; paths without a row are skipped.
    std::vector<Row> rows(const std::vector<ui::IndexPath>& indexPaths) const;
    // The rows, in their order, whose entry has the UUID of one of the entries.
    static std::vector<Row> rows(const std::vector<Row>& rows, const std::vector<Entry>& matching);

    // Table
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

    // The lift follows the sheet to the detent the user drags it to.
    void sheetPresentationControllerDidChangeSelectedDetentIdentifier(ui::SheetPresentationController& sheet) override;

private:
    std::shared_ptr<ui::TableViewCell> cell(ui::TableView& table, const ui::IndexPath& indexPath, const Row& row);
    ui::Font terminalFont() const;
    void updateEmptyState(std::size_t storedCount);
    void updateFilterImage();
    void applyProxyStatus(const std::optional<VPNStatus>& status);
    // Presents in a new navigation controller as a sheet that lifts the table once it is up.
    void presentInSheet(std::shared_ptr<ui::ViewController> screen);
    // Dismisses what is presented first, then presents.
    void presentAfterDismissing(std::shared_ptr<ui::ViewController> controller);
    // The navigation controller this screen presents, if any.
    ui::NavigationController* presentedNavigation() const;
    // Changes the entry in the store, then in the document's history, then reloads and redraws its row.
    void changeEntry(const Entry& entry, std::function<std::vector<Entry>(EntryStore&)> change);
    // Finds the entry now next to the shown one (one row up or down) and shows it.
    void stepEntry(const Entry& shown, int offset);
    // The entry a step of previous or next is on its way to (read from the store meanwhile): a further step
    // goes on from there, so that each press moves one row however fast they come. Cleared once it is shown,
    // or when the person picks a row themselves.
    std::optional<foundation::UUID> steppingTo_;
};

}  // namespace tarn
