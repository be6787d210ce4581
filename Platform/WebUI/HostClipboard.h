#pragma once
// The person's clipboard is the page's: while the host serves the page, the app's copies go to the page that holds
// the window, and an action that pastes reads the text the page read for it.

#include <cstdint>
#include <optional>

#include "Platform/Foundation/Value.h"
#include "Platform/WebUI/Server.h"

namespace webui {

class HostClipboard {
public:
    // The general pasteboard becomes the page's clipboard (`attach`), or the app's own again (`detach`).
    void attach();
    static void detach();
    // Copies made so far are not carried to the page: one that takes the window starts from here.
    void skipWritten();
    // The app's writes to the pasteboard since the last, to the page `holder` (dropped without one).
    void send(Server* server, std::optional<ClientID> holder);
    // Around an action: the clipboard's text the page read for it (`clipboard`; null when it read none), then,
    // once the action ran, whether it wanted a text it was not given.
    static void supply(const foundation::Value* clipboard);
    static bool missedRead();

private:
    std::uint64_t sentChangeCount_ = 0;
};

}  // namespace webui
