#pragma once
// Files handed to the person (ui::FileExport) become downloads of the page that holds the window. A download
// waits for that page to take it; it fails when no page does, or when the page closes or lets another take the
// window first.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "Platform/Foundation/Value.h"
#include "Platform/UI/FileExport.h"
#include "Platform/WebUI/Server.h"

namespace webui {

class HostDownloads {
public:
    // Offers the file to the page `holder` of `server`; fails at once without either.
    void offer(Server* server, std::optional<ClientID> holder, ui::FileExport::File file, ui::FileExport::Completion completion);
    // The browser fetched the file offered at `path`.
    void taken(const std::string& path);
    // The page's answer: it passed the file to the browser (the fetch completes the export), or why it could not.
    void answered(Server& server, ClientID client, const foundation::Object& message);
    // Downloads of one page (every page: none) that will never be answered.
    void fail(Server* server, std::optional<ClientID> client, const std::string& why);

private:
    struct Pending {
        ClientID client;
        std::string path;
        ui::FileExport::Completion completion;
    };
    std::map<std::uint64_t, Pending> pending_;
    std::uint64_t count_ = 0;
};

}  // namespace webui
