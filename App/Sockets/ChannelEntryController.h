#pragma once
// One recorded WebSocket message on its own, read-only, for the compact-width list's detail sheet: the viewer
// with the up and down chevrons that step through the list, titled "Message #<number>", and a menu that copies
// the URL or the message, shares it, filters by its host and switches the text view's wrapping, line numbers
// and invisible characters. The list wires the callbacks and reuses the screen while the sheet is open.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "App/Model/WebSocket.h"
#include "App/Viewer/MessageModeController.h"

namespace tarn {

class ChannelEntryController : public MessageModeController {
public:
    ChannelEntryController(std::shared_ptr<Document> document, Message::Mode preferredMode,
                           Settings& settings = Settings::shared());
    ~ChannelEntryController() override;
    std::string kind() const override { return "ChannelEntryController"; }

    Settings& settings;
    std::function<void()> filtering;
    // The channel's URI and the message's bytes.
    std::function<void(const std::string&, const foundation::Data&)> sharing;
    // Each time the screen is about to go away, however it goes.
    std::function<void()> dismissing;
    std::optional<WebSocket::ChannelEntry> entry;

    void viewDidLoad() override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;
    void viewWillDisappear(bool animated) override;

    // Shows the message and titles the screen by its number; none shows no bytes and no title.
    void setEntry(std::optional<WebSocket::ChannelEntry> shown);
    // Shows the message again with the current settings, keeping the title.
    void updateMessage();
    void setupMenu();
};

}  // namespace tarn
