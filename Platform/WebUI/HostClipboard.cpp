#include "Platform/WebUI/HostClipboard.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Pasteboard.h"

namespace webui {

void HostClipboard::attach() {
    auto& pasteboard = ui::Pasteboard::general();
    pasteboard.setClipboardElsewhere(true);
    sentChangeCount_ = pasteboard.changeCount();
}

void HostClipboard::detach() { ui::Pasteboard::general().setClipboardElsewhere(false); }

void HostClipboard::skipWritten() { sentChangeCount_ = ui::Pasteboard::general().changeCount(); }

void HostClipboard::send(Server* server, std::optional<ClientID> holder) {
    auto& pasteboard = ui::Pasteboard::general();
    if (pasteboard.changeCount() == sentChangeCount_) return;
    sentChangeCount_ = pasteboard.changeCount();
    if (!holder) return;
    const auto& text = pasteboard.writtenString();
    foundation::Object message{{"type", "clipboard"}};
    if (text) message.set("text", *text);
    else message.set("text", nullptr);
    server->send(*holder, foundation::toJSON(message));
}

void HostClipboard::supply(const foundation::Value* clipboard) {
    // The text the page read, or that it could not (the browser refused): either way the app reads no older copy
    // of its own.
    auto& pasteboard = ui::Pasteboard::general();
    if (clipboard) pasteboard.supply(clipboard->get<std::string>() && !clipboard->get<std::string>()->empty()
                                         ? std::optional<std::string>(*clipboard->get<std::string>())
                                         : std::nullopt);
    else pasteboard.withdraw();
}

bool HostClipboard::missedRead() {
    auto& pasteboard = ui::Pasteboard::general();
    const bool missed = pasteboard.missedRead();
    pasteboard.withdraw();
    return missed;
}

}  // namespace webui
