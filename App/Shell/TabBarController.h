#pragma once
// An open document in compact width: three tabs, each a navigation controller, History (the compact history
// list), Sockets (the compact WebSocket list) and Editors (the project's request editors). A tap on the tab
// already selected scrolls its list to the top; sending a request to an editor from the history lands on the
// Editors tab with the newest editor open.

#include <functional>
#include <memory>

#include "App/Capture/Actor.h"
#include "App/Capture/ChannelEntryStore.h"
#include "App/Capture/Document.h"
#include "App/Capture/EntryStore.h"
#include "App/Capture/LogStore.h"
#include "App/Capture/TunnelManager.h"
#include "App/Editor/EditorsController.h"
#include "App/History/HistoryController.h"
#include "App/Cookies/CookieJar.h"
#include "App/Sockets/SocketsController.h"
#include "Platform/UI/Containers.h"

namespace tarn {

using EntryStoreActor = std::shared_ptr<Actor<EntryStore>>;
using ChannelEntryStoreActor = std::shared_ptr<Actor<ChannelEntryStore>>;
using CookieJarActor = std::shared_ptr<Actor<CookieJar>>;
using LogStoreActor = std::shared_ptr<Actor<LogStore>>;

class TabBarController : public ui::TabBarController, public ui::TabBarControllerDelegate {
public:
    TabBarController(std::shared_ptr<Document> document, std::shared_ptr<TunnelManager> tunnelManager,
                     EntryStoreActor entryStore, ChannelEntryStoreActor channelEntryStore, CookieJarActor cookieJar,
                     LogStoreActor logStore, Settings& settings = Settings::shared());
    ~TabBarController() override;

    const std::shared_ptr<Document> document;
    const std::shared_ptr<HistoryController> historyController;
    const std::shared_ptr<SocketsController> socketsController;
    const std::shared_ptr<EditorsController> editorsController;
    // The project's editors changed.
    std::function<void()> updating;
    // The user asked to close the document.
    std::function<void()> closing;

    bool tabBarControllerShouldSelect(ui::TabBarController&, ui::ViewController& controller) override;
};

}  // namespace tarn
