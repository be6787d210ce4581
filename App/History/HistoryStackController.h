#pragma once
// The HTTP history of an open project document in regular width: the column table of recorded exchanges above
// the message pane of the selected one. Its bar carries the proxy switch with the log console, the settings,
// close, filter, columns, message-pane, match-and-replace, cookie-jar, flag, delete and edit-request items; a
// row's context menu and the main menu's commands act on one exchange.
//
// The capture side refreshes it after every polled batch: `reloadData` when the batch added entries, then
// `reconfigure` with the entries the batch completed. Every refresh reads the store and applies what it read
// when the read comes back; reads come back in the order they were made, so a later read always wins. Changes
// (filter, sort, columns, flags, notes, deletion, clearing) go to the store first, then to the document, then
// to the table. A row is known by its entry's UUID: an operation on a row looks the entry up again by it and
// does nothing when it is gone.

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
#include "App/History/ColumnTableController.h"
#include "App/History/EntryRows.h"
#include "App/History/TransactionStackController.h"
#include "App/Cookies/CookieJar.h"
#include "App/Rules/Settings.h"
#include "App/Views/SharedViews.h"
#include "App/Views/StackController.h"

namespace tarn {

class HistoryStackController : public StackController, public ui::AdaptivePresentationControllerDelegate {
public:
    using Table = ColumnTableController<EntryRow>;

    HistoryStackController(std::shared_ptr<Document> document, std::shared_ptr<TunnelManager> tunnelManager,
                           std::shared_ptr<Actor<EntryStore>> entryStore, std::shared_ptr<Actor<CookieJar>> cookieJar,
                           std::shared_ptr<Actor<LogStore>> logStore, Settings& settings = Settings::shared());
    ~HistoryStackController() override;
    std::string kind() const override { return "HistoryStackController"; }

    Settings& settings;
    const std::shared_ptr<Document> document;
    const std::shared_ptr<TunnelManager> tunnelManager;
    const std::shared_ptr<Actor<EntryStore>> entryStore;
    const std::shared_ptr<Actor<CookieJar>> cookieJar;
    const std::shared_ptr<Actor<LogStore>> logStore;
    const std::shared_ptr<SwitchItem> proxyItem;
    std::shared_ptr<ui::BarButtonItem> filterItem;
    const std::shared_ptr<Table> tableController;
    const std::shared_ptr<TransactionStackController> transactionController;
    // Set by the owner: open a request editor for an entry; close the document.
    std::function<void(const Entry&)> editingEntry;
    std::function<void()> closing;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool canBecomeFirstResponder() const override { return true; }

    // The screen, its bar and its columns.
    void setupNavigationBar();
    void presentFilter(bool focusingSearch);
    void applyFilter(const Filter& filter);
    void sort(const Sorting& sorting);
    void storeColumnWidth(Column::Kind kind, double width);
    void toggleColumn(Column::Kind kind);
    void selectAllColumns();
    void resetAllColumns();
    void toggleMessages();
    void showEntry(int row);
    void confirmClearHistory();
    void clearHistory();
    void showSettings();
    void closeDocument();
    void switchProxy(bool isOn);
    void showConsole();
    void showMatchRules();
    void showCookieJar();

    // The actions on one entry, each on the entry as the store holds it when it runs.
    std::optional<ui::ContextMenuConfiguration> contextMenu(const ui::IndexPath& indexPath, const Entry& entry);
    void copyURL(const Entry& entry);
    void shareBodies(const Entry& entry, const ui::IndexPath& indexPath, ui::DeferredMenuElement::Completion completion);
    void shareBody(const foundation::Data& body, const std::string& uri, std::optional<Family> family,
                   const ui::IndexPath& indexPath);
    void editRequest(const Entry& entry);
    void addMatchRule(const Entry& entry);
    void filterByHost(const Entry& entry);
    void addNotes(const Entry& entry);
    // A flag's menu item, checked by the entry's flag; it flags that entry, or every selected row.
    enum class FlagTarget { entry, selection };
    std::shared_ptr<ui::Action> flagItem(Flag flag, const Entry& entry, FlagTarget target = FlagTarget::entry);
    void setFlag(std::optional<Flag> flag, const Entry& entry);
    void setFlag(std::optional<Flag> flag, const std::vector<Entry>& entries);
    void clearFlag();
    void deleteEntry(const Entry& entry);
    void deleteEntries(const std::vector<Entry>& entries);

    // The refreshes; each completion runs once the table shows what was read.
    void reloadData(bool animatingDifferences, std::function<void()> completion = {});
    void reloadTable(std::function<void()> completion = {});
    void reconfigure(const std::vector<Entry>& entries, std::function<void()> completion = {});
    // The same with the entries as a capture holds them: only the selected one is copied.
    void reconfigure(const std::vector<std::shared_ptr<const Entry>>& entries, std::function<void()> completion = {});
    void updateEmptyState(std::function<void()> completion = {});
    // Runs the operation with the selected entry as the store holds it now; nothing without one.
    void performOnSelection(std::function<void(const Entry&)> operation);
    // The same with the entries of every selected row that are still stored, in table order.
    void performOnSelectedRows(std::function<void(const std::vector<Entry>&)> operation);

    // The filter editor stays a popover in every width.
    std::optional<ui::ModalPresentationStyle> adaptivePresentationStyleFor(ui::PresentationController&,
                                                                           const ui::TraitCollection&) override {
        return ui::ModalPresentationStyle::none;
    }

private:
    struct Read;
    std::vector<Column> visibleColumns() const;
    // Reads the rows (and the number of all entries) and shows them: diffed, reloaded or with rows reconfigured.
    enum class Refresh { diff, reload };
    void refresh(Refresh kind, bool animating, std::vector<foundation::UUID> reconfigured,
                 std::function<void(const std::vector<EntryRow>&)> shown);
    void showEmptyState(bool isEmpty);
    // Draws these rows again; shows the selected entry's transaction again when it is the one given and still
    // selected then.
    void reconfigureRows(std::vector<foundation::UUID> uuids, std::optional<Entry> selectedEntry,
                         std::function<void()> completion);
    // Fetches the current version of the entry; runs the operation on the main queue when it is still stored.
    void withCurrent(const Entry& entry, std::function<void(const Entry&)> operation);
    // Changes an entry in the store (flag, notes), then writes the document and refreshes the table.
    void changeEntry(const Entry& entry, std::function<std::vector<Entry>(EntryStore&)> change);
    void changeEntries(const std::vector<Entry>& entries, std::function<std::vector<Entry>(EntryStore&)> change);
    // The document's copy of the history follows the store.
    void storeInDocument(const std::vector<Entry>& changed, const std::vector<foundation::UUID>& removed = {});
    void storeColumns(const std::vector<Column>& columns);
    void updateFilterItem();
    void presentPageSheet(std::shared_ptr<ui::ViewController> controller, std::function<void()> completion = {});
    void applyProxyStatus(const TunnelManager::Status& status);
    void clearViewers();
    std::shared_ptr<ui::Menu> columnsMenu();
    std::shared_ptr<ui::Menu> flagMenu();
    void defineCommands();

    // Keeps the entries of the rows the table shows readable (see EntryStore::Rows).
    std::shared_ptr<const void> shownRows_;
    // The diffing refresh asked for and not yet read at the store: later ones join it (a capture's batch asks for
    // two, and batches may come faster than the store reads all rows).
    struct PendingRefresh;
    std::shared_ptr<PendingRefresh> pendingRefresh_;
};

}  // namespace tarn
