#include "App/Sockets/ChannelEntryActions.h"

#include "App/Sheets/InstallProxyController.h"
#include "App/Model/FileSignature.h"
#include "App/Model/StringMatching.h"
#include "App/Model/Text.h"
#include "App/Views/Alerts.h"
#include "App/History/HistoryFunctions.h"
#include "App/Viewer/CopyAsTextActivity.h"
#include "Platform/Foundation/TemporaryFiles.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Window.h"

namespace tarn {

void copyURL(const WebSocket::ChannelEntry& row) {
    const auto url = foundation::urlFromTarget(row.target.host, row.target.port, row.target.isSSL, row.uri);
    ui::Pasteboard::general().string = url ? std::optional(url->absoluteString()) : std::nullopt;
}

void copyMessage(const WebSocket::ChannelEntry& row) {
    ui::Pasteboard::general().string = decodeUTF8Lossy(row.entry.message.data);
}

std::filesystem::path writeSharedMessage(const std::string& uri, const foundation::Data& data) {
    std::string name = fileNameStem(uri).value_or("data");
    if (const auto signature = FileSignature::detect(data)) {
        const std::string extension(signature->ext);
        if (std::filesystem::path(name).extension().string() != "." + extension) name += "." + extension;
    }
    return foundation::writeTemporaryFile(name, data);
}

void shareMessage(ui::ViewController& presenter, const std::string& uri, const foundation::Data& data,
                  const std::function<void(ui::PopoverPresentationController&)>& anchoring) {
    std::filesystem::path file;
    try {
        file = writeSharedMessage(uri, data);
    } catch (const foundation::FileWriteError& error) {
        showAlert(presenter, "Error", error.what());
        return;
    }
    auto sheet = std::make_shared<ui::ActivityViewController>(
        std::vector<ui::ActivityItem>{{ui::ActivityItem::Kind::file, file.string()}},
        std::vector<std::shared_ptr<ui::Activity>>{std::make_shared<CopyAsTextActivity>()});
    if (auto* popover = sheet->popoverPresentationController(); popover && anchoring) anchoring(*popover);
    presentReplacing(presenter, sheet, true);
}

std::vector<std::shared_ptr<ui::MenuElement>> flagActions(std::optional<Flag> current,
                                                          const std::function<void(Flag)>& choosing) {
    std::vector<std::shared_ptr<ui::MenuElement>> actions;
    for (Flag flag : allFlags) {
        auto action = ui::Action::make(std::string(title(flag)), ui::Image::systemName("flag"),
                                       [choosing, flag](ui::Action&) { choosing(flag); });
        if (ui::Device::current().isAtLeast(17)) action->selectedImage = ui::Image::systemName("flag.fill");
        action->state = current == flag ? ui::MenuElementState::on : ui::MenuElementState::off;
        actions.push_back(action);
    }
    return actions;
}

ui::Image filterImage(const Filter& filter) {
    return ui::Image::systemName(filter.isEmpty() ? "line.3.horizontal.decrease" : "line.3.horizontal.decrease.circle.fill");
}

std::shared_ptr<ui::BarButtonItem> makeFilterItem(const Filter& filter, std::function<void()> tapped) {
    auto item = std::make_shared<ui::BarButtonItem>();
    item->image = filterImage(filter);
    item->accessibilityLabel = "Filter";
    item->primaryAction = ui::Action::make("Filter", std::nullopt, [tapped = std::move(tapped)](ui::Action&) { tapped(); });
    return item;
}

void saveChannels(const ChannelEntryStoreActor& store, const std::shared_ptr<Document>& document,
                  std::function<void()> then) {
    store->run([](ChannelEntryStore& s) { return s.channels(); },
               [document, then = std::move(then)](UUIDMap<WebSocket::Channel> channels) {
                   if (document->project) document->project->setWebsocketChannels(std::move(channels));
                   document->updateChangeCount();
                   if (then) then();
               });
}

void updateEmptyState(const ChannelEntryStoreActor& store, ui::TableView& table, std::function<void()> completion) {
    store->run(
        [](ChannelEntryStore& s) {
            std::int64_t count = 0;
            for (std::int64_t each : WebSocket::entryCounts(s.channels())) count += each;
            return count;
        },
        [weak = ui::Weak<ui::TableView>(&table), completion = std::move(completion)](std::int64_t count) {
            if (ui::TableView* shown = weak.get()) {
                shown->setBackgroundView(count == 0 ? std::make_shared<TableBackgroundView>(
                                                          std::nullopt, "No WebSocket Messages",
                                                          "Record WebSocket traffic to message history by enabling "
                                                          "proxy and generating messages in your target app.",
                                                          false)
                                                    : nullptr);
            }
            if (completion) completion();
        });
}

void applyStatus(SwitchItem& item, const TunnelManager::Status& status) {
    std::optional<VPNStatus> shown;
    if (status.installed) shown = static_cast<VPNStatus>(static_cast<int>(status.installed->vpnStatus));
    item.status = shown;
    item.applyStatus(shown, item.subtitle);
}

void updateLogSubtitle(const std::shared_ptr<SwitchItem>& item, const LogStoreActor& logStore) {
    logStore->run([](LogStore& store) { return store.filtered().size(); },
                  [weak = ui::Weak<SwitchItem>(item)](std::size_t count) {
                      SwitchItem* shown = weak.get();
                      if (!shown) return;
                      shown->subtitle = count == 0 ? "Console" : "Console (" + std::to_string(count) + ")";
                      shown->applyStatus(shown->status, shown->subtitle);
                  });
}

void refreshProxyStatus(const std::shared_ptr<TunnelManager>& tunnelManager) {
    ne::TunnelProviderManager::loadAllFromPreferences(
        [weak = std::weak_ptr<TunnelManager>(tunnelManager)](auto managers, auto) {
            if (auto manager = weak.lock())
                manager->updateStatus(managers, [](const TunnelManager::Status& status) { TunnelManager::postStatus(status); });
        });
}

void switchProxy(ui::ViewController& screen, const std::shared_ptr<TunnelManager>& tunnelManager, Settings& settings,
                 SwitchItem& item, bool isOn, const std::function<void(ui::ViewController&)>& styling) {
    if (tunnelManager->status().installed) {
        if (!isOn) return tunnelManager->stopTunnel();
        tunnelManager->start([weak = ui::Weak<ui::ViewController>(&screen)](const TunnelManager::Result& result) {
            if (auto* presenter = weak.get()) showTunnelStartFailure(result, *presenter);
        });
        return;
    }
    item.toggle->setOn(false, true);
    auto guide = std::make_shared<ui::NavigationController>(std::make_shared<InstallProxyController>(tunnelManager, settings));
    if (styling) styling(*guide);
    presentReplacing(screen, guide, true);
}

void clearLog(const LogStoreActor& logStore) {
    logStore->run([](LogStore& store) { store.clear(); },
                  [logStore] { ui::NotificationCenter::defaultCenter().post(std::string(updatedLog), logStore); });
}

}  // namespace tarn
