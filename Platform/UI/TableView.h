#pragma once
// Table views and their cells. Every row of every section is displayed (there is no scrolling viewport), so the
// data source is asked for each row's cell on every reload. Cells are reused the toolkit's way: on a reload the
// displayed cells go back to the reuse pool first and the data source dequeues them again, with whatever they
// showed before; a reconfigure hands the data source the row's own cell back.
// Batch updates are checked against the data source's new counts and fail loudly (InternalInconsistency) when
// they do not add up, as the toolkit's do.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/UI/Controls.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/ViewController.h"

namespace ui {

struct IndexPath {
    int section = 0;
    int row = 0;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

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
};

class TableViewCell : public View {
public:
    TableViewCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "TableViewCell"; }
    void encodeProperties(foundation::Object& properties) const override;
    void collectTexts(std::vector<std::string>& texts) const override;
    void layoutSubviews() override;

    TableViewCellStyle style() const { return style_; }
    const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }
    View& contentView() { return *contentView_; }
    const View& contentView() const { return *contentView_; }
    Label* textLabel() { return textLabel_.get(); }
    // Present for the value1, value2 and subtitle styles only.
    Label* detailTextLabel() { return detailTextLabel_.get(); }
    ImageView* imageView() { return imageView_.get(); }

    TableViewCellAccessoryType accessoryType = TableViewCellAccessoryType::none;
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);
    TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::standard;
    std::optional<ListContentConfiguration> contentConfiguration;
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
    TableViewCellStyle style_;
    std::optional<std::string> reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_;
    bool isSelected_ = false;
    bool isEditing_ = false;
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
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual bool shouldHighlightRowAt(TableView&, const IndexPath&) { return true; }
    virtual std::optional<IndexPath> willSelectRowAt(TableView&, const IndexPath& indexPath) { return indexPath; }
    virtual void didSelectRowAt(TableView&, const IndexPath&) {}
    virtual std::optional<IndexPath> willDeselectRowAt(TableView&, const IndexPath& indexPath) { return indexPath; }
    virtual void didDeselectRowAt(TableView&, const IndexPath&) {}
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
    virtual std::optional<CGFloat> heightForRowAt(TableView&, const IndexPath&) { return std::nullopt; }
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
    virtual bool shouldBeginMultipleSelectionInteractionAt(TableView&, const IndexPath&) { return false; }
    virtual void didBeginMultipleSelectionInteractionAt(TableView&, const IndexPath&) {}
};

// Drag and drop of rows within the app: the drag delegate names the payload of a row, a drop target takes it.
class TableViewDragDelegate {
public:
    virtual ~TableViewDragDelegate() = default;
    // The payload of the dragged row (e.g. an identifier's bytes); none refuses the drag.
    virtual std::optional<std::vector<std::uint8_t>> itemsForBeginningDragAt(TableView&, const IndexPath&) = 0;
};

class DropTarget {
public:
    virtual ~DropTarget() = default;
    virtual bool canHandleDrop(const std::vector<std::uint8_t>& payload) = 0;
    virtual void performDrop(const std::vector<std::uint8_t>& payload) = 0;
};

class TableView : public ScrollView {
public:
    explicit TableView(TableViewStyle style = TableViewStyle::plain);
    std::string kind() const override { return "TableView"; }
    void encodeProperties(foundation::Object& properties) const override;
    void layoutSubviews() override;

    const TableViewStyle style;
    WeakDelegate<TableViewDataSource> dataSource;
    WeakDelegate<TableViewDelegate> delegate;
    WeakDelegate<TableViewDragDelegate> dragDelegate;
    bool dragInteractionEnabled = false;
    CGFloat rowHeight = 44;
    CGFloat estimatedRowHeight = 44;
    TableViewSeparatorStyle separatorStyle = TableViewSeparatorStyle::singleLine;
    EdgeInsets separatorInset;
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    bool allowsSelectionDuringEditing = false;
    bool allowsMultipleSelectionDuringEditing = false;
    bool cellLayoutMarginsFollowReadableWidth = false;
    bool selectionFollowsFocus = false;
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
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

    // Data
    void reloadData();
    int numberOfSections();
    int numberOfRowsInSection(int section);
    TableViewCell* cellForRowAt(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    std::vector<TableViewCell*> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::optional<std::string> headerTitle(int section);
    std::optional<std::string> footerTitle(int section);

    // Updates. Outside performBatchUpdates each call is its own batch.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    void insertRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void deleteRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void reloadRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void reconfigureRows(const std::vector<IndexPath>& indexPaths);
    void insertSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::vector<int>& sections, TableViewRowAnimation animation);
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

    // What a user does
    // A tap on a row: selects (or, where several rows may be selected, toggles) it with the delegate's
    // will/did calls; returns whether the selection changed.
    bool userTapRow(const IndexPath& indexPath);
    std::optional<SwipeActionsConfiguration> userSwipeRow(const IndexPath& indexPath, bool leading);
    // Swipes the row and taps the action with that title; returns what the action's completion reported.
    std::optional<bool> userPerformSwipeAction(const IndexPath& indexPath, bool leading, const std::string& title);
    // A long press on a row: the menu of its context-menu configuration, none without one.
    std::shared_ptr<Menu> userOpenContextMenu(const IndexPath& indexPath);
    // Reorders a row in editing mode: the data source moves its record; the cells move without being asked again.
    bool userMoveRow(const IndexPath& from, const IndexPath& to);
    // Drags a row onto a drop target; returns whether the target took it.
    bool userDragRow(const IndexPath& indexPath, DropTarget& target);

    // The texts of every row of a section, each as the texts its cell shows in order.
    std::vector<std::vector<std::string>> rowTexts(int section = 0);

private:
    struct PendingUpdate {
        std::set<IndexPath> inserted, deleted, reloaded, reconfigured;
        std::set<int> insertedSections, deletedSections;
    };
    void reloadDataIfNeeded();
    void applyUpdate(const PendingUpdate& update);
    void enqueueForReuse(const std::shared_ptr<TableViewCell>& cell);
    std::shared_ptr<TableViewCell> requestCell(const IndexPath& indexPath);
    void displayCells();
    void readSectionTitles();

    std::map<std::string, std::function<std::shared_ptr<TableViewCell>(const std::string&)>> factories_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> cells_;
    std::vector<int> rowCounts_;
    std::vector<std::optional<std::string>> headerTitles_, footerTitles_;
    std::set<IndexPath> selected_;
    std::optional<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> reconfiguring_;
    std::optional<PendingUpdate> batch_;
    std::shared_ptr<View> backgroundView_;
    std::optional<IndexPath> lastScrolledRow_;
    bool hasLoaded_ = false;
    bool isEditing_ = false;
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
