#pragma once
// The list of a project's request editors, sorted by name or by date. From it the user creates editors (for a
// target typed into the target editor, or from a URL on the pasteboard), renames and deletes them, changes the
// order, opens the settings, closes the document and opens an editor in the request editor. Every change is
// written into the document's project and marked as unsaved; only the order lives in the settings.
//
// Rows are editors, known by their id: every change, here or in a request editor this list opened, goes to the
// project's first editor with that id and is dropped when there is none.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Capture/Document.h"
#include "App/Capture/TunnelManager.h"
#include "App/Editor/EditorController.h"
#include "Platform/UI/TableView.h"

namespace tarn {

class EditorsController : public ui::TableViewController {
public:
    EditorsController(std::shared_ptr<Document> document, std::shared_ptr<TunnelManager> tunnelManager,
                      CookieJarActor cookieJar, Settings& settings = Settings::shared());
    ~EditorsController() override;
    std::string kind() const override { return "EditorsController"; }

    Settings& settings;
    const std::shared_ptr<Document> document;
    const std::shared_ptr<TunnelManager> tunnelManager;
    const CookieJarActor cookieJar;
    std::vector<Editor> sortedEditors;
    Editor::Sorting sorting;
    // The project's editors changed.
    std::function<void()> updating;
    // The user asked to close the document.
    std::function<void()> closing;
    const std::string editorCell = "editor";

    void viewDidLoad() override;

    // For the document's owner: after it changed the project's editors itself; after it added one.
    void reloadEditors();
    void openLatestEditor();
    void scrollToTop();

    void updateTitleView();
    void updateBackground();
    void setSorting(Editor::Sorting::Key key);
    void createEditor(const HTTP::Target& target, Editor::Message message);
    void addEditor();
    void pasteFromURL();
    void renameEditor(std::int64_t id);
    void renameEditor(std::int64_t id, const std::string& title);
    void deleteEditor(std::int64_t id);
    void confirmDeleteAll();
    void deleteAllEditors();
    void updateEditor(const Editor& editor);
    void openEditor(const Editor& editor);
    void showSettings();

    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(sortedEditors.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<ui::SwipeActionsConfiguration> leadingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                          const ui::IndexPath&) override;
    std::optional<ui::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                           const ui::IndexPath&) override;
    std::optional<ui::ContextMenuConfiguration> contextMenuConfigurationForRowAt(ui::TableView&, const ui::IndexPath&,
                                                                                 ui::CGPoint) override;

private:
    // The project's editors; none while the document holds no project.
    std::vector<Editor>* editors();
    Editor* editor(std::int64_t id);
    std::optional<int> row(std::int64_t id) const;
    void resort();
    void markChanged();
    // One action on the row's editor, performed on a full swipe.
    std::optional<ui::SwipeActionsConfiguration> swipeAction(const ui::IndexPath& indexPath, ui::ContextualActionStyle style,
                                                             const std::string& title, const std::string& image,
                                                             ui::Color color, void (EditorsController::*operation)(std::int64_t));
};

}  // namespace tarn
