#pragma once
// The window, the screen, the application and the pasteboard.
// A window holds the root controller's view and, above it, the views of presented controllers in order.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/ViewController.h"

namespace ui {

class Menu;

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

    ViewController* rootViewController() const { return root_.get(); }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // Width of 700 points and more is regular unless the size class is given.
    TraitCollection traitCollection() const { return traits_; }
    // Resizing: controllers hear of the new size first, then of a changed size class; then everything is laid out.
    void resize(CGSize size, std::optional<SizeClass> horizontalSizeClass = std::nullopt);

    // The controllers from the root along the presentations, bottom first.
    std::vector<ViewController*> presentationChain() const;
    // The controller on top: the last presented one, or the root; inside containers, what they show.
    ViewController* visibleViewController() const;

    // A key press: the first responder's text input takes Delete, the arrows, Return and typed characters
    // first; otherwise the key commands of the responder chain (then of the main menu) are searched and the
    // matched command's action goes to the first responder in the chain that can perform it.
    // Returns whether anything handled the key.
    bool pressKey(const std::string& input, unsigned modifierFlags = 0);

    void layoutSubviews() override;
    Responder* nextResponder() const override;

private:
    std::shared_ptr<ViewController> root_;
    TraitCollection traits_;
};

class Application : public Responder {
public:
    static Application& shared();
    std::string kind() const override { return "Application"; }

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

private:
    Weak<Window> keyWindow_;
};

class Device {
public:
    enum class UserInterfaceIdiom { phone, pad, mac };
    static Device& current();
    UserInterfaceIdiom userInterfaceIdiom = UserInterfaceIdiom::pad;
};

// Names of the system's notifications that screens observe.
namespace SystemNotification {
inline const std::string applicationDidBecomeActive = "UIApplicationDidBecomeActiveNotification";
inline const std::string applicationDidEnterBackground = "UIApplicationDidEnterBackgroundNotification";
inline const std::string keyboardWillShow = "UIKeyboardWillShowNotification";
inline const std::string keyboardWillHide = "UIKeyboardWillHideNotification";
inline const std::string keyboardDidHide = "UIKeyboardDidHideNotification";
}  // namespace SystemNotification

class Pasteboard {
public:
    static Pasteboard& general();
    std::optional<std::string> string;
    std::vector<std::string> strings;
    std::optional<std::string> url;
    void clear() { *this = Pasteboard{}; }
};

}  // namespace ui
