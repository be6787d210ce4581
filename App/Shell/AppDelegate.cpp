#include "App/Shell/AppDelegate.h"

#include "App/Capture/LiveActivityManager.h"
#include "App/Shell/SceneDelegate.h"
#include "Platform/Documents/DocumentBrowserViewController.h"

namespace tarn {

namespace {

using ui::KeyCommand;
namespace Key = ui::KeyModifier;

std::shared_ptr<ui::MenuElement> command(std::string title, std::string input, unsigned modifiers, std::string action) {
    return KeyCommand::make(std::move(title), std::move(action), std::move(input), modifiers);
}

}  // namespace

AppDelegate::AppDelegate(Settings& settingsValue) : settings(settingsValue) {}

void AppDelegate::didFinishLaunching() {
    settings.countLaunch();
    if (ui::Device::current().isAtLeast(17)) {
        // Activities left by a run that ended while the tunnel was connected; launch does not wait for them.
        auto& activities = LiveActivityManager::shared();
        activities.endActivities(activities.currentActivities());
    }
}

void AppDelegate::buildMenu(ui::MenuBuilder& builder) {
    const unsigned commandKey = Key::command, commandShift = Key::command | Key::shift;
    auto app = ui::Menu::make("Tarnwick", {command("Show Settings", ",", commandKey, "showSettings:")});

    std::vector<std::shared_ptr<ui::MenuElement>> flags;
    const std::pair<const char*, const char*> colours[] = {{"Orange", "flagOrange:"}, {"Red", "flagRed:"},
                                                           {"Purple", "flagPurple:"}, {"Blue", "flagBlue:"},
                                                           {"Yellow", "flagYellow:"}, {"Green", "flagGreen:"}};
    for (std::size_t i = 0; i < std::size(colours); ++i) {
        flags.push_back(command(std::string("Flag") + " " + colours[i].first, std::to_string(i + 1), commandKey, colours[i].second));
    }
    flags.push_back(command("Clear Flag", "0", commandKey, "clearFlags:"));

    auto history = ui::Menu::make(
        "History", {command("Search", "f", commandShift, "search:"),
                    command("Show All Messages", "a", commandShift, "showAllMessages:"),
                    command("Copy URL", "c", commandShift, "copyURL:"),
                    command("Go to Top", ui::KeyInput::upArrow, commandKey, "goToTop:"),
                    command("Go to Bottom", ui::KeyInput::downArrow, commandKey, "goToBottom:"),
                    command("Edit Request", "e", commandShift, "editRequest:"),
                    command("Add Match Rule", "r", commandKey, "matchRequest:"),
                    command("Filter by Host", "y", commandKey, "filterRequest:"),
                    command("Add Notes", "l", commandKey, "addNotes:"),
                    ui::Menu::make("Flag", std::move(flags), {.displayInline = true}),
                    command("Delete Message", ui::KeyInput::deleteBackward, Key::none, "deleteItem:"),
                    command("Clear History", ui::KeyInput::deleteBackward, commandShift, "deleteAllEntries:")});
    auto editor = ui::Menu::make("Editor", {command("Send Request", "\r", commandKey, "sendAction:")});

    builder.insertSiblingBefore(app, ui::MenuIdentifier::view);
    builder.insertSiblingBefore(history, ui::MenuIdentifier::view);
    builder.insertSiblingBefore(editor, ui::MenuIdentifier::view);
    builder.insertChildAtEnd(ui::Menu::make("Tarnwick", {command("Toggle Messages", "m", commandShift, "toggleMessages:")},
                                            {.displayInline = true}),
                             ui::MenuIdentifier::view);
}

AppDelegate::SceneConfiguration AppDelegate::configurationForConnectingScene() const {
    return {"Default Configuration", [&settings = settings] { return std::make_shared<SceneDelegate>(settings); }};
}

std::shared_ptr<ui::WindowScene> launchApplication(ui::Application& application, Settings& settings) {
    documents::setDeclaredDocumentTypes({"tarn"});
    auto delegate = std::make_shared<AppDelegate>(settings);
    application.delegate = delegate;
    application.launch();
    return application.connectScene(delegate->configurationForConnectingScene().makeDelegate());
}

}  // namespace tarn
