#include "App/Shell/SceneDelegate.h"

#include "App/Capture/Notifications.h"
#include "App/Shell/DocumentBrowserController.h"
#include "App/Shell/DocumentController.h"
#include "App/Views/NotificationNames.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/MainQueue.h"

namespace tarn {

void SceneDelegate::sceneWillConnect(ui::WindowScene& scene, const ui::SceneConnectionOptions&) {
    window = std::make_shared<ui::Window>();
    scene.addWindow(window);
    if (ui::Device::current().isAtLeast(18)) {
        window->setRootViewController(std::make_shared<ui::NavigationController>(std::make_shared<DocumentController>(settings_)));
    } else {
        window->setRootViewController(std::make_shared<DocumentBrowserController>(settings_));
    }
    window->makeKeyAndVisible();
}

void SceneDelegate::sceneWillEnterForeground(ui::WindowScene&) {
    Notifications::shared()->notificationCenter().removeAllDeliveredNotifications();
}

void SceneDelegate::windowSceneDidUpdateCoordinateSpace(ui::WindowScene&) {
    ui::NotificationCenter::defaultCenter().post(std::string(windowDidResize));
}

void SceneDelegate::sceneOpenURLContexts(ui::WindowScene&, const std::vector<ui::URLContext>& contexts) {
    if (contexts.empty() || !window) return;
    const auto url = foundation::URL::parse(contexts.front().url);
    if (!url) return;
    if (ui::Device::current().isAtLeast(18)) {
        auto* navigation = dynamic_cast<ui::NavigationController*>(window->rootViewController());
        if (!navigation || navigation->viewControllers().empty()) return;
        if (auto* launch = dynamic_cast<DocumentController*>(navigation->viewControllers().front().get())) launch->open(*url);
        return;
    }
    if (auto* browser = dynamic_cast<DocumentBrowserController*>(window->rootViewController())) browser->open(*url);
}

}  // namespace tarn
