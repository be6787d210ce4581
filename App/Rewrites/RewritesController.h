#pragma once
// The list of match-and-replace rules, in their order of matching: add, rename, duplicate, delete, reorder and
// switch rules, choose whether the rules of the settings or of the open project apply, and open a rule in the
// rule editor. The only screen that writes a rule store: every change is written at once and announced, so
// the tunnel manager sends the new rules to a running proxy.
//
// Rows are resolved by the rule's identity in the list, never by a position that may have moved since a
// prompt, menu or editor was opened.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Capture/Document.h"
#include "App/Capture/RewriteList.h"
#include "App/Rules/Settings.h"
#include "Platform/UI/TableView.h"

namespace tarn {

class RewritesController : public ui::TableViewController,
                           public ui::TableViewDragDelegate,
                           public ui::TableViewDropDelegate {
public:
    using Identity = RewriteList::Identity;

    explicit RewritesController(std::shared_ptr<Document> document, Settings& settings = Settings::shared());
    ~RewritesController() override;
    std::string kind() const override { return "RewritesController"; }

    Settings& settings;
    const std::shared_ptr<Document> document;
    // The working copy of the active store; empty until the view has loaded.
    RewriteList rewrites;
    const std::string defaultCell = "default";
    const std::string subtitleCell = "subtitle";

    void viewDidLoad() override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;

    // The operations; each writes the store and posts its notifications.
    void addRewrite(std::string title);
    void renameRewrite(Identity identity);
    void setRewriteTitle(std::string title, Identity identity);
    void duplicateRewrite(Identity identity);
    void deleteRewrite(Identity identity);
    void confirmDeleteAll();
    void deleteAllRewrites();
    void moveRewrite(std::size_t from, std::size_t to);
    // Pushes the rule editor for the rule at that row; it writes back to the same rule wherever it then is.
    void editRewrite(std::size_t index);
    // What the rule editor's `updating` runs: nothing when the rule is no longer in the list.
    void replaceRewrite(const Rewrite& rewrite, Identity identity);
    void saveRewrites();
    std::shared_ptr<ui::Menu> contextMenu(Identity identity);

    // "<title> copy", else "<title> copy 2", "<title> copy 3", ...: the first that no rule of the list has.
    static std::string duplicateTitle(const std::string& title, const std::vector<Rewrite>& rules);

    // Table
    int numberOfSectionsIn(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int section) override;
    bool canMoveRowAt(ui::TableView&, const ui::IndexPath& indexPath) override { return indexPath.section == 1; }
    void moveRowAt(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<ui::SwipeActionsConfiguration> leadingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                          const ui::IndexPath&) override;
    std::optional<ui::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                           const ui::IndexPath&) override;
    std::optional<ui::ContextMenuConfiguration> contextMenuConfigurationForRowAt(ui::TableView&, const ui::IndexPath&,
                                                                                 ui::CGPoint) override;
    void accessoryButtonTappedForRowWith(ui::TableView&, const ui::IndexPath&) override;
    // A rule row drags its rule's identity, for this process only; drops reorder the rules.
    std::vector<ui::DragItem> itemsForBeginningDragSession(ui::TableView&, const ui::DragSession&, const ui::IndexPath&) override;
    ui::DropProposal dropSessionDidUpdate(ui::TableView&, const std::vector<ui::DragItem>&,
                                          std::optional<ui::IndexPath> destination) override;
    void performDrop(ui::TableView&, const std::vector<ui::DragItem>& items, std::optional<ui::IndexPath> destination,
                     const ui::DropProposal& proposal) override;

private:
    void reloadFromStore();
    void updateBackgroundView();
    void post(std::initializer_list<std::string_view> names) const;
    std::optional<Identity> identityAt(const ui::IndexPath& indexPath) const;
};

}  // namespace tarn
