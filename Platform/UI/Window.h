#pragma once
// The window, the screen and the application (the pasteboard is in Pasteboard.h).
// A window holds the root controller's view and, above it, the views of presented controllers in order.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/ViewController.h"

namespace ui {

class Menu;
class WindowScene;

// The on-screen keyboard's height without an accessory view.
constexpr CGFloat keyboardHeight = 320;

class Screen {
public:
    static Screen& main();
    CGFloat scale = 2;
    CGRect bounds = CGRect::make(0, 0, 1024, 768);
};

class Window : public View {
public:
    explicit Window(CGRect frame = CGRect::make(0, 0, 1024, 768));
    std::string kind() const override { return "Window"; }
    void encodeProperties(foundation::Object& properties) const override;
    // Its traits mark it; what it reads from other objects (the modal layers, the key commands of the
    // responder chain, the scene's title, the main menu) is encoded again on every frame that marks anything.
    bool tracksChanges() const override { return true; }

    ViewController* rootViewController() const { return root_.get(); }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // Width of 700 points and more is regular unless the size class is given.
    TraitCollection traitCollection() const { return traits_; }
    // Resizing: controllers hear of the new size first, then of a changed size class; then everything is laid out.
    void resize(CGSize size, std::optional<SizeClass> horizontalSizeClass = std::nullopt);
    // The user switches between light and dark: controllers, then the views in the window, hear of it.
    void userSwitchAppearance(UserInterfaceStyle style);
    WindowScene* windowScene() const { return scene_.get(); }



    // The controllers from the root along the presentations, bottom first.
    std::vector<ViewController*> presentationChain() const;
    // The controller on top: the last presented one, or the root; inside containers, what they show.
    ViewController* visibleViewController() const;

    // A key press: the first responder's text input takes Delete, the arrows, Return and typed characters
    // first; otherwise the key commands of the responder chain (then of the main menu) are searched and the
    // matched command's action goes to the first responder in the chain that can perform it.
    // Returns whether anything handled the key.
    bool pressKey(const std::string& input, unsigned modifierFlags = 0);
    // The key command a key press would match (the responder chain's, then the main menu's); none when no
    // command takes the key.
    std::shared_ptr<KeyCommand> keyCommandFor(const std::string& input, unsigned modifierFlags) const;

    void layoutSubviews() override;
    bool laysOutSubviewsItself() const override { return true; }
    Responder* nextResponder() const override;

private:
    friend class WindowScene;
    void traitsChanged(const TraitCollection& previous);
    // Each controller of the presentation chain in turn, held while it is told; one that an earlier one
    // dismissed meanwhile is left out.
    void tellPresentationChain(const std::function<void(ViewController&)>& tell);
    std::shared_ptr<ViewController> root_;
    TraitCollection traits_;
    Weak<WindowScene> scene_;
};

struct URLContext {
    std::string url;
    std::optional<std::string> sourceApplication;
    bool openInPlace = false;
    friend auto operator<=>(const URLContext&, const URLContext&) = default;
};

struct SceneConnectionOptions {
    std::vector<URLContext> urlContexts;
};

class SceneDelegate {
public:
    virtual ~SceneDelegate() = default;
    virtual void sceneWillConnect(WindowScene&, const SceneConnectionOptions&) {}
    virtual void sceneDidDisconnect(WindowScene&) {}
    virtual void sceneDidBecomeActive(WindowScene&) {}
    virtual void sceneWillResignActive(WindowScene&) {}
    virtual void sceneWillEnterForeground(WindowScene&) {}
    virtual void sceneDidEnterBackground(WindowScene&) {}
    virtual void sceneOpenURLContexts(WindowScene&, const std::vector<URLContext>&) {}
};

// A window scene: the app's windows in one place of the system, with its activation state.
class WindowScene : public Node {
public:
    enum class ActivationState { unattached, foregroundActive, foregroundInactive, background };
    explicit WindowScene(std::string configurationName = "Default Configuration")
        : configurationName(std::move(configurationName)) {}
    std::string kind() const override { return "WindowScene"; }
    void encodeProperties(foundation::Object& properties) const override;
    // Its title and activation state mark it; its windows draw the title, and are marked with it.
    bool tracksChanges() const override { return true; }
    void didMark() const override;
    std::vector<const Node*> childNodes() const override;

    const std::string configurationName;
    // What the scene's window is called where windows are listed (the open document's name); empty for none.
    Tracked<std::string> title{this};
    ActivationState activationState() const { return state_; }
    // The scene's delegate: the scene keeps it, as the toolkit does.
    std::shared_ptr<SceneDelegate> delegate;
    const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }
    void addWindow(std::shared_ptr<Window> window);
    TraitCollection traitCollection() const;

private:
    friend class Application;
    void setState(ActivationState state) {
        if (state == state_) return;
        state_ = state;
        markChanged();
    }
    ActivationState state_ = ActivationState::unattached;
    std::vector<std::shared_ptr<Window>> windows_;
};

class MenuBuilder;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void didFinishLaunching() {}
    // The main menu: the system's menus, which the app changes through the builder.
    virtual void buildMenu(MenuBuilder&) {}
};

class Application : public Responder {
public:
    static Application& shared();
    std::string kind() const override { return "Application"; }
    std::vector<const Node*> childNodes() const override;

    // Where the system's settings of the app, and its notification settings, open.
    static constexpr const char* openSettingsURLString = "app-settings:";
    static constexpr const char* openNotificationSettingsURLString = "app-settings:notifications";

    std::shared_ptr<ApplicationDelegate> delegate;
    // Launching: the delegate finishes launching and builds the main menu (`mainMenu`).
    void launch();
    // Rebuilds the main menu from the system's menus and the delegate's changes.
    void rebuildMenu();

    // Scenes. Connecting one asks its delegate to connect (with the URLs it was opened for) and makes it active.
    const std::vector<std::shared_ptr<WindowScene>>& connectedScenes() const { return scenes_; }
    std::shared_ptr<WindowScene> connectScene(std::shared_ptr<SceneDelegate> delegate, SceneConnectionOptions options = {});
    void disconnectScene(WindowScene& scene);
    // The first connected window scene that is active in the foreground.
    WindowScene* foregroundActiveWindowScene() const;
    // What a user does: the app comes to the foreground (active), goes to the background, or is asked by
    // another app to open documents. The scenes' delegates hear it and the system's notifications go out.
    void userBecomeActive();
    void userEnterBackground();
    void userOpenURLs(const std::vector<URLContext>& contexts);

    Window* keyWindow() const { return keyWindow_.get(); }
    void setKeyWindow(Window* window) { keyWindow_ = window; }
    // The main menu's commands, searched for key commands after the responder chain.
    std::shared_ptr<Menu> mainMenu;
    // Sends an action along the responder chain from the first responder; returns whether someone took it.
    bool sendAction(const Selector& action, Responder* target, Sender sender);
    // URLs the app asked the system to open, and review requests, in order.
    std::vector<std::string> openedURLs;
    void open(const std::string& url) { openedURLs.push_back(url); }
    int reviewRequests = 0;
    // Forgets scenes, delegate, menu and opened URLs; for test isolation.
    void reset();

private:
    Weak<Window> keyWindow_;
    std::vector<std::shared_ptr<WindowScene>> scenes_;
};

class Device {
public:
    enum class UserInterfaceIdiom { phone, pad, mac };
    static Device& current();
    UserInterfaceIdiom userInterfaceIdiom = UserInterfaceIdiom::pad;
    // The system's version: the app runs the newest branch (18) unless a test switches it.
    int systemMajorVersion = 18;
    std::string systemVersion() const { return std::to_string(systemMajorVersion) + ".0"; }
    bool isAtLeast(int major) const { return systemMajorVersion >= major; }
    std::string systemName = "Linux";
};

// The app's bundle: its identifier and its version texts.
class Bundle {
public:
    static Bundle& main();
    std::map<std::string, std::string> infoDictionary;
    std::optional<std::string> object(const std::string& key) const;
    std::optional<std::string> shortVersionString() const { return object("CFBundleShortVersionString"); }
    std::optional<std::string> bundleVersion() const { return object("CFBundleVersion"); }
    std::optional<std::string> bundleIdentifier() const { return object("CFBundleIdentifier"); }
};

// Names of the system's notifications that screens observe.
namespace SystemNotification {
inline const std::string applicationDidBecomeActive = "UIApplicationDidBecomeActiveNotification";
inline const std::string applicationDidEnterBackground = "UIApplicationDidEnterBackgroundNotification";
inline const std::string applicationWillEnterForeground = "UIApplicationWillEnterForegroundNotification";
inline const std::string applicationWillResignActive = "UIApplicationWillResignActiveNotification";
inline const std::string sceneDidActivate = "UISceneDidActivateNotification";
inline const std::string sceneDidEnterBackground = "UISceneDidEnterBackgroundNotification";
inline const std::string keyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline const std::string keyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";
inline const std::string keyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline const std::string keyboardWillShow = "UIKeyboardWillShowNotification";
inline const std::string keyboardWillHide = "UIKeyboardWillHideNotification";
inline const std::string keyboardDidHide = "UIKeyboardDidHideNotification";
}  // namespace SystemNotification

}  // namespace ui
