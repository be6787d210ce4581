#pragma once
// The application's delegate: counts the launch, ends live activities left from an earlier run, builds the
// main menu with its key commands, and names the one scene configuration. It owns no document and no window.
//
// A host launches the app with `launchApplication`: the delegate finishes launching, the main menu is built,
// and one scene connects, whose SceneDelegate makes the window and its first screen.

#include <functional>
#include <memory>
#include <string>

#include "App/Rules/Settings.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Window.h"

namespace tarn {

class AppDelegate : public ui::Responder, public ui::ApplicationDelegate {
public:
    explicit AppDelegate(Settings& settings = Settings::shared());
    std::string kind() const override { return "AppDelegate"; }

    Settings& settings;
    // Always none: windows belong to scenes.
    std::shared_ptr<ui::Window> window;

    void didFinishLaunching() override;
    void buildMenu(ui::MenuBuilder& builder) override;

    struct SceneConfiguration {
        std::string name;
        std::function<std::shared_ptr<ui::SceneDelegate>()> makeDelegate;
    };
    // "Default Configuration", with a SceneDelegate over the same settings.
    SceneConfiguration configurationForConnectingScene() const;
};

// Declares the app's document type ("tarn" packages), makes an AppDelegate the application's delegate,
// launches (launch count, live activities, main menu) and connects one scene. Returns the scene; its window is
// `scene->windows().front()`.
std::shared_ptr<ui::WindowScene> launchApplication(ui::Application& application = ui::Application::shared(),
                                                   Settings& settings = Settings::shared());

}  // namespace tarn
