#pragma once
// Bar items and the navigation item a controller shows in its navigation bar.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Controls.h"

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

    std::optional<std::string> title;
    std::optional<Image> image;
    Style style = Style::plain;
    std::optional<SystemItem> systemItem;
    Weak<Responder> target;
    std::optional<Selector> action;
    std::shared_ptr<Action> primaryAction;
    std::shared_ptr<Menu> menu;
    std::shared_ptr<View> customView;
    bool isEnabled = true;
    bool isSelected = false;
    bool isHidden = false;
    CGFloat width = 0;
    std::optional<Color> tintColor;
    std::optional<std::string> accessibilityLabel;
    std::optional<std::string> accessibilityValue;

    // The title a user reads: the own title, else a system item's standard one.
    std::optional<std::string> displayedTitle() const;
    // Where the bar showing the item placed it, in the bar's coordinates; an item that did not fit is shown in
    // the bar's overflow menu and placed at that menu's button.
    CGRect placedFrame;
    Weak<View> placedIn;
    bool isOverflowed = false;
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

    std::optional<std::string> title;
    std::optional<std::string> prompt;
    std::optional<std::string> backButtonTitle;
    LargeTitleDisplayMode largeTitleDisplayMode = LargeTitleDisplayMode::automatic;
    ItemStyle style = ItemStyle::navigator;
    std::vector<std::shared_ptr<BarButtonItem>> leftBarButtonItems;
    // The first item sits at the trailing edge.
    std::vector<std::shared_ptr<BarButtonItem>> rightBarButtonItems;
    bool leftItemsSupplementBackButton = false;
    bool hidesBackButton = false;
    std::shared_ptr<SearchController> searchController;
    bool hidesSearchBarWhenScrolling = true;
    SearchBarPlacement preferredSearchBarPlacement = SearchBarPlacement::automatic;
    std::optional<NavigationBarAppearance> standardAppearance;
    std::optional<NavigationBarAppearance> scrollEdgeAppearance;
    std::shared_ptr<View> titleView;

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
        : title(std::move(title)), image(std::move(image)), tag(tag) {}
    std::string kind() const override { return "TabBarItem"; }
    void encodeProperties(foundation::Object& properties) const override;
    std::optional<std::string> title;
    std::optional<Image> image;
    std::optional<Image> selectedImage;
    std::optional<std::string> badgeValue;
    int tag;
};

}  // namespace ui
