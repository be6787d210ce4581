// How the table follows the store (the refreshes, the empty state), the selection, and the main menu's
// commands.
#include "App/History/HistoryStackController.h"

#include <mutex>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "App/History/EntryOperations.h"
#include "Platform/UI/MainQueue.h"

namespace tarn {

// One read of the store: the rows in display order, the rows of the entries to draw again, and whether the
// store holds no entry at all (filtered out or not).
struct HistoryStackController::Read {
    EntryStore::Rows rows;
    std::vector<EntryRow> marked;
    bool isEmpty = true;
    // The table's next snapshot of the rows, made with the read so that the main queue only diffs it.
    Table::DataSource::Snapshot snapshot;
};

// What the refreshes that joined one read asked for. The store's queue takes it when the read begins; until then
// the main queue may add to it.
struct HistoryStackController::PendingRefresh {
    std::mutex lock;
    bool taken = false;
    Refresh kind = Refresh::diff;
    bool animating = false;
    std::vector<Column> columns;
    std::uint64_t queuedAs = 0;  // the store's count of queued operations with the read's
    std::vector<foundation::UUID> reconfigured;
    std::vector<std::function<void(const std::vector<EntryRow>&)>> shown;
};

void HistoryStackController::refresh(Refresh kind, bool animating, std::vector<foundation::UUID> reconfigured,
                                     std::function<void(const std::vector<EntryRow>&)> shown) {
    auto columns = visibleColumns();
    // A diff asked for while another waits at the store, with nothing queued there since, joins it: that read
    // shows what this one would.
    if (kind == Refresh::diff && pendingRefresh_ && pendingRefresh_->queuedAs == entryStore->submitted()) {
        PendingRefresh& pending = *pendingRefresh_;
        std::lock_guard lock(pending.lock);
        if (!pending.taken && pending.kind == Refresh::diff && pending.columns == columns) {
            pending.animating = pending.animating || animating;
            pending.reconfigured.insert(pending.reconfigured.end(), reconfigured.begin(), reconfigured.end());
            if (shown) pending.shown.push_back(std::move(shown));
            return;
        }
    }
    auto pending = std::make_shared<PendingRefresh>();
    pending->kind = kind;
    pending->animating = animating;
    pending->columns = columns;
    pending->reconfigured = std::move(reconfigured);
    if (shown) pending->shown.push_back(std::move(shown));
    pendingRefresh_ = pending;
    Table::Section section{columns};
    ui::Weak<HistoryStackController> weak(this);
    std::weak_ptr<Actor<EntryStore>> reader = entryStore;
    // Reads come back to the main queue in the order they were made, and each is shown when it arrives: an
    // older read never replaces the table a newer one made.
    entryStore->run(
        [pending, section = std::move(section), kind](EntryStore& store) {
            std::vector<foundation::UUID> asked;
            {
                std::lock_guard lock(pending->lock);
                pending->taken = true;
                asked = std::move(pending->reconfigured);
            }
            Read read;
            read.rows = store.sortedRows();
            read.isEmpty = store.count() == 0;
            // Entries that have no row (filtered out) are skipped.
            for (const auto& uuid : asked)
                if (const auto index = store.index(uuid)) read.marked.push_back(read.rows.rows[*index]);
            if (kind == Refresh::diff) {
                // The rows go into the snapshot as they are: the table keeps no copy of its own of a diffed read.
                read.snapshot.appendSections({section});
                read.snapshot.appendItems(std::move(read.rows.rows));
                if (!read.marked.empty()) read.snapshot.reconfigureItems(read.marked);
            }
            return read;
        },
        [weak, reader, pending, columns = std::move(columns), kind](Read read) {
            auto* self = weak.get();
            if (!self) return;
            if (self->pendingRefresh_ == pending) self->pendingRefresh_.reset();
            Table& table = *self->tableController;
            table.columns = columns;
            // A replaced snapshot (and rows a reload kept) are released where the rows are read, not on the main
            // queue: at a large history that is megabytes a refresh.
            const auto releaseAtStore = [reader](auto&& released) {
                if (auto strong = reader.lock())
                    strong->run([held = std::make_shared<std::decay_t<decltype(released)>>(std::move(released))](EntryStore&) mutable { held.reset(); },
                                [] {});
            };
            auto& source = table.dataSource();
            if (!source.releasingSnapshot) source.releasingSnapshot = [releaseAtStore](Table::DataSource::Snapshot&& replaced) { releaseAtStore(std::move(replaced)); };
            if (kind == Refresh::reload) {
                if (!table.rows.empty()) releaseAtStore(std::move(table.rows));
                table.rows = std::move(read.rows.rows);
                table.reloadData();
            } else {
                // The rows are the data source's snapshot's; the table's own list is for a reload only.
                if (!table.rows.empty()) releaseAtStore(std::exchange(table.rows, {}));
                table.applySnapshot(std::move(read.snapshot), read.marked.empty() && pending->animating);
            }
            // The entries the table shows now stay readable until the next refresh replaces them.
            self->shownRows_ = std::move(read.rows.keepAlive);
            self->showEmptyState(read.isEmpty);
            for (const auto& tell : pending->shown) tell(read.marked);
        });
    pending->queuedAs = entryStore->submitted();
}

void HistoryStackController::reloadData(bool animatingDifferences, std::function<void()> completion) {
    refresh(Refresh::diff, animatingDifferences, {}, [completion = std::move(completion)](const std::vector<EntryRow>&) {
        if (completion) completion();
    });
}

void HistoryStackController::reloadTable(std::function<void()> completion) {
    refresh(Refresh::reload, false, {}, [completion = std::move(completion)](const std::vector<EntryRow>&) {
        if (completion) completion();
    });
}

namespace {
const Entry& entryOf(const Entry& entry) { return entry; }
const Entry& entryOf(const std::shared_ptr<const Entry>& entry) { return *entry; }

// The UUIDs of these entries, and a copy of the one selected when it is among them (the others are not copied).
template <class Entries>
std::pair<std::vector<foundation::UUID>, std::optional<Entry>> rowsToRedraw(const Entries& entries,
                                                                            const std::optional<EntryRow>& selected) {
    std::pair<std::vector<foundation::UUID>, std::optional<Entry>> rows;
    rows.first.reserve(entries.size());
    for (const auto& entry : entries) {
        rows.first.push_back(entryOf(entry).uuid);
        if (selected && entryOf(entry).uuid == selected->uuid && !rows.second) rows.second = entryOf(entry);
    }
    return rows;
}
}  // namespace

void HistoryStackController::reconfigure(const std::vector<Entry>& entries, std::function<void()> completion) {
    auto [uuids, selectedEntry] = rowsToRedraw(entries, tableController->selectedRow());
    reconfigureRows(std::move(uuids), std::move(selectedEntry), std::move(completion));
}

void HistoryStackController::reconfigure(const std::vector<std::shared_ptr<const Entry>>& entries,
                                         std::function<void()> completion) {
    auto [uuids, selectedEntry] = rowsToRedraw(entries, tableController->selectedRow());
    reconfigureRows(std::move(uuids), std::move(selectedEntry), std::move(completion));
}

// Only the selected entry's transaction is shown again, if it is among them and still selected then; an entry
// selected meanwhile is read afresh by its selection.
void HistoryStackController::reconfigureRows(std::vector<foundation::UUID> uuids, std::optional<Entry> selectedEntry,
                                             std::function<void()> completion) {
    ui::Weak<HistoryStackController> weak(this);
    refresh(Refresh::diff, false, std::move(uuids),
            [weak, selectedEntry = std::move(selectedEntry), completion = std::move(completion)](const std::vector<EntryRow>&) {
                auto* self = weak.get();
                if (!self) return;
                if (const auto selected = self->tableController->selectedRow(); selected && selectedEntry && selected->uuid == selectedEntry->uuid)
                    self->transactionController->setTransaction(selectedEntry->transaction);
                if (completion) completion();
            });
}

void HistoryStackController::updateEmptyState(std::function<void()> completion) {
    ui::Weak<HistoryStackController> weak(this);
    entryStore->run([](EntryStore& store) { return store.count() == 0; }, [weak, completion = std::move(completion)](bool isEmpty) {
        if (auto* self = weak.get()) self->showEmptyState(isEmpty);
        if (completion) completion();
    });
}

// Only a history without entries shows the empty state; one whose entries are all filtered out shows an empty
// table.
void HistoryStackController::showEmptyState(bool isEmpty) {
    ui::TableView& table = tableController->tableView();
    if (!isEmpty) return table.setBackgroundView(nullptr);
    auto empty = std::make_shared<TableBackgroundView>(
        std::nullopt, "No Messages",
        "Record HTTP traffic to message history by enabling proxy and generating requests in your target app.", false);
    // The texts are centred in the space below the column titles, which stay at the top of the table.
    auto below = std::make_shared<ui::View>();
    empty->translatesAutoresizingMaskIntoConstraints = false;
    below->addSubview(empty);
    ui::LayoutConstraint::activate({
        empty->topAnchor().constraint(below->topAnchor(), tableController->rowHeight),
        empty->leadingAnchor().constraint(below->leadingAnchor()),
        empty->trailingAnchor().constraint(below->trailingAnchor()),
        empty->bottomAnchor().constraint(below->bottomAnchor()),
    });
    table.setBackgroundView(below);
}

void HistoryStackController::performOnSelection(std::function<void(const Entry&)> operation) {
    const auto selected = tableController->selectedRow();
    if (!selected) return;
    ui::Weak<HistoryStackController> weak(this);
    // Found again by its UUID among all stored entries: rows may have moved, and it may be gone.
    entryStore->run([uuid = selected->uuid](EntryStore& store) { return store.entry(uuid); },
                    [weak, operation = std::move(operation)](std::optional<Entry> entry) {
                        if (weak && entry) operation(*entry);
                    });
}

void HistoryStackController::performOnSelectedRows(std::function<void(const std::vector<Entry>&)> operation) {
    std::vector<foundation::UUID> uuids;
    for (const EntryRow& row : tableController->selectedRows()) uuids.push_back(row.uuid);
    if (uuids.empty()) return;
    ui::Weak<HistoryStackController> weak(this);
    entryStore->run(
        [uuids](EntryStore& store) {
            std::vector<Entry> entries;
            for (const auto& uuid : uuids)
                if (auto entry = store.entry(uuid)) entries.push_back(std::move(*entry));
            return entries;
        },
        [weak, operation = std::move(operation)](std::vector<Entry> entries) {
            if (weak && !entries.empty()) operation(entries);
        });
}

void HistoryStackController::defineCommands() {
    auto onSelection = [this](void (HistoryStackController::*method)(const Entry&)) {
        return [this, method](ui::Sender) {
            ui::Weak<HistoryStackController> weak(this);
            performOnSelection([weak, method](const Entry& entry) {
                if (auto* self = weak.get()) (self->*method)(entry);
            });
        };
    };
    // Flagging and deleting take every selected row.
    auto flagging = [this](std::optional<Flag> flag) {
        return [this, flag](ui::Sender) {
            ui::Weak<HistoryStackController> weak(this);
            performOnSelectedRows([weak, flag](const std::vector<Entry>& entries) {
                if (auto* self = weak.get()) self->setFlag(flag, entries);
            });
        };
    };
    defineAction("search:", [this](ui::Sender) { presentFilter(true); });
    // The Filter button and the count say what the filter editor's changes say.
    defineAction("showAllMessages:", [this](ui::Sender) {
        settings.setFilter(Filter::defaultFilter());
        updateFilterItem();
        entryStore->run([](EntryStore& store) { store.setFilter(Filter::defaultFilter()); }, [] {});
        reloadData(true);
        announceFilterCount(*entryStore);
    });
    defineAction("copyURL:", onSelection(&HistoryStackController::copyURL));
    defineAction("goToTop:", [this](ui::Sender) { tableController->goToTop(); });
    defineAction("goToBottom:", [this](ui::Sender) { tableController->goToBottom(); });
    defineAction("editRequest:", onSelection(&HistoryStackController::editRequest));
    defineAction("matchRequest:", onSelection(&HistoryStackController::addMatchRule));
    defineAction("filterRequest:", onSelection(&HistoryStackController::filterByHost));
    defineAction("addNotes:", onSelection(&HistoryStackController::addNotes));
    defineAction("flagOrange:", flagging(Flag::orange));
    defineAction("flagRed:", flagging(Flag::red));
    defineAction("flagPurple:", flagging(Flag::purple));
    defineAction("flagBlue:", flagging(Flag::blue));
    defineAction("flagYellow:", flagging(Flag::yellow));
    defineAction("flagGreen:", flagging(Flag::green));
    defineAction("clearFlags:", flagging(std::nullopt));
    defineAction("deleteItem:", [this](ui::Sender) {
        ui::Weak<HistoryStackController> weak(this);
        performOnSelectedRows([weak](const std::vector<Entry>& entries) {
            if (auto* self = weak.get()) self->deleteEntries(entries);
        });
    });
    defineAction("deleteAllEntries:", [this](ui::Sender) { confirmClearHistory(); });
    defineAction("showSettings:", [this](ui::Sender) { showSettings(); });
    defineAction("toggleMessages:", [this](ui::Sender) { toggleMessages(); });
}

}  // namespace tarn
