#include "App/History/EntryOperations.h"

#include "App/Model/Family.h"
#include "App/Model/FileSignature.h"
#include "App/Model/StringMatching.h"
#include "App/Capture/RewriteList.h"
#include "App/Views/Announcements.h"
#include "Platform/Foundation/TemporaryFiles.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Window.h"

namespace tarn {

std::optional<VPNStatus> switchStatus(const TunnelManager::Status& status) {
    if (!status.installed) return std::nullopt;
    switch (status.installed->vpnStatus) {
        case ne::VPNStatus::invalid: return VPNStatus::invalid;
        case ne::VPNStatus::disconnected: return VPNStatus::disconnected;
        case ne::VPNStatus::connecting: return VPNStatus::connecting;
        case ne::VPNStatus::connected: return VPNStatus::connected;
        case ne::VPNStatus::reasserting: return VPNStatus::reasserting;
        case ne::VPNStatus::disconnecting: return VPNStatus::disconnecting;
    }
    return VPNStatus::invalid;
}

std::optional<std::string> filterValue(const Filter& filter) {
    if (filter.isEmpty()) return std::nullopt;
    return "On";
}

void announceFilterCount(Actor<EntryStore>& store) {
    store.run([](EntryStore& read) { return std::make_pair(read.sortedRows().rows.size(), read.count()); },
              [](std::pair<std::size_t, std::size_t> counts) {
                  const auto [shown, stored] = counts;
                  announce(shown == stored ? "All " + countText(stored, "exchange", "exchanges") + " shown"
                                           : std::to_string(shown) + " of " + countText(stored, "exchange", "exchanges") + " shown");
              });
}

void announceDeleted(const std::vector<std::int64_t>& numbers) {
    if (numbers.empty()) return;
    announce(numbers.size() == 1 ? "#" + std::to_string(numbers.front()) + " deleted"
                                 : countText(numbers.size(), "exchange", "exchanges") + " deleted");
}

void copyURL(const Entry& entry) {
    const HTTP::Target& target = entry.transaction.target;
    const auto url = foundation::urlFromTarget(target.host, target.port, target.isSSL, entry.transaction.request.uri);
    ui::Pasteboard::general().string = url ? std::optional<std::string>(url->absoluteString()) : std::nullopt;
}

std::filesystem::path writeSharedBody(const std::string& uri, std::optional<Family> family, const foundation::Data& bytes) {
    std::string name = fileNameStem(uri).value_or("data");
    std::optional<std::string> extension;
    if (family) {
        if (const auto known = fileExtension(*family)) extension = std::string(*known);
    }
    if (!extension) {
        if (const auto signature = FileSignature::detect(bytes)) extension = std::string(signature->ext);
    }
    if (extension && std::filesystem::path(name).extension() != "." + *extension) name += "." + *extension;
    return foundation::writeTemporaryFile(name, bytes);
}

void insertMatchRule(Settings& settings, Document& document, const Entry& entry) {
    const HTTP::Target& target = entry.transaction.target;
    const HTTP::Request& request = entry.transaction.request;
    Project* project = document.project ? &*document.project : nullptr;
    RewriteList list = RewriteList::read(settings, project);
    list.insert(Rewrite::matching(target.host, target.isSSL, request.uri, request.method, request.headers), 0);
    list.write(settings, project);
    if (settings.rewritesUseProject() && project) document.updateChangeCount();
}

void storeHistory(Document& document, const std::vector<Entry>& changed, const std::vector<foundation::UUID>& removed) {
    if (document.project) {
        auto& entries = document.project->history.entries;
        for (const Entry& entry : changed) entries.insert_or_assign(entry.uuid, entry);
        for (const auto& uuid : removed) entries.erase(uuid);
    }
    document.updateChangeCount();
}

}  // namespace tarn
