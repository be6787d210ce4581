#include "App/Shell/TabBarController.h"

namespace tarn {

TabBarController::TabBarController(std::shared_ptr<Document> documentValue, std::shared_ptr<TunnelManager> tunnelManager,
                                   EntryStoreActor entryStore, ChannelEntryStoreActor channelEntryStore,
                                   CookieJarActor cookieJar, LogStoreActor logStore)
    : document(std::move(documentValue)),
      historyController(std::make_shared<HistoryController>(document, tunnelManager, entryStore, cookieJar, logStore)),
      socketsController(std::make_shared<SocketsController>(document, tunnelManager, channelEntryStore, logStore)),
      editorsController(std::make_shared<EditorsController>(document, tunnelManager, cookieJar)) {
    historyController->tabBarItem = std::make_shared<ui::TabBarItem>("History", ui::Image::systemName("clock.arrow.circlepath"), 0);
    socketsController->tabBarItem = std::make_shared<ui::TabBarItem>("Sockets", ui::Image::systemName("arrow.left.arrow.right"), 0);
    editorsController->tabBarItem = std::make_shared<ui::TabBarItem>("Editors", ui::Image::systemName("square.and.pencil"), 0);
    setViewControllers({std::make_shared<ui::NavigationController>(historyController),
                        std::make_shared<ui::NavigationController>(socketsController),
                        std::make_shared<ui::NavigationController>(editorsController)},
                       false);
    delegate = this;
    defineAction("close", [this](ui::Sender) {
        if (closing) closing();
    });

    ui::Weak<TabBarController> weak(this);
    historyController->editingEntry = [weak](const Entry&) {
        TabBarController* self = weak.get();
        if (!self) return;
        self->editorsController->reloadEditors();
        if (self->updating) self->updating();
        self->setSelectedIndex(self->viewControllers().size() - 1);
        self->editorsController->openLatestEditor();
    };
    auto close = [weak] {
        if (TabBarController* self = weak.get(); self && self->closing) self->closing();
    };
    historyController->closing = close;
    socketsController->closing = close;
    editorsController->closing = close;
    editorsController->updating = [weak] {
        if (TabBarController* self = weak.get(); self && self->updating) self->updating();
    };
}

TabBarController::~TabBarController() { ui::printDeinit("TabBarController"); }

bool TabBarController::tabBarControllerShouldSelect(ui::TabBarController&, ui::ViewController& controller) {
    auto* navigation = dynamic_cast<ui::NavigationController*>(&controller);
    if (!navigation || navigation != selectedViewController()) return true;
    ui::ViewController* visible = navigation->visibleViewController();
    if (visible == historyController.get()) historyController->scrollToTop();
    else if (visible == socketsController.get()) socketsController->scrollToTop();
    else if (visible == editorsController.get()) editorsController->scrollToTop();
    return true;
}

}  // namespace tarn
