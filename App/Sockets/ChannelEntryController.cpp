#include "App/Sockets/ChannelEntryController.h"

#include "App/Views/Alerts.h"
#include "App/Sockets/ChannelEntryActions.h"
#include "App/Viewer/EditorView.h"

namespace tarn {

namespace {

constexpr std::string_view updatedMessageEditor = "updatedMessageEditor";

}  // namespace

ChannelEntryController::ChannelEntryController(std::shared_ptr<Document> document, Message::Mode preferredMode,
                                               Settings& settingsValue)
    : MessageModeController(std::move(document), preferredMode, settingsValue), settings(settingsValue) {
    setAccessibilityName("Message");
    defineAction("close:", [this](ui::Sender) { dismiss(true); });
}

ChannelEntryController::~ChannelEntryController() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    ui::printDeinit("ChannelEntryController");
}

void ChannelEntryController::viewDidLoad() {
    MessageModeController::viewDidLoad();
    setupMenu();
}

void ChannelEntryController::viewWillDisappear(bool animated) {
    MessageModeController::viewWillDisappear(animated);
    if (dismissing) dismissing();
}

void ChannelEntryController::setEntry(std::optional<WebSocket::ChannelEntry> shown) {
    entry = std::move(shown);
    setTitle(entry ? std::optional("Message #" + std::to_string(entry->entry.number)) : std::nullopt);
    updateMessage();
}

void ChannelEntryController::updateMessage() {
    show(Message{entry ? entry->entry.message.data : foundation::Data{}}, settings.messageShowBinary(), false);
    optionsView->setTitle(std::nullopt, MessageOptionsView::Buttons::navigation);
}

void ChannelEntryController::setupMenu() {
    ui::NotificationCenter::defaultCenter().addObserver(this, std::string(updatedMessageEditor),
                                                        [this](const ui::Notification&) { updateMessage(); });
    navigationItem().scrollEdgeAppearance = ui::NavigationBarAppearance{ui::NavigationBarAppearance::Background::standard};

    ui::Weak<ChannelEntryController> weak(this);
    auto withEntry = [weak](void (*operation)(ChannelEntryController&, const WebSocket::ChannelEntry&)) {
        return [weak, operation](ui::Action&) {
            if (ChannelEntryController* self = weak.get(); self && self->entry) operation(*self, *self->entry);
        };
    };
    auto copyURLItem = ui::Action::make("Copy URL", ui::Image::systemName("doc.on.doc"),
                                        withEntry([](ChannelEntryController&, const WebSocket::ChannelEntry& row) { copyURL(row); }));
    auto copyMessageItem = ui::Action::make(
        "Copy Message", ui::Image::systemName("doc.on.doc"),
        withEntry([](ChannelEntryController&, const WebSocket::ChannelEntry& row) { copyMessage(row); }));
    auto shareItem = ui::Action::make("Share Message", ui::Image::systemName("square.and.arrow.up"),
                                      withEntry([](ChannelEntryController& self, const WebSocket::ChannelEntry& row) {
                                          if (self.sharing) self.sharing(row.uri, row.entry.message.data);
                                      }));
    auto filterItem = ui::Action::make("Filter by Host", ui::Image::systemName("line.3.horizontal.decrease"), [weak](ui::Action&) {
        if (ChannelEntryController* self = weak.get(); self && self->filtering) self->filtering();
    });
    // Each toggle writes the opposite of what its setting reads now; the text views follow "updatedAppearance".
    auto toggle = [weak](std::string title, std::string symbol, std::string key, bool (Settings::*read)() const) {
        return ui::DeferredMenuElement::uncached([=](const ui::DeferredMenuElement::Completion& completion) {
            ChannelEntryController* self = weak.get();
            if (!self) return completion({});
            auto action = ui::Action::make(title, ui::Image::systemName(symbol), [weak, key, read](ui::Action&) {
                ChannelEntryController* owner = weak.get();
                if (!owner) return;
                owner->settings.preferences().setBool(key, !(owner->settings.*read)());
                ui::NotificationCenter::defaultCenter().post(std::string(updatedAppearance));
            });
            action->state = (self->settings.*read)() ? ui::MenuElementState::on : ui::MenuElementState::off;
            completion({action});
        });
    };
    const ui::MenuOptions inlined{.displayInline = true};
    auto menu = ui::Menu::make(
        "", {ui::Menu::make("", {copyURLItem, copyMessageItem}, inlined), ui::Menu::make("", {shareItem}, inlined),
             ui::Menu::make("", {filterItem}, inlined),
             ui::Menu::make("", {toggle("Wrap Lines", "return", "appearanceWrapLines", &Settings::appearanceWrapLines),
                                 toggle("Show Line Numbers", "rectangle.leftthird.inset.filled", "appearanceShowLineNumbers",
                                        &Settings::appearanceShowLineNumbers),
                                 toggle("Show Invisibles", "paragraphsign", "appearanceShowInvisibleCharacters",
                                        &Settings::appearanceShowInvisibleCharacters)},
                            inlined)});
    auto menuItem = ui::BarButtonItem::withMenu(std::nullopt, ui::Image::systemName("ellipsis.circle"), menu);
    menuItem->accessibilityLabel = "More";
    navigationItem().rightBarButtonItems = {ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "close:"),
                                            menuItem};
}

std::vector<std::shared_ptr<ui::KeyCommand>> ChannelEntryController::keyCommands() const {
    return escapeKeyCommands("Close", "close:");
}

}  // namespace tarn
