#pragma once
// What both WebSocket history screens do alike: copy and share one message, the flag items of their menus, the
// filter symbol, writing the store's channels into the document after a change, and the proxy switch item with
// its status, log count, install guide and tunnel start.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Capture/Actor.h"
#include "App/Capture/ChannelEntryStore.h"
#include "App/Capture/Document.h"
#include "App/Capture/LogStore.h"
#include "App/Capture/TunnelManager.h"
#include "App/Model/WebSocket.h"
#include "App/Views/SharedViews.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/ViewController.h"

namespace tarn {

using ChannelEntryStoreActor = std::shared_ptr<Actor<ChannelEntryStore>>;
using LogStoreActor = std::shared_ptr<Actor<LogStore>>;

// The general pasteboard's string becomes the message's URL ("https" for a TLS channel, else "http"; the
// port only when it is not the scheme's), or none when the channel's URI forms no URL.
void copyURL(const WebSocket::ChannelEntry& row);
// The general pasteboard's string becomes the message as UTF-8 text, invalid sequences replaced by U+FFFD.
void copyMessage(const WebSocket::ChannelEntry& row);

// Writes a message to share into the app's private share directory (mode 0600): named by the first run of
// letters and digits of the URI's last path piece ("data" without one), with the extension of the file type its
// leading bytes show. Throws foundation::FileWriteError.
std::filesystem::path writeSharedMessage(const std::string& uri, const foundation::Data& data);

// Writes the message and presents the share sheet for the file with "Copy Contents as Text", dismissing what
// the presenter shows first; `anchoring` points the sheet's popover. A failed write shows the "Error" alert.
void shareMessage(ui::ViewController& presenter, const std::string& uri, const foundation::Data& data,
                  const std::function<void(ui::PopoverPresentationController&)>& anchoring);

// One action per flag, in order, titled by the flag, the current flag's checked; from system 17 on a checked
// action shows a filled flag.
std::vector<std::shared_ptr<ui::MenuElement>> flagActions(std::optional<Flag> current,
                                                          const std::function<void(Flag)>& choosing);

// The filter item's symbol: plain for a filter that shows everything, filled otherwise.
ui::Image filterImage(const Filter& filter);
// The bar item that opens the filter editor, with the symbol of the filter.
std::shared_ptr<ui::BarButtonItem> makeFilterItem(const Filter& filter, std::function<void()> tapped);

// After a change in the store: its channels become the document's WebSocket history (when the document holds
// a project) and the document counts a change, whatever; then `then` runs on the main queue.
void saveChannels(const ChannelEntryStoreActor& store, const std::shared_ptr<Document>& document,
                  std::function<void()> then);

// The table's empty state, "No WebSocket Messages", while the store holds no message at all (a filter that hides
// every message leaves the table empty without it); then `completion`, which holds what it needs alive.
void updateEmptyState(const ChannelEntryStoreActor& store, ui::TableView& table, std::function<void()> completion);

// Redraws the switch item from a tunnel status, keeping its subtitle.
void applyStatus(SwitchItem& item, const TunnelManager::Status& status);
// Retitles the switch item "Console", or "Console (n)" for n log items shown, keeping its status.
void updateLogSubtitle(const std::shared_ptr<SwitchItem>& item, const LogStoreActor& logStore);
// Reloads the saved VPN configurations and posts "updatedProxyStatus" with the manager's new status.
void refreshProxyStatus(const std::shared_ptr<TunnelManager>& tunnelManager);
// The switch was turned. With a VPN configuration: on starts the tunnel (a failure in the "Error" alert), off
// stops a connected tunnel and does nothing otherwise. Without one: the switch goes back off and the install
// guide opens in a navigation controller, replacing what the screen presents; `styling` sets it up.
void switchProxy(ui::ViewController& screen, const std::shared_ptr<TunnelManager>& tunnelManager, Settings& settings,
                 SwitchItem& item, bool isOn, const std::function<void(ui::ViewController&)>& styling = {});
// Empties the log and announces it, with the store as the notification's object.
void clearLog(const LogStoreActor& logStore);

}  // namespace tarn
