#pragma once
// Table views and their cells, over the viewport of their scroll view. Only the rows in the viewport and a margin
// of half a viewport above and below have cells (`cellForRowAt` answers null for the others), so reloads,
// batch updates and scrolling cost what the rows on screen cost, not the rows of the data source. Row positions
// come from `rowHeight`, or from the delegate's heights for the rows that have been displayed. A row whose height
// is `automaticDimension` (the table's `rowHeight`, or the delegate's answer) takes its cell's fitting height
// when it is displayed; rows not yet displayed count as `estimatedRowHeight`.
// Cells are reused the toolkit's way: cells leaving the display go back to the reuse pool in row order and come
// out again in that order, with whatever they showed before; a reconfigure hands the row's own cell back.
// Batch updates are checked against the data source's new counts and fail loudly (InternalInconsistency) when
// they do not add up, as the toolkit's do.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/UI/Controls.h"
#include "Platform/UI/DragDrop.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/ViewController.h"

namespace ui {

// What the toolkit raises as an internal inconsistency exception.
class InternalInconsistency : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

enum class TableViewStyle { plain, grouped, insetGrouped };
enum class TableViewCellStyle { standard, value1, value2, subtitle };
enum class TableViewCellAccessoryType { none, disclosureIndicator, detailDisclosureButton, checkmark, detailButton };
enum class TableViewCellSelectionStyle { none, blue, gray, standard };
enum class TableViewCellEditingStyle { none, remove, insert };
enum class TableViewRowAnimation { fade, right, left, top, bottom, none, middle, automatic };
enum class TableViewScrollPosition { none, top, middle, bottom };
enum class TableViewSeparatorStyle { none, singleLine };

// The content of a list cell described as a value (text, secondary text, image and their looks).
struct ListContentConfiguration {
    std::optional<std::string> text;
    std::optional<std::string> secondaryText;
    std::optional<Image> image;
    std::optional<Font> textFont;
    std::optional<Color> textColor;
    std::optional<Color> secondaryTextColor;
    std::optional<Color> imageTintColor;
    static ListContentConfiguration cell() { return {}; }
    static ListContentConfiguration subtitleCell() { return {}; }
    static ListContentConfiguration valueCell() { return {}; }
    static ListContentConfiguration sidebarCell() { return {}; }
    static ListContentConfiguration sidebarHeader() { return {}; }
    friend bool operator==(const ListContentConfiguration&, const ListContentConfiguration&) = default;
};

class TableViewCell : public View {
public:
    TableViewCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "TableViewCell"; }
    void encodeProperties(foundation::Object& properties) const override;
    bool tracksChanges() const override { return true; }
    void collectTexts(std::vector<std::string>& texts) const override;
    // The cell places its editing control, content view, accessory and reorder control side by side, and the
    // cell's own labels and image (or its content configuration's text and image) in the content view; the
    // content view's other subviews follow their constraints.
    void layoutSubviews() override;
    bool laysOutSubviewsItself() const override { return true; }
    // The height the cell's content needs at a width.
    CGFloat fittingHeight(CGFloat width);

    TableViewCellStyle style() const { return style_; }
    const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }
    View& contentView() { return *contentView_; }
    const View& contentView() const { return *contentView_; }
    Label* textLabel() { return textLabel_.get(); }
    // Present for the value1, value2 and subtitle styles only.
    Label* detailTextLabel() { return detailTextLabel_.get(); }
    ImageView* imageView() { return imageView_.get(); }

    Tracked<TableViewCellAccessoryType> accessoryType{this, TableViewCellAccessoryType::none};
    Tracked<TableViewCellAccessoryType> editingAccessoryType{this, TableViewCellAccessoryType::none};
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);
    Tracked<TableViewCellSelectionStyle> selectionStyle{this, TableViewCellSelectionStyle::standard};
    Tracked<std::optional<ListContentConfiguration>> contentConfiguration{this};
    // Its colour is drawn when the view is assigned: assign it again after changing its colour.
    Tracked<std::shared_ptr<View>> selectedBackgroundView{this};
    int indentationLevel = 0;
    EdgeInsets separatorInset;
    bool isSelected() const { return isSelected_; }
    virtual void setSelected(bool selected, bool animated);
    bool isEditing() const { return isEditing_; }
    virtual void setEditing(bool editing, bool animated) {
        (void)animated;
        isEditing_ = editing;
    }
    // Called when the cell goes back to the reuse pool. The app's cells reset nothing here.
    virtual void prepareForReuse() {}

private:
    friend class TableView;
    // Where the parts of the cell go at a width and height, in the cell's coordinates (the content's parts in
    // the content view's); `height` 0 measures: the content's parts are stacked from the top.
    struct Geometry {
        CGRect control, content, accessory, reorder, confirmation;
        CGRect image, text, detail;  // the cell's own image and labels, or its configuration's
        CGFloat contentHeight = 0;   // what the own labels or the configuration need, margins included
    };
    Geometry geometry(CGFloat width, CGFloat height) const;
    Tracked<bool> showsReorderControl_{this, false};
    TableViewCellStyle style_;
    std::optional<std::string> reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_;
    Tracked<bool> isSelected_{this, false};
    Tracked<bool> isEditing_{this, false};
    Tracked<std::optional<IndexPath>> displayedAt_{this};
    // The item the cell shows, as a renderer names it back (see TableView::indexPathForRowKey).
    Tracked<std::optional<std::uint64_t>> rowKey_{this};
    bool rowKeyNamed_ = false;  // by the data source, which finds its item anywhere
    Tracked<std::optional<TableViewCellEditingStyle>> editingControl_{this};
    // The row's delete button, shown by a tap on its delete control until it is tapped or dismissed.
    Tracked<std::optional<std::string>> deleteConfirmation_{this};
    // In a table that selects several rows while editing: the circle that shows whether the row is selected.
    Tracked<bool> showsSelectionControl_{this, false};
};

// The reusable view of a section header or footer.
class TableViewHeaderFooterView : public View {
public:
    explicit TableViewHeaderFooterView(std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "TableViewHeaderFooterView"; }
    void encodeProperties(foundation::Object& properties) const override;
    bool tracksChanges() const override { return true; }
    void collectTexts(std::vector<std::string>& texts) const override;
    const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }
    View& contentView() { return *contentView_; }
    Label* textLabel() { return textLabel_.get(); }
    Tracked<std::optional<ListContentConfiguration>> contentConfiguration{this};
    virtual void prepareForReuse() {}
    // The content view fills the header or footer, its text label inset within it; the content view's other
    // subviews follow their constraints.
    void layoutSubviews() override;
    bool laysOutSubviewsItself() const override { return true; }
    // The height of its content at a width: the title's text, or what the content's constraints need.
    CGFloat fittingHeight(CGFloat width);
    static constexpr EdgeInsets titleInsets{6, 16, 6, 16};

private:
    friend class TableView;
    std::optional<std::string> reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
};

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsIn(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAt(TableView&, const IndexPath&) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(TableView&, int) { return std::nullopt; }
    virtual bool canEditRowAt(TableView&, const IndexPath&) { return true; }
    virtual bool canMoveRowAt(TableView&, const IndexPath&) { return false; }
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
    virtual void moveRowAt(TableView&, const IndexPath&, const IndexPath&) {}
    // A key naming the item a row shows, the same wherever the item moves (below 2^53, so that a page's script
    // reads it exactly), and where the item of a key is now. A data source that names none leaves it to the
    // table, which follows rows through the updates it is told of.
    virtual std::optional<std::uint64_t> itemKeyForRowAt(TableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<IndexPath> indexPathForItemKey(TableView&, std::uint64_t) { return std::nullopt; }
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual bool shouldHighlightRowAt(TableView&, const IndexPath&) { return true; }
    virtual std::optional<IndexPath> willSelectRowAt(TableView&, const IndexPath& indexPath) { return indexPath; }
    virtual void didSelectRowAt(TableView&, const IndexPath&) {}
    virtual std::optional<IndexPath> willDeselectRowAt(TableView&, const IndexPath& indexPath) { return indexPath; }
    virtual void didDeselectRowAt(TableView&, const IndexPath&) {}
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
    virtual void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath&) {}
    virtual std::optional<CGFloat> heightForRowAt(TableView&, const IndexPath&) { return std::nullopt; }
    // Section headers and footers: a view (dequeued from the table) or none; heights override the table's.
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int) { return nullptr; }
    virtual std::optional<CGFloat> heightForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<CGFloat> heightForFooterInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<SwipeActionsConfiguration> leadingSwipeActionsConfigurationForRowAt(TableView&, const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(TableView&, const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<ContextMenuConfiguration> contextMenuConfigurationForRowAt(TableView&, const IndexPath&,
                                                                                     CGPoint) {
        return std::nullopt;
    }
    virtual TableViewCellEditingStyle editingStyleForRowAt(TableView&, const IndexPath&) {
        return TableViewCellEditingStyle::remove;
    }
    virtual void accessoryButtonTappedForRowWith(TableView&, const IndexPath&) {}
    virtual std::optional<std::string> titleForDeleteConfirmationButtonForRowAt(TableView&, const IndexPath&) {
        return std::nullopt;
    }
    // Where a row being moved would land; the proposal by default.
    virtual IndexPath targetIndexPathForMoveFromRowAt(TableView&, const IndexPath&, const IndexPath& proposed) {
        return proposed;
    }
    virtual bool shouldBeginMultipleSelectionInteractionAt(TableView&, const IndexPath&) { return false; }
    virtual void didBeginMultipleSelectionInteractionAt(TableView&, const IndexPath&) {}
    virtual void didEndMultipleSelectionInteraction(TableView&) {}
    virtual bool canFocusRowAt(TableView&, const IndexPath&) { return true; }
    virtual void didUpdateFocus(TableView&, const FocusUpdateContext&) {}
    virtual std::optional<IndexPath> indexPathForPreferredFocusedView(TableView&) { return std::nullopt; }
};

// Drags of rows: the delegate names the items of the row under the touch; none refuses the drag.
class TableViewDragDelegate {
public:
    virtual ~TableViewDragDelegate() = default;
    virtual std::vector<DragItem> itemsForBeginningDragSession(TableView&, const DragSession&, const IndexPath&) = 0;
};

// Drops onto a table: the delegate proposes an operation for a destination row (none: past the rows) and
// performs the drop it accepted.
class TableViewDropDelegate {
public:
    virtual ~TableViewDropDelegate() = default;
    virtual bool canHandleDrop(TableView&, const std::vector<DragItem>&) { return true; }
    virtual DropProposal dropSessionDidUpdate(TableView&, const std::vector<DragItem>&,
                                              std::optional<IndexPath> destination) = 0;
    virtual void performDrop(TableView&, const std::vector<DragItem>&, std::optional<IndexPath> destination,
                             const DropProposal& proposal) = 0;
};

// Any drop target outside tables (a test's, or a view's own).
class DropTarget {
public:
    virtual ~DropTarget() = default;
    virtual bool canHandleDrop(const std::vector<std::uint8_t>& payload) = 0;
    virtual void performDrop(const std::vector<std::uint8_t>& payload) = 0;
};

class TableView : public ScrollView {
public:
    static constexpr CGFloat automaticDimension = -1;

    explicit TableView(TableViewStyle style = TableViewStyle::plain);
    std::string kind() const override { return "TableView"; }
    void encodeProperties(foundation::Object& properties) const override;
    // What it draws of its own marks it; what it reads from its delegates (whether rows swipe) and its focus
    // entry are encoded again on every frame that marks anything.
    bool tracksChanges() const override { return true; }
    void layoutSubviews() override;
    bool laysOutSubviewsItself() const override { return true; }
    CGSize contentSize() const override;
    // Rows, headers and footers span the width the table is drawn at (a renderer's, else the frame's).
    CGFloat rowWidth() const {
        auto rendered = renderedSize();
        return rendered && rendered->width > 0 ? rendered->width : frame.size.width;
    }
    CGRect backgroundFrame() const;
    // Rows of inset grouped tables keep a margin at each side; their cells are that much narrower.
    CGFloat rowInset() const { return style == TableViewStyle::insetGrouped && rowWidth() > 80 ? 20 : 0; }
    CGFloat cellWidth() const { return std::max<CGFloat>(0, rowWidth() - 2 * rowInset()); }

    const TableViewStyle style;
    WeakDelegate<TableViewDataSource> dataSource;
    WeakDelegate<TableViewDelegate> delegate;
    WeakDelegate<TableViewDragDelegate> dragDelegate;
    WeakDelegate<TableViewDropDelegate> dropDelegate;
    Tracked<bool> dragInteractionEnabled{this, false};
    // Rows size themselves by default (their cells' content), as the toolkit's tables do.
    Tracked<CGFloat> rowHeight{this, automaticDimension};
    CGFloat estimatedRowHeight = 44;
    // Automatic: a section's title takes the height of its text, wrapped at the table's width; header views
    // their content's fitting height.
    CGFloat sectionHeaderHeight = automaticDimension;
    CGFloat sectionFooterHeight = automaticDimension;
    CGFloat sectionHeaderTopPadding = 0;
    TableViewSeparatorStyle separatorStyle = TableViewSeparatorStyle::singleLine;
    EdgeInsets separatorInset;
    bool allowsSelection = true;
    Tracked<bool> allowsMultipleSelection{this, false};
    bool allowsSelectionDuringEditing = false;
    bool allowsMultipleSelectionDuringEditing = false;
    bool cellLayoutMarginsFollowReadableWidth = false;
    Tracked<bool> allowsFocus{this, false};
    bool selectionFollowsFocus = false;
    bool remembersLastFocusedIndexPath = false;
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    // Above the first section and below the last, as tall as their frames.
    std::shared_ptr<View> tableHeaderView;
    std::shared_ptr<View> tableFooterView;

    // Registration and reuse
    template <class Cell>
    void registerClass(const std::string& identifier) {
        factories_[identifier] = [](const std::string& id) {
            return std::make_shared<Cell>(TableViewCellStyle::standard, id);
        };
    }
    // Throws InternalInconsistency for an identifier nobody registered.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
    template <class Cell>
    std::shared_ptr<Cell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath) {
        auto cell = std::dynamic_pointer_cast<Cell>(dequeueReusableCell(identifier, indexPath));
        if (!cell) throw InternalInconsistency("cell registered under " + identifier + " has another class");
        return cell;
    }
    template <class HeaderFooter>
    void registerHeaderFooterClass(const std::string& identifier) {
        headerFactories_[identifier] = [](const std::string& id) { return std::make_shared<HeaderFooter>(id); };
    }
    // None for an identifier nobody registered, as the toolkit answers.
    std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterView(const std::string& identifier);
    template <class HeaderFooter>
    std::shared_ptr<HeaderFooter> dequeueReusableHeaderFooterView(const std::string& identifier) {
        return std::dynamic_pointer_cast<HeaderFooter>(dequeueReusableHeaderFooterView(identifier));
    }

    // Data
    void reloadData();
    int numberOfSections();
    int numberOfRowsInSection(int section);
    // The cell of a row near the viewport; none for rows far from it.
    TableViewCell* cellForRowAt(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    // What a renderer acts on: the row a cell showed when it was drawn (its `rowKey`, "item" in its
    // properties), found where it is now, or none once it is gone; a row kept as it moves through updates,
    // not the row that took its place.
    std::optional<IndexPath> indexPathForRowKey(std::uint64_t key);
    // A row found so may lie beyond the rows displayed by now: it gets a cell until the next layout, so that
    // the person's action reaches it. False for a row that does not exist.
    bool displayRowForUserAction(const IndexPath& indexPath);
    // The rows whose rectangles meet the viewport, and their cells.
    std::vector<TableViewCell*> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::optional<IndexPath> indexPathForRowAt(CGPoint point);
    // Every row that has a cell: the visible ones and the margin.
    std::vector<IndexPath> indexPathsForDisplayedRows();
    std::optional<std::string> headerTitle(int section);
    std::optional<std::string> footerTitle(int section);
    // The header or footer view shown for a section; none when the section is far from the viewport.
    View* headerView(int section);
    View* footerView(int section);

    // Geometry, in content coordinates.
    CGRect rectForRow(const IndexPath& indexPath);
    CGRect rectForSection(int section);
    CGRect rectForHeaderInSection(int section);
    CGRect rectForFooterInSection(int section);

    // Updates. Outside performBatchUpdates each call is its own batch.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    void insertRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void deleteRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void reloadRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void reconfigureRows(const std::vector<IndexPath>& indexPaths);
    void moveRow(const IndexPath& from, const IndexPath& to);
    void insertSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void scrollToRow(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);
    std::optional<IndexPath> lastScrolledRow() const { return lastScrolledRow_; }

    // Selection (no delegate calls: those are for the user's taps)
    void selectRow(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position);
    void deselectRow(const IndexPath& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    bool isEditing() const { return isEditing_; }
    // Entering or leaving editing clears the selection.
    void setEditing(bool editing, bool animated);

    // Focus: the focused row and its cell; `selectionFollowsFocus` selects what gains focus.
    std::optional<IndexPath> focusedIndexPath() const { return focused_; }

    // What a user does (on rows that have cells: a user reaches the others by scrolling first)
    // A tap on a row: selects (or, where several rows may be selected, toggles) it with the delegate's
    // will/did calls; returns whether the selection changed. Tap recognizers of the views above may take it.
    bool userTapRow(const IndexPath& indexPath);
    // A click on a row with a pointer: alone it selects the row by itself (in editing mode it toggles, as a
    // tap does); with the command key it adds the row to the selection or takes it out, with shift it selects
    // every row from the last one clicked (the clicked row last), both only where several rows may be selected.
    // Where the table takes several only in editing mode, a click with either key begins the multiple selection
    // there. In a table that takes the focus the click moves it to the row.
    enum class ClickModifier { none, toggle, extend };
    bool userClickRow(const IndexPath& indexPath, ClickModifier modifier = ClickModifier::none);
    // A tap on the table's background, outside its rows: editing in it ends.
    void userTapBackground();
    std::optional<SwipeActionsConfiguration> userSwipeRow(const IndexPath& indexPath, bool leading);
    // Swipes the row and taps the action with that title; returns what the action's completion reported.
    std::optional<bool> userPerformSwipeAction(const IndexPath& indexPath, bool leading, const std::string& title);
    // Swipes the row all the way: the first action runs when the configuration performs it on a full swipe.
    std::optional<bool> userFullSwipeRow(const IndexPath& indexPath, bool leading);
    // A long press on a row: the menu of its context-menu configuration, none without one.
    std::shared_ptr<Menu> userOpenContextMenu(const IndexPath& indexPath);
    // The insert or delete control of a row in editing mode. Insert: the data source commits the row's editing
    // style. Delete: the row shows its delete button (titled by the delegate, "Delete" by default), which
    // `userTapDeleteConfirmation` taps; tapping the control again, another row or the table hides it. False
    // when the row shows no control.
    bool userTapEditingControl(const IndexPath& indexPath);
    // The delete button a row shows: the data source commits the delete. False when the row shows none.
    bool userTapDeleteConfirmation(const IndexPath& indexPath);
    // The row whose delete button shows, if any.
    std::optional<IndexPath> deleteConfirmationRow() const;
    // The detail button of a row's accessory.
    bool userTapAccessoryButton(const IndexPath& indexPath);
    // Reorders a row in editing mode, also into another section; the delegate may retarget the move. The data
    // source moves its record; the cells move without being asked again.
    bool userMoveRow(const IndexPath& from, const IndexPath& to);
    // The two-finger pan over rows: when the delegate lets it begin, the table enters editing and every row
    // from `from` through `through` is selected as by taps. Returns whether the interaction began.
    bool userMultipleSelectionPan(const IndexPath& from, const IndexPath& through);
    // Moves the focus to a row; `userMoveFocus` moves it by rows (the arrow keys, see Window::pressKey), or
    // into the table: to the delegate's preferred row, the remembered one, or the first.
    bool userFocusRow(const IndexPath& indexPath);
    bool userMoveFocus(int rows);
    // The keys that move the focus: by a row, by the rows that fit the viewport, to the first or the last row.
    // Without a focused row each enters the table as `userMoveFocus` does.
    enum class FocusMove { previous, next, pageUp, pageDown, first, last };
    bool userMoveFocus(FocusMove move);
    // The focus leaves the table (for another view of the window); the row is remembered.
    void userLeaveFocus();
    // Where the focus enters the table: the focused row, else the remembered one (when the table remembers it),
    // else the first selected row, else the first row; none without rows.
    std::optional<IndexPath> focusEntry() const;
    // The table whose row has the focus; none when no row has it.
    static TableView* focusedTable();
    // A drag from a row, touched at `location` (table coordinates; by default the row's middle): the items the
    // drag delegate gives, none when there is no delegate or it refuses.
    std::vector<DragItem> userBeginDrag(const IndexPath& indexPath, std::optional<CGPoint> location = std::nullopt);
    // Drags a row onto a drop target outside tables; returns whether the target took it.
    bool userDragRow(const IndexPath& indexPath, DropTarget& target);
    // Drops items on the table at a row (none: below the rows): the drop delegate's proposal, and the drop when
    // it accepts.
    DropProposal userDragOver(const std::vector<DragItem>& items, std::optional<IndexPath> destination);
    bool userDrop(const std::vector<DragItem>& items, std::optional<IndexPath> destination);

    // The texts of every row of a section, each as the texts its cell shows in order. Rows without a cell are
    // asked of the data source and their cells go back to the pool, as a test fixture needs.
    std::vector<std::vector<std::string>> rowTexts(int section = 0);

protected:
    ScrollViewDelegate* scrollViewDelegate() const override { return delegate.get(); }
    void contentOffsetDidChange() override;

private:
    struct SectionState {
        int rows = 0;
        // Heights that differ from the base row height, by row, for rows the delegate or their cells measured.
        std::map<int, CGFloat> heightDeltas;
        std::optional<std::string> headerTitle, footerTitle;
        CGFloat headerHeight = 0, footerHeight = 0;
        // Heights that follow the titles' texts at the table's width.
        bool headerFromTitle = false, footerFromTitle = false;
        CGFloat measuredAt = -1;
        CGFloat top = 0;      // where the section starts
        CGFloat rowsTop = 0;  // where its first row starts
        CGFloat bottom = 0;   // where it ends
    };
    struct PendingUpdate {
        std::set<IndexPath> inserted, deleted, reloaded, reconfigured;
        std::vector<std::pair<IndexPath, IndexPath>> moved;
        std::set<int> insertedSections, deletedSections, reloadedSections;
    };
    class RowMap;

    void reloadDataIfNeeded();
    void applyUpdate(const PendingUpdate& update, bool countsFromMoves = false);
    // The steps of a batch update, in the order they run.
    struct UpdatePlan;
    UpdatePlan planUpdate(const PendingUpdate& update, bool countsFromMoves);
    void checkUpdate(const PendingUpdate& update, int newSections) const;
    void checkRowCounts(const UpdatePlan& plan) const;
    void carryRows(UpdatePlan& plan);
    void carryFocus(UpdatePlan& plan);
    std::vector<SectionState> sectionsAfter(const UpdatePlan& plan) const;
    void carrySectionViews(const UpdatePlan& plan);
    void installUpdate(UpdatePlan& plan, std::vector<SectionState> sections);
    void reconfigureCells(const std::set<IndexPath>& rows);
    void refocusDepartedRow(const UpdatePlan& plan);
    void enqueueForReuse(const std::shared_ptr<TableViewCell>& cell);
    void enqueueSupplementary(const std::shared_ptr<View>& view);
    std::shared_ptr<TableViewCell> requestCell(const IndexPath& indexPath);
    void readSections();
    void readSectionTitles(int s, SectionState& section);
    void computeGeometry();
    CGFloat headerHeightFor(int section, const std::optional<std::string>& title);
    CGFloat footerHeightFor(int section, const std::optional<std::string>& title);
    CGFloat rowOffset(const SectionState& section, int row) const;
    int rowAtOffset(const SectionState& section, CGFloat offset) const;
    CGFloat rowHeightOf(const SectionState& section, int row) const;
    bool measureRow(const IndexPath& indexPath);
    void remeasureIfWidthChanged();
    CGFloat measuredWidth_ = -1;
    // rowHeight, or the estimate when rows size themselves.
    CGFloat baseRowHeight() const;
    void updateDisplay();
    void displaySupplementaryViews(CGFloat top, CGFloat bottom);
    void arrangeSubviews();
    bool isDisplayed(const IndexPath& indexPath) const { return cells_.contains(indexPath); }
    bool selectAsTap(const IndexPath& indexPath);
    // Hides a row's delete button; returns whether one showed.
    bool hideDeleteConfirmation();
    std::optional<IndexPath> clickAnchor_;
    void moveFocus(std::optional<IndexPath> next);
    // The row whose cell stays displayed for the focus, in view or not: the focused row, else the last one.
    std::optional<IndexPath> focusKeptRow() const;
    bool isValid(const IndexPath& indexPath) const;
    void setFocusedTable(TableView* table);
    // Cells made to measure automatic rows, used when those rows are displayed.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> measured_;

    std::map<std::string, std::function<std::shared_ptr<TableViewCell>(const std::string&)>> factories_;
    std::map<std::string, std::function<std::shared_ptr<TableViewHeaderFooterView>(const std::string&)>> headerFactories_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewHeaderFooterView>>> headerPool_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> cells_;
    std::map<int, std::shared_ptr<View>> headers_, footers_;
    std::vector<SectionState> sections_;
    CGFloat contentHeight_ = 0;
    std::set<IndexPath> selected_;
    Tracked<std::optional<IndexPath>> focused_{this};
    std::optional<IndexPath> lastFocused_;
    std::optional<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> reconfiguring_;
    std::optional<PendingUpdate> batch_;
    std::shared_ptr<View> backgroundView_;
    std::optional<IndexPath> lastScrolledRow_;
    // Row keys the table hands out where the data source names no items, and those of such rows without a
    // cell: rows displayed before (following them through updates, up to a thousand nearest the display) and
    // reloaded rows, until the display gives them cells again.
    std::uint64_t nextRowKey_ = 0;
    std::map<IndexPath, std::uint64_t> rowKeys_;
    void keepRowKey(const TableViewCell& cell);
    // The item of a displayed row the data source names, and those of the Shift-click anchor and the focus.
    std::optional<std::uint64_t> namedItemAt(const IndexPath& indexPath) const;
    void setClickAnchor(const IndexPath& indexPath);
    std::optional<std::uint64_t> clickAnchorItem_, focusedItem_;
    bool hasLoaded_ = false;
    Tracked<bool> isEditing_{this, false};
    bool isUpdatingDisplay_ = false;
};

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit TableViewController(TableViewStyle style = TableViewStyle::plain) : style_(style) {}
    std::string kind() const override { return "TableViewController"; }
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void setEditing(bool editing, bool animated) override;

    TableView& tableView();
    bool clearsSelectionOnViewWillAppear = true;

    int numberOfRowsInSection(TableView&, int) override { return 0; }
    std::shared_ptr<TableViewCell> cellForRowAt(TableView&, const IndexPath&) override;

private:
    TableViewStyle style_;
};

// Joins a row's texts for compact assertions: "GET | /index.html | 200".
std::string joinTexts(const std::vector<std::string>& texts, const std::string& separator = " | ");

}  // namespace ui
