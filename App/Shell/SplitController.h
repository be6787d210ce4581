#pragma once
// The root screen of one open project document and the owner of its capture (DocumentCapture: the tunnel
// manager and reader, the stores, the cookie jar). Two columns in regular width: the sidebar (tools and the
// project's request editors, with the editors menu) and the screen the sidebar selects; in compact width the
// tab bar instead. It refreshes the history list of the current width after each captured batch, creates,
// renames, sorts and deletes the project's editors, and closes the document.
//
// Main thread only. Callbacks it hands out hold it weakly; the capture outlives nothing it does not own.

#include <memory>
#include <optional>

#include "App/Capture/DocumentCapture.h"
#include "App/Editor/EditorController.h"
#include "App/History/HistoryStackController.h"
#include "App/Shell/Sidebar.h"
#include "App/Shell/TabBarController.h"
#include "App/Sockets/SocketsStackController.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/Containers.h"

namespace tarn {

class SplitController : public ui::SplitViewController {
public:
    // Opens the capture of the document with the settings and the shared "data" directory.
    // `prepared`: the history's store built ahead for the document's project (DocumentCapture::prepareHistory).
    explicit SplitController(std::shared_ptr<Document> document, Settings& settings = Settings::shared(),
                             std::shared_ptr<DocumentCapture::PreparedHistory> prepared = nullptr);
    // Over a capture made for it.
    explicit SplitController(std::shared_ptr<DocumentCapture> capture);
    ~SplitController() override;
    std::string kind() const override { return "SplitController"; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    Settings& settings;
    const std::shared_ptr<DocumentCapture> capture;
    const std::shared_ptr<Document>& document() const { return capture->document(); }
    const std::shared_ptr<TunnelManager>& tunnelManager() const { return capture->tunnelManager(); }

    const std::shared_ptr<Sidebar> sidebar;
    const std::shared_ptr<TabBarController> tabBar;
    const std::shared_ptr<HistoryStackController> historyController;
    const std::shared_ptr<SocketsStackController> socketsController;
    // The secondary column: each sidebar selection replaces its stack by one screen.
    const std::shared_ptr<ui::NavigationController> secondaryController;

    // Shows the screen of a sidebar row: the history for none, a header or History, the WebSocket history for
    // Sockets, an editor's screen for its row; nothing for other tools or an editor that is gone.
    void show(const std::optional<Sidebar::Item>& item);

    // The editors: menu and sidebar rows, sorting, creation, editing, renaming and deletion.
    void updateEditorsMenu();
    void sortEditorsByName();
    void sortEditorsByDate();
    void newEditorFromTarget();
    void newEditorFromClipboard();
    void editRequest(const Entry& entry);
    void editEntry(const foundation::UUID& uuid);
    void addEditor(std::optional<HTTP::Target> target, Editor::Message message);
    void updateEditor(const Editor& editor);
    void renameEditor(const Sidebar::Item& item);
    void deleteEditor(const Sidebar::Item& item);
    void confirmDeleteAllEditors();
    void deleteAllEditors();
    // The sidebar's menu button.
    ui::BarButtonItem* editorsMenuButton() const { return editorsMenuButton_.get(); }

    // Stops a tunnel this document started, saves, dismisses this screen and closes the document. When the save
    // fails, an alert asks first, as a document app does: "Try Again", "Save Elsewhere…" (a copy in another
    // folder; the package keeps what was saved before) or "Close Anyway" (keeping what fits, see
    // Document::close). The document is closed (its lock released) even when the dismissal cannot happen or
    // never finishes. Each step follows the one before from the main loop: the call returns at once, and until
    // the screen goes a modal "Closing" alert says what is under way and keeps everything below it from acting
    // on the document. A second call while the close goes on does nothing.
    void close();
    // Closes as "Close Anyway" does, whatever is under way or asked (the app stops and nobody answers): the
    // take-in stops waiting (what it had not taken in is counted as lost), a save under way ends first, and a
    // failure closes without asking. The document is closed once `isDocumentClosed()` holds.
    void closeAnyway();
    // Whether the document is closed, and what its close could not keep (the failure of its last save).
    bool isDocumentClosed() const { return *documentClosed_; }
    bool isClosing() const { return closing_; }
    // The alert that shows while the close takes in and saves, if any.
    ui::AlertController* closingAlert() const { return closingAlert_.get(); }
    const std::optional<std::string>& closeFailure() const { return closeFailure_; }
    // The alert of a failed write (an autosave, a body's copy, the save before closing) on screen, if any.
    ui::AlertController* writeFailureAlert() const {
        ui::AlertController* alert = writeFailureAlert_.get();
        return alert && alert->presentingViewController() && !alert->isBeingDismissed() ? alert : nullptr;
    }
    // Loads the VPN configurations again, so that the status is posted afresh.
    void becameActive();

private:
    struct Observer;
    // The close's steps: the take-in, the save (asking when it fails), then the dismissal and the document's
    // close.
    void saveBeforeClosing();
    void showClosing();
    void hideClosing(std::function<void()> then);
    void askBeforeClosing(const std::string& failure);
    void saveElsewhere(const std::string& folder);
    void finishClosing(bool saving);
    // An alert for a write that failed while the document is open: one at a time, on top of what is shown.
    void showWriteFailure(LogEvent event, const std::string& why);
    void presentWriteFailure(std::shared_ptr<ui::AlertController> alert);
    void sortEditors(EditorSorting::Key key);
    void markChanged();
    void editorsChanged();

    std::shared_ptr<ui::BarButtonItem> editorsMenuButton_;
    std::shared_ptr<Observer> observer_;
    std::shared_ptr<bool> documentClosed_ = std::make_shared<bool>(false);
    // The document's own close has started (after the screen's dismissal).
    std::shared_ptr<bool> documentClosing_ = std::make_shared<bool>(false);
    bool closing_ = false;
    // Where the close is: what Close Anyway does depends on it.
    enum class ClosingStep { none, takingIn, saving, asking, savingElsewhere, finishing };
    ClosingStep closingStep_ = ClosingStep::none;
    bool closingAnyway_ = false;
    ui::Weak<ui::AlertController> closingAlert_;
    std::optional<std::string> closeFailure_;
    ui::Weak<ui::AlertController> writeFailureAlert_;
};

}  // namespace tarn
