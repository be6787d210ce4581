#pragma once
// Bar items and the navigation item a controller shows in its navigation bar.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Controls.h"
#include "Platform/UI/Tracked.h"

namespace ui {

class SearchController;

class BarButtonItem : public Node {
public:
    enum class Style { plain, done };
    enum class SystemItem { done, cancel, edit, save, add, flexibleSpace, fixedSpace, compose, reply, action,
                            organize, bookmarks, search, refresh, stop, camera, trash, play, pause, rewind,
                            fastForward, undo, redo, close };

    BarButtonItem() = default;
    static std::shared_ptr<BarButtonItem> withTitle(std::string title, Style style, Responder* target, Selector action);
    static std::shared_ptr<BarButtonItem> withImage(Image image, Style style, Responder* target, Selector action);
    static std::shared_ptr<BarButtonItem> withSystemItem(SystemItem item, Responder* target, Selector action);
    static std::shared_ptr<BarButtonItem> withSystemItem(SystemItem item, std::shared_ptr<Action> primaryAction);
    static std::shared_ptr<BarButtonItem> withPrimaryAction(std::shared_ptr<Action> action);
    static std::shared_ptr<BarButtonItem> withMenu(std::optional<std::string> title, std::optional<Image> image,
                                                   std::shared_ptr<Menu> menu);
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    static std::shared_ptr<BarButtonItem> fixedSpace(CGFloat width);
    static std::shared_ptr<BarButtonItem> flexibleSpace();

    std::string kind() const override { return "BarButtonItem"; }
    void encodeProperties(foundation::Object& properties) const override;
    std::vector<const Node*> childNodes() const override;

    bool tracksChanges() const override { return true; }

    // What the item shows marks it, and the bar that shows it (which lays its items out again).
    Tracked<std::optional<std::string>> title{this};
    Tracked<std::optional<Image>> image{this};
    Tracked<Style> style{this, Style::plain};
    Tracked<std::optional<SystemItem>> systemItem{this};
    Weak<Responder> target;
    std::optional<Selector> action;
    std::shared_ptr<Action> primaryAction;
    Tracked<std::shared_ptr<Menu>> menu{this};
    Tracked<std::shared_ptr<View>> customView{this};
    Tracked<bool> isEnabled{this, true};
    Tracked<bool> isSelected{this, false};
    Tracked<bool> isHidden{this, false};
    Tracked<CGFloat> width{this, 0};
    Tracked<std::optional<Color>> tintColor{this};
    Tracked<std::optional<std::string>> accessibilityLabel{this};
    Tracked<std::optional<std::string>> accessibilityValue{this};

    // The title a user reads: the own title, else a system item's standard one.
    std::optional<std::string> displayedTitle() const;
    // Where the bar showing the item placed it, in the bar's coordinates; an item that did not fit is shown in
    // the bar's overflow menu and placed at that menu's button.
    Tracked<CGRect> placedFrame{this};
    Weak<View> placedIn;  // set with placeIn
    Tracked<bool> isOverflowed{this, false};
    void placeIn(View& bar, CGRect frame) {
        if (placedIn.get() != &bar) {
            placedIn = &bar;
            markChanged();
        }
        placedFrame = frame;
    }
    // The width the item takes in a bar (0 for a flexible space, which takes what is left).
    CGFloat barWidth() const;
    // A tap: disabled items ignore it; an item with a menu and no action opens the menu (returned); otherwise the
    // primary action runs, or the action goes to its target (or along the responder chain when it has none).
    std::shared_ptr<Menu> userTap();
    // A long press: an item with an action (primary or by selector) and a menu opens the menu (returned);
    // other items do as a tap.
    std::shared_ptr<Menu> userLongPress();
};

struct NavigationBarAppearance {
    enum class Background { standard, opaque, transparent };
    Background background = Background::standard;
    friend bool operator==(const NavigationBarAppearance&, const NavigationBarAppearance&) = default;
};

class NavigationItem : public Node {
public:
    enum class LargeTitleDisplayMode { automatic, always, never, inlineTitle };
    enum class SearchBarPlacement { automatic, inlineBar, stacked };
    enum class ItemStyle { navigator, browser, editor };

    std::string kind() const override { return "NavigationItem"; }
    void encodeProperties(foundation::Object& properties) const override;
    std::vector<const Node*> childNodes() const override;
    bool tracksChanges() const override { return true; }

    // Each marks the item and the navigation bar showing it (as the top item or the one below it).
    Tracked<std::optional<std::string>> title{this};
    Tracked<std::optional<std::string>> prompt{this};
    Tracked<std::optional<std::string>> backButtonTitle{this};
    Tracked<LargeTitleDisplayMode> largeTitleDisplayMode{this, LargeTitleDisplayMode::automatic};
    Tracked<ItemStyle> style{this, ItemStyle::navigator};
    Tracked<std::vector<std::shared_ptr<BarButtonItem>>> leftBarButtonItems{this};
    // The first item sits at the trailing edge.
    Tracked<std::vector<std::shared_ptr<BarButtonItem>>> rightBarButtonItems{this};
    Tracked<bool> leftItemsSupplementBackButton{this, false};
    Tracked<bool> hidesBackButton{this, false};
    Tracked<std::shared_ptr<SearchController>> searchController{this};
    Tracked<bool> hidesSearchBarWhenScrolling{this, true};
    Tracked<SearchBarPlacement> preferredSearchBarPlacement{this, SearchBarPlacement::automatic};
    Tracked<std::optional<NavigationBarAppearance>> standardAppearance{this};
    Tracked<std::optional<NavigationBarAppearance>> scrollEdgeAppearance{this};
    Tracked<std::shared_ptr<View>> titleView{this};

    std::shared_ptr<BarButtonItem> leftBarButtonItem() const {
        return leftBarButtonItems.empty() ? nullptr : leftBarButtonItems.front();
    }
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const {
        return rightBarButtonItems.empty() ? nullptr : rightBarButtonItems.front();
    }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
};

// The item a controller shows in a tab bar.
class TabBarItem : public Node {
public:
    TabBarItem(std::optional<std::string> title, std::optional<Image> image, int tag)
        : title(this, std::move(title)), image(this, std::move(image)), tag(tag) {}
    std::string kind() const override { return "TabBarItem"; }
    void encodeProperties(foundation::Object& properties) const override;
    // What the tab shows marks it.
    bool tracksChanges() const override { return true; }
    Tracked<std::optional<std::string>> title;
    Tracked<std::optional<Image>> image;
    Tracked<std::optional<Image>> selectedImage{this};
    Tracked<std::optional<std::string>> badgeValue{this};
    int tag;
};

}  // namespace ui
