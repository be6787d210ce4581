#pragma once
// Menus and commands: actions with closures, commands that travel the responder chain by selector, key commands,
// deferred elements whose providers build their content each time the menu opens (unless cached), context-menu
// configurations and the swipe actions of table rows.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Appearance.h"
#include "Platform/UI/Responder.h"
#include "Platform/UI/Tracked.h"

namespace ui {

class View;

enum class MenuElementState { off, on, mixed };

struct MenuElementAttributes {
    bool disabled = false;
    bool destructive = false;
    bool hidden = false;
    bool keepsMenuPresented = false;
    friend bool operator==(const MenuElementAttributes&, const MenuElementAttributes&) = default;
};

class MenuElement : public Node {
public:
    MenuElement() = default;
    // A new element marks nothing: no renderer has drawn it yet.
    MenuElement(std::string titleValue, std::optional<Image> imageValue)
        : title(this, std::move(titleValue)), image(this, std::move(imageValue)) {}
    Tracked<std::string> title{this};
    Tracked<std::optional<std::string>> subtitle{this};
    Tracked<std::optional<Image>> image{this};
    void encodeProperties(foundation::Object& properties) const override;
    // What a renderer draws of a menu element marks it; a menu's children mark the menu.
    bool tracksChanges() const override { return true; }
};

class Action : public MenuElement {
public:
    using Handler = std::function<void(Action&)>;
    Action(std::string title, std::optional<Image> image, Handler handler);
    static std::shared_ptr<Action> make(std::string title, std::optional<Image> image, Handler handler) {
        return std::make_shared<Action>(std::move(title), std::move(image), std::move(handler));
    }
    std::string kind() const override { return "Action"; }
    void encodeProperties(foundation::Object& properties) const override;

    std::optional<std::string> identifier;
    std::optional<std::string> discoverabilityTitle;
    Tracked<MenuElementAttributes> attributes{this};
    Tracked<MenuElementState> state{this, MenuElementState::off};
    // Shown instead of `image` while the state is on.
    Tracked<std::optional<Image>> selectedImage{this};
    std::optional<Image> displayedImage() const {
        return state == MenuElementState::on && selectedImage ? selectedImage : image;
    }
    // The control or item the action was last performed for; null otherwise.
    Weak<Node> sender;
    void performWithSender(Node* sender);
    // A new action with the same title, image, attributes and handler (menus are rebuilt from copies).
    std::shared_ptr<Action> copy() const;

private:
    Handler handler_;
};

class Command : public MenuElement {
public:
    Command(std::string title, std::optional<Image> image, Selector action);
    std::string kind() const override { return "Command"; }
    void encodeProperties(foundation::Object& properties) const override;
    Selector action;
    std::optional<std::string> discoverabilityTitle;
    Tracked<MenuElementAttributes> attributes{this};
    Tracked<MenuElementState> state{this, MenuElementState::off};
};

namespace KeyInput {
inline const std::string escape = "UIKeyInputEscape";
inline const std::string upArrow = "UIKeyInputUpArrow";
inline const std::string downArrow = "UIKeyInputDownArrow";
inline const std::string leftArrow = "UIKeyInputLeftArrow";
inline const std::string rightArrow = "UIKeyInputRightArrow";
inline const std::string deleteBackward = "\b";
inline const std::string enter = "\r";
inline const std::string pageUp = "UIKeyInputPageUp";
inline const std::string pageDown = "UIKeyInputPageDown";
inline const std::string home = "UIKeyInputHome";
inline const std::string end = "UIKeyInputEnd";
}  // namespace KeyInput

namespace KeyModifier {
constexpr unsigned none = 0;
constexpr unsigned shift = 1 << 17;
constexpr unsigned control = 1 << 18;
constexpr unsigned alternate = 1 << 19;
constexpr unsigned command = 1 << 20;
}  // namespace KeyModifier

class KeyCommand : public Command {
public:
    KeyCommand(std::string title, std::optional<Image> image, Selector action, std::string input,
               unsigned modifierFlags = KeyModifier::none);
    static std::shared_ptr<KeyCommand> make(std::string title, Selector action, std::string input,
                                            unsigned modifierFlags = KeyModifier::none) {
        return std::make_shared<KeyCommand>(std::move(title), std::nullopt, std::move(action), std::move(input),
                                            modifierFlags);
    }
    std::string kind() const override { return "KeyCommand"; }
    void encodeProperties(foundation::Object& properties) const override;
    std::string input;
    unsigned modifierFlags;
    bool wantsPriorityOverSystemBehavior = false;
    bool matches(const std::string& key, unsigned modifiers) const { return key == input && modifiers == modifierFlags; }
};

struct MenuOptions {
    bool displayInline = false;
    bool destructive = false;
    bool singleSelection = false;
    bool displayAsPalette = false;
    friend bool operator==(const MenuOptions&, const MenuOptions&) = default;
};

class Menu : public MenuElement {
public:
    Menu(std::string title, std::optional<Image> image, std::optional<std::string> identifier, MenuOptions options,
         std::vector<std::shared_ptr<MenuElement>> children);
    static std::shared_ptr<Menu> make(std::string title, std::vector<std::shared_ptr<MenuElement>> children,
                                      MenuOptions options = {}, std::optional<Image> image = std::nullopt) {
        return std::make_shared<Menu>(std::move(title), std::move(image), std::nullopt, options, std::move(children));
    }
    std::string kind() const override { return "Menu"; }
    void encodeProperties(foundation::Object& properties) const override;
    std::vector<const Node*> childNodes() const override;

    // A copy of this menu with other children; the toolkit's menus are immutable, so changes make new menus.
    std::shared_ptr<Menu> replacingChildren(std::vector<std::shared_ptr<MenuElement>> children) const;

    std::optional<std::string> identifier;
    MenuOptions options;
    Tracked<std::vector<std::shared_ptr<MenuElement>>> children{this};
};

// Menu content built when the menu opens. An uncached element asks its provider every time; a cached one once.
class DeferredMenuElement : public MenuElement {
public:
    using Completion = std::function<void(std::vector<std::shared_ptr<MenuElement>>)>;
    using Provider = std::function<void(Completion)>;
    static std::shared_ptr<DeferredMenuElement> uncached(Provider provider);
    static std::shared_ptr<DeferredMenuElement> cached(Provider provider);
    std::string kind() const override { return "DeferredMenuElement"; }

    // What the menu shows now: asks the provider (uncached: every time). Elements delivered later through the
    // completion are kept until the next open.
    std::vector<std::shared_ptr<MenuElement>> resolve();
    bool isCached() const { return cached_; }

    // For a menu that stays open while the provider works: whether it was asked and has not completed, what it
    // delivered last (without asking it) and how many times it delivered.
    bool isLoading() const { return loading_; }
    const std::vector<std::shared_ptr<MenuElement>>& delivered() const { return elements_; }
    std::uint64_t deliveries() const { return deliveries_; }

private:
    DeferredMenuElement(Provider provider, bool cached) : provider_(std::move(provider)), cached_(cached) {}
    Provider provider_;
    bool cached_;
    bool resolved_ = false;
    bool loading_ = false;
    std::uint64_t requests_ = 0;
    std::uint64_t deliveries_ = 0;
    std::vector<std::shared_ptr<MenuElement>> elements_;
};

// The swipe and context-menu actions of rows.
enum class ContextualActionStyle { normal, destructive };

class ContextualAction : public Node {
public:
    using Handler = std::function<void(ContextualAction&, View& sourceView, std::function<void(bool)> completion)>;
    ContextualAction(ContextualActionStyle style, std::optional<std::string> title, Handler handler);
    static std::shared_ptr<ContextualAction> make(ContextualActionStyle style, std::optional<std::string> title,
                                                  Handler handler) {
        return std::make_shared<ContextualAction>(style, std::move(title), std::move(handler));
    }
    std::string kind() const override { return "ContextualAction"; }
    void encodeProperties(foundation::Object& properties) const override;
    ContextualActionStyle style;
    std::optional<std::string> title;
    std::optional<Image> image;
    std::optional<Color> backgroundColor;
    void perform(View& sourceView, std::function<void(bool)> completion);

private:
    Handler handler_;
};

struct SwipeActionsConfiguration {
    std::vector<std::shared_ptr<ContextualAction>> actions;
    bool performsFirstActionWithFullSwipe = true;
};

struct ContextMenuConfiguration {
    using ActionProvider = std::function<std::shared_ptr<Menu>(std::vector<std::shared_ptr<MenuElement>> suggested)>;
    std::optional<std::string> identifier;
    ActionProvider actionProvider;
};

// The identifiers of the system's menus in the main menu.
namespace MenuIdentifier {
inline const std::string root = "root";
inline const std::string application = "application";
inline const std::string file = "file";
inline const std::string edit = "edit";
inline const std::string view = "view";
inline const std::string window = "window";
inline const std::string help = "help";
}  // namespace MenuIdentifier

// Builds the main menu from the system's menus: the app inserts its menus beside or inside them by identifier.
class MenuBuilder {
public:
    // The system's menus: the application menu, File, Edit (undo, redo, cut, copy, paste, select all), View,
    // Window and Help.
    static MenuBuilder system(const std::string& applicationName);
    std::shared_ptr<Menu> root() const { return root_; }
    std::shared_ptr<Menu> menu(const std::string& identifier) const;
    // Each returns whether the menu named by the identifier was found.
    bool insertSiblingBefore(std::shared_ptr<Menu> menu, const std::string& identifier);
    bool insertSiblingAfter(std::shared_ptr<Menu> menu, const std::string& identifier);
    bool insertChildAtStart(std::shared_ptr<MenuElement> element, const std::string& identifier);
    bool insertChildAtEnd(std::shared_ptr<MenuElement> element, const std::string& identifier);
    bool remove(const std::string& identifier);

private:
    explicit MenuBuilder(std::shared_ptr<Menu> root) : root_(std::move(root)) {}
    bool insertChild(std::shared_ptr<MenuElement> element, const std::string& identifier, bool atStart);
    std::shared_ptr<Menu> root_;
};

// Elements of a menu as a user sees them when it opens: deferred elements resolved, hidden ones left out,
// inline submenus kept as submenus (their titles show as section headers).
std::vector<std::shared_ptr<MenuElement>> visibleElements(const Menu& menu);

}  // namespace ui
