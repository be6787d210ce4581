#include "Platform/WebUI/HostDownloads.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Platform/Foundation/JSON.h"

namespace webui {

void HostDownloads::offer(Server* server, std::optional<ClientID> holder, ui::FileExport::File file,
                          ui::FileExport::Completion completion) {
    if (!server || !holder) {
        completion(std::string("No page of the app is open in a browser to receive the file."));
        return;
    }
    const std::string name = ui::FileExport::safeName(file.name);
    const std::string path = server->offerDownload(
        {name, file.contentType, std::string(file.bytes.begin(), file.bytes.end())});
    const std::uint64_t id = ++count_;
    pending_[id] = {*holder, path, std::move(completion)};
    foundation::Object message{{"type", "download"}, {"id", static_cast<std::int64_t>(id)}, {"url", path}, {"name", name}};
    server->send(*holder, foundation::toJSON(message));
}

// The export is done once the browser fetched the file from its address: the page passing the file to the
// browser is not enough, since the browser may still refuse to download it.
void HostDownloads::taken(const std::string& path) {
    auto found = std::find_if(pending_.begin(), pending_.end(), [&](const auto& entry) { return entry.second.path == path; });
    if (found == pending_.end()) return;
    Pending pending = std::move(found->second);
    pending_.erase(found);
    pending.completion(std::nullopt);
}

void HostDownloads::answered(Server& server, ClientID client, const foundation::Object& message) {
    const foundation::Value* idValue = message.find("id");
    const std::int64_t* id = idValue ? idValue->get<std::int64_t>() : nullptr;
    const foundation::Value* reason = message.find("failure");
    if (!id || !reason) return;
    auto found = pending_.find(static_cast<std::uint64_t>(*id));
    if (found == pending_.end() || found->second.client != client) return;
    Pending pending = std::move(found->second);
    pending_.erase(found);
    const std::string* text = reason->get<std::string>();
    server.withdrawDownload(pending.path);
    pending.completion("The browser did not save it: " + (text ? text->substr(0, 500) : std::string("no reason given")) + ".");
}

void HostDownloads::fail(Server* server, std::optional<ClientID> client, const std::string& why) {
    std::vector<Pending> failed;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (client && it->second.client != *client) {
            ++it;
            continue;
        }
        failed.push_back(std::move(it->second));
        it = pending_.erase(it);
    }
    for (auto& pending : failed) {
        if (server) server->withdrawDownload(pending.path);
        pending.completion(why);
    }
}

}  // namespace webui
