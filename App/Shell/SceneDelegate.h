#pragma once
// The delegate of the app's one kind of scene: makes the window with the first screen for the system version
// (from 18 the launch screen in a navigation controller, before it the document browser), hands documents
// other apps open to that screen, clears delivered notifications when the app comes to the foreground, and
// announces geometry changes.

#include <memory>
#include <vector>

#include "App/Rules/Settings.h"
#include "Platform/UI/Window.h"

namespace tarn {

class SceneDelegate : public ui::Responder, public ui::SceneDelegate {
public:
    explicit SceneDelegate(Settings& settings = Settings::shared()) : settings_(settings) {}
    std::string kind() const override { return "SceneDelegate"; }

    // None until the scene connects.
    std::shared_ptr<ui::Window> window;

    void sceneWillConnect(ui::WindowScene& scene, const ui::SceneConnectionOptions& options) override;
    void sceneWillEnterForeground(ui::WindowScene& scene) override;
    void sceneOpenURLContexts(ui::WindowScene& scene, const std::vector<ui::URLContext>& contexts) override;
    // The host calls this when the scene's coordinate space, orientation or traits change.
    void windowSceneDidUpdateCoordinateSpace(ui::WindowScene& scene);

private:
    Settings& settings_;
};

}  // namespace tarn
