// Batch updates: checked against the data source, then rows, selection, focus and headers follow their rows.
#include "Platform/UI/TableView.h"

#include <algorithm>
#include <utility>

#include "Platform/UI/TableViewInternal.h"

namespace ui {

using detail::describe;

namespace {
// The changes of one section in a batch: rows deleted (old positions) and inserted (new positions), sorted.
// The rows that survive keep their order and fill the new positions that were not inserted.
struct SectionChanges {
    std::vector<int> deleted, inserted;

    static bool has(const std::vector<int>& rows, int row) { return std::binary_search(rows.begin(), rows.end(), row); }
    static int below(const std::vector<int>& rows, int row) {
        return static_cast<int>(std::lower_bound(rows.begin(), rows.end(), row) - rows.begin());
    }
    std::optional<int> newRowOf(int oldRow) const {
        if (has(deleted, oldRow)) return std::nullopt;
        int row = oldRow - below(deleted, oldRow);
        for (int i : inserted) {
            if (i > row) break;
            ++row;
        }
        return row;
    }
};

// Where the old sections went: none for deleted ones.
std::vector<std::optional<int>> newSectionsOf(int oldSections, int newSections, const std::set<int>& inserted,
                                              const std::set<int>& deleted) {
    std::vector<std::optional<int>> result(static_cast<std::size_t>(oldSections));
    for (int s = 0, old = 0; s < newSections; ++s) {
        if (inserted.contains(s)) continue;
        while (deleted.contains(old)) ++old;
        if (old < oldSections) result[static_cast<std::size_t>(old)] = s;
        ++old;
    }
    return result;
}
}  // namespace

void TableView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    reloadDataIfNeeded();
    const bool outermost = !batch_;
    if (outermost) batch_.emplace();
    if (updates) updates();
    if (outermost) {
        PendingUpdate update = std::move(*batch_);
        batch_.reset();
        applyUpdate(update);
    }
    if (completion) completion(true);
}

void TableView::insertRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->inserted.insert(indexPaths.begin(), indexPaths.end()); });
}

void TableView::deleteRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->deleted.insert(indexPaths.begin(), indexPaths.end()); });
}

void TableView::reloadRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->reloaded.insert(indexPaths.begin(), indexPaths.end()); });
}

void TableView::reconfigureRows(const std::vector<IndexPath>& indexPaths) {
    performBatchUpdates([&] { batch_->reconfigured.insert(indexPaths.begin(), indexPaths.end()); });
}

void TableView::moveRow(const IndexPath& from, const IndexPath& to) {
    performBatchUpdates([&] { batch_->moved.push_back({from, to}); });
}

void TableView::insertSections(const std::vector<int>& sections, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->insertedSections.insert(sections.begin(), sections.end()); });
}

void TableView::deleteSections(const std::vector<int>& sections, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->deletedSections.insert(sections.begin(), sections.end()); });
}

void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->reloadedSections.insert(sections.begin(), sections.end()); });
}

// What a batch does to the table, worked out before anything changes: where old sections and rows go and how
// many rows each new section has.
struct TableView::UpdatePlan {
    explicit UpdatePlan(const PendingUpdate& pending) : update(pending) {}

    const PendingUpdate& update;
    int newSections = 0;
    std::vector<std::optional<int>> newSectionOf;  // by old section; none for deleted ones
    std::vector<std::optional<int>> oldSectionOf;  // by new section; none for inserted ones
    std::vector<SectionChanges> changes;           // by new section
    std::vector<int> newCounts;                    // by new section
    // What the update carries over, gathered before the table takes it.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
    std::vector<std::shared_ptr<TableViewCell>> leaving;
    std::set<IndexPath> selection;
    std::optional<IndexPath> focusedBefore, focusSuccessor;

    // Where an old row went: none when it was deleted, reloaded or in a section that went or was reloaded.
    std::optional<IndexPath> newPositionOf(const IndexPath& ip) const {
        for (const auto& [from, to] : update.moved) {
            if (from == ip) return to;
        }
        const auto s = newSectionOf[static_cast<std::size_t>(ip.section)];
        if (!s || update.reloadedSections.contains(ip.section)) return std::nullopt;
        const auto row = changes[static_cast<std::size_t>(*s)].newRowOf(ip.row);
        if (!row) return std::nullopt;
        return IndexPath{*s, *row};
    }
};

void TableView::applyUpdate(const PendingUpdate& update, bool countsFromMoves) {
    auto keepAlive = weak_from_this().lock();
    UpdatePlan plan = planUpdate(update, countsFromMoves);
    carryRows(plan);
    carryFocus(plan);
    std::vector<SectionState> sections = sectionsAfter(plan);
    carrySectionViews(plan);
    installUpdate(plan, std::move(sections));
    reconfigureCells(update.reconfigured);
    refocusDepartedRow(plan);
}

void TableView::checkUpdate(const PendingUpdate& update, int newSections) const {
    const int oldSections = static_cast<int>(sections_.size());
    const int expectedSections = oldSections + static_cast<int>(update.insertedSections.size()) -
                                 static_cast<int>(update.deletedSections.size());
    if (newSections != expectedSections) {
        throw InternalInconsistency("Invalid update: invalid number of sections. The number of sections contained in "
                                    "the table view after the update (" + std::to_string(newSections) +
                                    ") must be equal to the number of sections contained in the table view before "
                                    "the update (" + std::to_string(oldSections) + "), plus or minus the number of "
                                    "sections inserted or deleted.");
    }
    for (int s : update.reloadedSections) {
        if (s < 0 || s >= oldSections) {
            throw InternalInconsistency("Invalid update: attempt to reload section " + std::to_string(s) +
                                        " which does not exist");
        }
    }
    auto requireOld = [&](const IndexPath& ip, const char* what) {
        if (!isValid(ip)) {
            throw InternalInconsistency(std::string("Invalid update: attempt to ") + what + " row " + describe(ip) +
                                        " which does not exist");
        }
    };
    for (const IndexPath& ip : update.deleted) requireOld(ip, "delete");
    for (const IndexPath& ip : update.reloaded) requireOld(ip, "reload");
    for (const auto& [from, to] : update.moved) requireOld(from, "move");
}

TableView::UpdatePlan TableView::planUpdate(const PendingUpdate& update, bool countsFromMoves) {
    TableViewDataSource* source = dataSource.get();
    const int oldSections = static_cast<int>(sections_.size());
    const int newSections = countsFromMoves ? oldSections : (source ? source->numberOfSectionsIn(*this) : 0);
    checkUpdate(update, newSections);

    UpdatePlan plan(update);
    plan.newSections = newSections;
    plan.newSectionOf = newSectionsOf(oldSections, newSections, update.insertedSections, update.deletedSections);
    plan.oldSectionOf.resize(static_cast<std::size_t>(newSections));
    for (int old = 0; old < oldSections; ++old) {
        if (auto s = plan.newSectionOf[static_cast<std::size_t>(old)]) plan.oldSectionOf[static_cast<std::size_t>(*s)] = old;
    }
    // Changes by new section; moves leave their old place and arrive at their new one.
    auto& changes = plan.changes;
    changes.resize(static_cast<std::size_t>(newSections));
    for (const IndexPath& ip : update.deleted) {
        if (auto s = plan.newSectionOf[static_cast<std::size_t>(ip.section)]) changes[static_cast<std::size_t>(*s)].deleted.push_back(ip.row);
    }
    for (const auto& [from, to] : update.moved) {
        if (auto s = plan.newSectionOf[static_cast<std::size_t>(from.section)]) changes[static_cast<std::size_t>(*s)].deleted.push_back(from.row);
        if (to.section >= 0 && to.section < newSections) changes[static_cast<std::size_t>(to.section)].inserted.push_back(to.row);
    }
    for (const IndexPath& ip : update.inserted) {
        if (ip.section >= 0 && ip.section < newSections) changes[static_cast<std::size_t>(ip.section)].inserted.push_back(ip.row);
    }
    for (SectionChanges& c : changes) {
        std::sort(c.deleted.begin(), c.deleted.end());
        std::sort(c.inserted.begin(), c.inserted.end());
    }

    plan.newCounts.resize(static_cast<std::size_t>(newSections));
    for (int s = 0; s < newSections; ++s) {
        const auto old = plan.oldSectionOf[static_cast<std::size_t>(s)];
        const SectionChanges& c = changes[static_cast<std::size_t>(s)];
        if (countsFromMoves) {
            plan.newCounts[static_cast<std::size_t>(s)] = sections_[static_cast<std::size_t>(*old)].rows -
                                                          static_cast<int>(c.deleted.size()) + static_cast<int>(c.inserted.size());
        } else {
            plan.newCounts[static_cast<std::size_t>(s)] = std::max(0, source->numberOfRowsInSection(*this, s));
        }
    }
    checkRowCounts(plan);
    return plan;
}

void TableView::checkRowCounts(const UpdatePlan& plan) const {
    const PendingUpdate& update = plan.update;
    const int newSections = plan.newSections;
    const auto& newCounts = plan.newCounts;
    for (const IndexPath& ip : update.inserted) {
        if (ip.section < 0 || ip.section >= newSections || ip.row < 0 || ip.row >= newCounts[static_cast<std::size_t>(ip.section)]) {
            throw InternalInconsistency("Invalid update: attempt to insert row " + describe(ip) + " beyond the end");
        }
    }
    for (const auto& [from, to] : update.moved) {
        if (to.section < 0 || to.section >= newSections || to.row < 0 || to.row >= newCounts[static_cast<std::size_t>(to.section)]) {
            throw InternalInconsistency("Invalid update: attempt to move row " + describe(from) + " to " + describe(to) +
                                        " beyond the end");
        }
    }
    for (int s = 0; s < newSections; ++s) {
        const auto old = plan.oldSectionOf[static_cast<std::size_t>(s)];
        if (!old || update.reloadedSections.contains(*old)) continue;
        const SectionChanges& c = plan.changes[static_cast<std::size_t>(s)];
        const int before = sections_[static_cast<std::size_t>(*old)].rows;
        const int after = newCounts[static_cast<std::size_t>(s)];
        const int inserted = static_cast<int>(c.inserted.size()), deleted = static_cast<int>(c.deleted.size());
        if (after != before + inserted - deleted) {
            throw InternalInconsistency(
                "Invalid update: invalid number of rows in section " + std::to_string(s) +
                ". The number of rows contained in an existing section after the update (" + std::to_string(after) +
                ") must be equal to the number of rows contained in that section before the update (" +
                std::to_string(before) + "), plus or minus the number of rows inserted or deleted from that section (" +
                std::to_string(inserted) + " inserted, " + std::to_string(deleted) + " deleted).");
        }
    }
}

// Rows keep their keys, cells, selection and the Shift-click anchor where they go.
void TableView::carryRows(UpdatePlan& plan) {
    const PendingUpdate& update = plan.update;
    // A reloaded row is the same row drawn anew: its new cell takes its key; those deleted lose them.
    std::map<IndexPath, std::uint64_t> keys;
    for (const auto& [ip, key] : rowKeys_) {
        if (auto moved = plan.newPositionOf(ip)) keys[*moved] = key;
    }
    rowKeys_ = std::move(keys);
    for (auto& [ip, cell] : cells_) {
        const auto moved = plan.newPositionOf(ip);
        if (moved && !update.reloaded.contains(ip)) {
            plan.kept[*moved] = cell;
            cell->displayedAt_ = moved;
        } else {
            if (moved && cell->rowKey_ && !cell->rowKeyNamed_) rowKeys_[*moved] = *cell->rowKey_;
            plan.leaving.push_back(cell);
        }
    }
    // The anchor of a Shift-click follows its row, and goes with it.
    if (clickAnchor_) clickAnchor_ = plan.newPositionOf(*clickAnchor_);
    for (const IndexPath& ip : selected_) {
        if (update.reloaded.contains(ip)) continue;
        if (auto moved = plan.newPositionOf(ip)) plan.selection.insert(*moved);
    }
}

// A focused row that goes leaves the focus to the row that takes its place (or the one above the end), so the
// keyboard stays in the table: that row is found here, before the old sections go.
void TableView::carryFocus(UpdatePlan& plan) {
    const PendingUpdate& update = plan.update;
    plan.focusedBefore = focused_;
    if (focused_) focused_ = update.reloaded.contains(*focused_) ? std::nullopt : plan.newPositionOf(*focused_);
    if (lastFocused_) lastFocused_ = plan.newPositionOf(*lastFocused_);
    // The row that takes a departed focused row's place: the first one below it that stays.
    const auto& before = plan.focusedBefore;
    if (before && !focused_ && before->section < static_cast<int>(sections_.size())) {
        const int oldRows = sections_[static_cast<std::size_t>(before->section)].rows;
        for (int row = before->row + 1; row < oldRows && !plan.focusSuccessor; ++row) {
            const IndexPath below{before->section, row};
            if (!update.reloaded.contains(below)) plan.focusSuccessor = plan.newPositionOf(below);
        }
    }
}

// The new sections with their counts, keeping the measured heights of the rows that stayed.
std::vector<TableView::SectionState> TableView::sectionsAfter(const UpdatePlan& plan) const {
    std::vector<SectionState> sections(static_cast<std::size_t>(plan.newSections));
    for (int s = 0; s < plan.newSections; ++s) {
        SectionState& section = sections[static_cast<std::size_t>(s)];
        section.rows = plan.newCounts[static_cast<std::size_t>(s)];
        const auto old = plan.oldSectionOf[static_cast<std::size_t>(s)];
        if (!old || plan.update.reloadedSections.contains(*old)) continue;
        for (const auto& [row, delta] : sections_[static_cast<std::size_t>(*old)].heightDeltas) {
            if (auto moved = plan.newPositionOf({*old, row}); moved && moved->section == s) section.heightDeltas[moved->row] = delta;
        }
    }
    return sections;
}

// Section headers and footers follow their sections; those of sections that went or were reloaded leave.
void TableView::carrySectionViews(const UpdatePlan& plan) {
    auto remap = [&](std::map<int, std::shared_ptr<View>>& shown) {
        std::map<int, std::shared_ptr<View>> result;
        for (auto& [old, view] : shown) {
            const auto s = plan.newSectionOf[static_cast<std::size_t>(old)];
            if (s && !plan.update.reloadedSections.contains(old)) result[*s] = view;
            else enqueueSupplementary(view);
        }
        shown = std::move(result);
    };
    remap(headers_);
    remap(footers_);
}

// The table takes the update: cells that left go to the pool, the new sections read their titles, and the
// display follows the new geometry.
void TableView::installUpdate(UpdatePlan& plan, std::vector<SectionState> sections) {
    for (const auto& cell : plan.leaving) {
        if (TableViewDelegate* d = delegate.get(); d && cell->displayedAt_) d->didEndDisplayingCell(*this, *cell, *cell->displayedAt_);
        enqueueForReuse(cell);
    }
    cells_ = std::move(plan.kept);
    selected_ = std::move(plan.selection);
    for (auto& [ip, cell] : cells_) cell->setSelected(selected_.contains(ip), false);
    sections_ = std::move(sections);
    markChanged();
    for (int s = 0; s < plan.newSections; ++s) readSectionTitles(s, sections_[static_cast<std::size_t>(s)]);
    computeGeometry();
    const CGPoint offset = contentOffset(), limit = maximumContentOffset();
    if (offset.y > limit.y) setContentOffset({offset.x, limit.y});
    updateDisplay();
}

// Reconfigured rows are asked again with their own cells.
void TableView::reconfigureCells(const std::set<IndexPath>& rows) {
    TableViewDataSource* source = dataSource.get();
    for (const IndexPath& ip : rows) {
        auto found = cells_.find(ip);
        if (found == cells_.end() || !source) continue;
        reconfiguring_ = std::make_pair(ip, found->second);
        auto cell = source->cellForRowAt(*this, ip);
        reconfiguring_.reset();
        found->second = cell;
    }
}

// The focus of a row that went moves to the row in its place, or leaves an emptied section's table. The row in its
// place takes the focus alone, also where the selection follows the focus: a deleted selected row leaves no row
// selected.
void TableView::refocusDepartedRow(const UpdatePlan& plan) {
    const auto& focusedBefore = plan.focusedBefore;
    if (!focusedBefore || focused_ || focusedBefore->section >= static_cast<int>(sections_.size())) return;
    const int rows = sections_[static_cast<std::size_t>(focusedBefore->section)].rows;
    if (rows == 0) {
        setFocusedTable(nullptr);
        return;
    }
    const IndexPath replacement =
        plan.focusSuccessor ? *plan.focusSuccessor : IndexPath{focusedBefore->section, std::min(focusedBefore->row, rows - 1)};
    focused_ = replacement;
    if (TableViewCell* cell = cellForRowAt(replacement)) cell->updateFocus(true, {});
}

}  // namespace ui
