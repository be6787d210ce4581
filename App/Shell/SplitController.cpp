#include "App/Shell/SplitController.h"

#include <cerrno>
#include <cstdio>

#include "App/Capture/ProjectEditors.h"
#include "App/Views/Announcements.h"
#include "Platform/UI/Window.h"

namespace tarn {

struct SplitController::Observer final : ui::Node {
    std::string kind() const override { return "SplitControllerObserver"; }
};

SplitController::SplitController(std::shared_ptr<Document> document, Settings& settingsValue,
                                 std::shared_ptr<DocumentCapture::PreparedHistory> prepared)
    : SplitController(DocumentCapture::make(std::move(document), settingsValue,
                                            FileCache(appGroupDataDirectoryURL()), std::move(prepared))) {}

SplitController::SplitController(std::shared_ptr<DocumentCapture> captureValue)
    : ui::SplitViewController(Style::doubleColumn),
      settings(captureValue->settings()),
      capture(std::move(captureValue)),
      sidebar(std::make_shared<Sidebar>()),
      tabBar(std::make_shared<TabBarController>(capture->document(), capture->tunnelManager(), capture->entryStore(),
                                                capture->channelEntryStore(), capture->cookieJar(), capture->logStore(),
                                                settings)),
      historyController(std::make_shared<HistoryStackController>(capture->document(), capture->tunnelManager(),
                                                                 capture->entryStore(), capture->cookieJar(),
                                                                 capture->logStore(), settings)),
      socketsController(std::make_shared<SocketsStackController>(capture->document(), capture->tunnelManager(),
                                                                 capture->channelEntryStore(), capture->logStore(),
                                                                 settings)),
      secondaryController(std::make_shared<ui::NavigationController>()),
      observer_(std::make_shared<Observer>()) {
    preferredDisplayMode = DisplayMode::oneBesideSecondary;
    presentsWithGesture = false;

    ui::Weak<SplitController> weak(this);
    sidebar->selecting = [weak](const std::optional<Sidebar::Item>& item) {
        if (SplitController* self = weak.get()) self->show(item);
    };
    sidebar->renaming = [weak](const Sidebar::Item& item) {
        if (SplitController* self = weak.get()) self->renameEditor(item);
    };
    sidebar->deleting = [weak](const Sidebar::Item& item) {
        if (SplitController* self = weak.get()) self->deleteEditor(item);
    };
    sidebar->droppingID = [weak](const foundation::UUID& uuid) {
        if (SplitController* self = weak.get()) self->editEntry(uuid);
    };
    historyController->editingEntry = [weak](const Entry& entry) {
        if (SplitController* self = weak.get()) self->editRequest(entry);
    };
    auto closing = [weak] {
        if (SplitController* self = weak.get()) self->close();
    };
    historyController->closing = closing;
    socketsController->closing = closing;
    tabBar->closing = closing;
    tabBar->updating = [weak] {
        if (SplitController* self = weak.get()) self->updateEditorsMenu();
    };
    defineAction("close", [this](ui::Sender) { close(); });

    // After each batch, the list of the width on screen.
    capture->listener.reloadHistory = [weak] {
        SplitController* self = weak.get();
        if (!self) return;
        if (self->isCollapsed()) self->tabBar->historyController->reloadData(true);
        else self->historyController->reloadData(true);
    };
    // Said to a screen reader, at most every few seconds, wherever the person is.
    capture->listener.tookIn = [taken = std::make_shared<ThrottledCount>(
                                    [](std::size_t count) { return countText(count, "exchange", "exchanges") + " captured"; },
                                    5.0)](std::size_t count) { taken->add(count); };
    capture->listener.reconfigure = [weak](const std::vector<std::shared_ptr<const Entry>>& entries) {
        SplitController* self = weak.get();
        if (!self) return;
        if (self->isCollapsed()) self->tabBar->historyController->reconfigure(entries);
        else self->historyController->reconfigure(entries);
    };
    capture->listener.writeFailed = [weak](LogEvent event, const std::string& why) {
        if (SplitController* self = weak.get()) self->showWriteFailure(event, why);
    };
    capture->listener.reloadSockets = [weak] {
        SplitController* self = weak.get();
        if (!self) return;
        if (self->isCollapsed()) self->tabBar->socketsController->reloadRows(true);
        else self->socketsController->reloadEntries(true);
    };

    setViewController(tabBar, Column::compact);
    setViewController(sidebar, Column::primary);
    setViewController(secondaryController, Column::secondary);
}

SplitController::~SplitController() {
    ui::NotificationCenter::defaultCenter().removeObserver(observer_.get());
    // A dismissal that never finished leaves the document to be closed here; the close goes on without the
    // screen and says what it could not keep on standard error.
    if (!*documentClosing_) {
        *documentClosing_ = true;
        capture->close(true, [captured = capture, closed = documentClosed_](std::optional<std::string> failure) {
            *closed = true;
            if (failure)
                std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name,
                             captured->document()->fileURL().filename().c_str(), failure->c_str());
        });
    }
    ui::printDeinit("SplitController");
}

void SplitController::viewDidLoad() {
    ui::SplitViewController::viewDidLoad();
    ui::NotificationCenter::defaultCenter().addObserver(
        observer_.get(), ui::SystemNotification::applicationDidBecomeActive,
        [weak = ui::Weak<SplitController>(this)](const ui::Notification&) {
            if (SplitController* self = weak.get()) self->becameActive();
        });
    updateEditorsMenu();
    sidebar->select(Sidebar::Item::tool(Tool::history));
}

void SplitController::viewDidAppear(bool animated) {
    ui::SplitViewController::viewDidAppear(animated);
    if (!sidebar->selectedItem()) sidebar->select(Sidebar::Item::tool(Tool::history));
    // The window is called after the open document.
    if (ui::Window* shown = view().window(); shown && shown->windowScene())
        shown->windowScene()->title = document()->fileURL().stem().string();
}

void SplitController::viewWillDisappear(bool animated) {
    ui::SplitViewController::viewWillDisappear(animated);
    if (ui::Window* shown = view().window(); shown && shown->windowScene()) shown->windowScene()->title = std::string();
}

void SplitController::show(const std::optional<Sidebar::Item>& item) {
    std::shared_ptr<ui::ViewController> screen;
    if (!item || item->headerSection() || (item->toolKind() && *item->toolKind() == Tool::history)) {
        screen = historyController;
    } else if (const Tool* tool = item->toolKind()) {
        if (*tool != Tool::websocket) return;
        screen = socketsController;
    } else if (const Sidebar::Model* model = item->editorModel()) {
        Editor* editor = document()->project ? findEditor(*document()->project, model->id) : nullptr;
        if (!editor) return;
        auto editorScreen = std::make_shared<EditorController>(document(), capture->cookieJar(), *editor, settings);
        editorScreen->updating = [weak = ui::Weak<SplitController>(this)](const Editor& edited) {
            if (SplitController* self = weak.get()) self->updateEditor(edited);
        };
        screen = editorScreen;
    }
    secondaryController->setViewControllers({screen}, false);
}

void SplitController::finishClosing(bool saving) {
    closingStep_ = ClosingStep::finishing;
    auto closeNow = [captured = capture, closing = documentClosing_, closed = documentClosed_, saving,
                     weak = ui::Weak<SplitController>(this)] {
        if (*closing) return;
        *closing = true;
        captured->close(saving, [captured, closed, weak](std::optional<std::string> failure) {
            *closed = true;
            if (SplitController* self = weak.get()) self->closeFailure_ = std::move(failure);
            else if (failure)
                std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name,
                             captured->document()->fileURL().filename().c_str(), failure->c_str());
        });
    };
    ui::ViewController* presenter = presentingViewController();
    // Not presented, or already on its way out under someone else's dismissal: nothing to wait for.
    if (!presenter || isBeingDismissed()) return closeNow();
    // The presenter takes this screen down together with whatever it presents.
    presenter->dismiss(true, [closeNow] { ui::mainActorTask(closeNow); });
    if (!isBeingDismissed() && presentingViewController()) closeNow();
}

void SplitController::becameActive() {
    ne::TunnelProviderManager::loadAllFromPreferences(
        [manager = std::weak_ptr<TunnelManager>(tunnelManager())](auto managers, auto) {
            if (auto self = manager.lock()) self->updateStatus(managers, &TunnelManager::postStatus);
        });
}

}  // namespace tarn
