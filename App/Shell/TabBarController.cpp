#include "App/Shell/TabBarController.h"

namespace tarn {

TabBarController::TabBarController(std::shared_ptr<Document> documentValue, std::shared_ptr<TunnelManager> tunnelManager,
                                   EntryStoreActor entryStore, ChannelEntryStoreActor channelEntryStore,
                                   CookieJarActor cookieJar, LogStoreActor logStore, Settings& settings)
    : document(std::move(documentValue)),
      historyController(std::make_shared<HistoryController>(document, tunnelManager, entryStore, cookieJar, logStore)),
      socketsController(std::make_shared<SocketsController>(document, tunnelManager, channelEntryStore, logStore, settings)),
      editorsController(std::make_shared<EditorsController>(document, tunnelManager, cookieJar, settings)) {
    // The tab bar shows its navigation controllers' items; each is the root screen's, as the toolkit does.
    struct Tab {
        std::shared_ptr<ui::ViewController> screen;
        const char* title;
        const char* symbol;
    };
    const Tab tabs[] = {{historyController, "History", "clock.arrow.circlepath"},
                        {socketsController, "Sockets", "arrow.left.arrow.right"},
                        {editorsController, "Editors", "square.and.pencil"}};
    std::vector<std::shared_ptr<ui::ViewController>> navigations;
    for (const Tab& tab : tabs) {
        tab.screen->tabBarItem = std::make_shared<ui::TabBarItem>(tab.title, ui::Image::systemName(tab.symbol), 0);
        auto navigation = std::make_shared<ui::NavigationController>(tab.screen);
        navigation->tabBarItem = tab.screen->tabBarItem;
        navigations.push_back(navigation);
    }
    setViewControllers(std::move(navigations), false);
    delegate = this;
    defineAction("close", [this](ui::Sender) {
        if (closing) closing();
    });

    ui::Weak<TabBarController> weak(this);
    historyController->editingEntry = [weak] {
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
