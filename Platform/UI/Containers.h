#pragma once
// Container controllers: navigation stacks, tab bars and column splits. Each shows one arrangement of its
// children's views and passes appearance to the children that show.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/UI/ViewController.h"

namespace ui {

// A container's view: places the container's bars and children whenever it lays out, wherever its frame came
// from (a window, a presentation, a parent's constraints).
class ContainerView : public View {
public:
    explicit ContainerView(std::function<void()> arrange) : arrange_(std::move(arrange)) {}
    void layoutSubviews() override {
        if (arrange_) arrange_();
        for (const auto& subview : std::vector(subviews())) subview->layoutSubviews();
    }
    bool laysOutSubviewsItself() const override { return true; }

private:
    std::function<void()> arrange_;
};

class NavigationController;

// The bar at the top of a navigation controller: shows the top controller's navigation item.
// How a bar places its items: leading items from the start, trailing ones from the end (the first of them
// outermost), the title centred in what is left; items that do not fit go, innermost first, into an overflow
// menu whose button takes their place.
struct BarLayout {
    CGRect back, title, overflow;
    std::vector<std::shared_ptr<BarButtonItem>> overflowed;
    friend bool operator==(const BarLayout&, const BarLayout&) = default;
};

class NavigationBar : public View {
public:
    explicit NavigationBar(NavigationController* owner) : owner_(owner) {}
    std::string kind() const override { return "NavigationBar"; }
    void encodeProperties(foundation::Object& properties) const override;
    bool tracksChanges() const override { return true; }
    std::vector<const Node*> childNodes() const override;
    void layoutSubviews() override;
    bool laysOutSubviewsItself() const override { return true; }
    bool prefersLargeTitles = false;
    const BarLayout& barLayout() const { return layout_; }

private:
    Weak<NavigationController> owner_;
    Tracked<BarLayout> layout_{this};
};

// The bar at the bottom of a navigation controller: shows the top controller's toolbar items.
class Toolbar : public View {
public:
    explicit Toolbar(NavigationController* owner) : owner_(owner) {}
    std::string kind() const override { return "Toolbar"; }
    void encodeProperties(foundation::Object& properties) const override;
    bool tracksChanges() const override { return true; }
    std::vector<const Node*> childNodes() const override;
    void layoutSubviews() override;
    bool laysOutSubviewsItself() const override { return true; }

private:
    Weak<NavigationController> owner_;
    Tracked<BarLayout> layout_{this};
};

class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> rootViewController = nullptr);
    std::string kind() const override { return "NavigationController"; }
    void loadView() override;

    std::vector<std::shared_ptr<ViewController>> viewControllers() const { return children(); }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    ViewController* topViewController() const;
    // The top controller, or what it presents.
    ViewController* visibleViewController() const;
    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);

    NavigationBar& navigationBar();
    bool isNavigationBarHidden = false;
    // The height the navigation bar takes above the top screen: its title line, and the line of a stacked
    // search field under it.
    CGFloat navigationBarHeight() const;
    void setNavigationBarHidden(bool hidden, bool) {
        isNavigationBarHidden = hidden;
        layoutTop();
    }
    Toolbar& toolbar();
    bool isToolbarHidden = true;
    void setToolbarHidden(bool hidden, bool) {
        isToolbarHidden = hidden;
        layoutTop();
    }

    ViewController* visibleDescendant() override;
    std::vector<ViewController*> appearanceChildren() const override;
    void viewWillLayoutSubviews() override { layoutTop(); }
    void layoutTop();
    // The bars draw the top controllers' items: a change of the stack or of one of them marks both.
    void barsChanged() const;

private:
    void showTop(ViewController* previous, bool animated);
    std::shared_ptr<NavigationBar> navigationBar_;
    std::shared_ptr<Toolbar> toolbar_;
};

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelect(TabBarController&, ViewController&) { return true; }
    virtual void tabBarControllerDidSelect(TabBarController&, ViewController&) {}
};

class TabBar : public View {
public:
    explicit TabBar(TabBarController* owner) : owner_(owner) {}
    std::string kind() const override { return "TabBar"; }
    std::vector<const Node*> childNodes() const override;

private:
    Weak<TabBarController> owner_;
};

class TabBarController : public ViewController {
public:
    std::string kind() const override { return "TabBarController"; }
    void loadView() override;
    void encodeProperties(foundation::Object& properties) const override;
    // The selected tab marks it as it changes, and its bar, which lists the tabs.

    std::vector<std::shared_ptr<ViewController>> viewControllers() const { return children(); }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    std::size_t selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(std::size_t index);
    ViewController* selectedViewController() const;
    WeakDelegate<TabBarControllerDelegate> delegate;
    TabBar& tabBar();

    // A tap on a tab: asks the delegate, selects, tells the delegate.
    void userSelectTab(std::size_t index);

    ViewController* visibleDescendant() override;
    std::vector<ViewController*> appearanceChildren() const override;
    void viewWillLayoutSubviews() override { showSelected(); }

private:
    void showSelected();
    std::size_t selectedIndex_ = 0;
    std::shared_ptr<TabBar> tabBar_;
};

class SplitViewController;

class SplitViewControllerDelegate {
public:
    enum class Column { primary, supplementary, secondary, compact };
    virtual ~SplitViewControllerDelegate() = default;
    virtual void splitViewControllerDidCollapse(SplitViewController&) {}
    virtual void splitViewControllerDidExpand(SplitViewController&) {}
};

// Columns side by side in regular width; the compact column alone in compact width (collapsed).
class SplitViewController : public ViewController {
public:
    enum class Style { doubleColumn, tripleColumn };
    using Column = SplitViewControllerDelegate::Column;
    enum class DisplayMode { automatic, secondaryOnly, oneBesideSecondary, oneOverSecondary, twoBesideSecondary };

    explicit SplitViewController(Style style) : style(style) {}
    std::string kind() const override { return "SplitViewController"; }
    void loadView() override;
    void encodeProperties(foundation::Object& properties) const override;

    const Style style;
    DisplayMode preferredDisplayMode = DisplayMode::automatic;
    CGFloat preferredPrimaryColumnWidth = 320;
    bool presentsWithGesture = true;
    WeakDelegate<SplitViewControllerDelegate> delegate;

    // Primary, supplementary and secondary controllers are wrapped in navigation controllers when they are not
    // one, as the toolkit does; the compact column is taken as given.
    void setViewController(std::shared_ptr<ViewController> controller, Column column);
    ViewController* viewController(Column column) const;
    void show(Column column);
    void hide(Column column);
    bool isColumnShown(Column column) const;
    bool isCollapsed() const;

    void traitCollectionDidChange(const TraitCollection& previous) override;
    void viewWillTransitionToSize(CGSize size, TransitionCoordinator& coordinator) override;
    ViewController* visibleDescendant() override;
    std::vector<ViewController*> appearanceChildren() const override;
    void viewWillLayoutSubviews() override { layoutColumns(); }
    void layoutColumns();

private:
    std::shared_ptr<ViewController> wrapped(Column column) const;
    std::map<Column, std::shared_ptr<ViewController>> columns_;
    std::map<Column, std::shared_ptr<ViewController>> given_;
    std::map<Column, bool> hidden_;
    std::optional<bool> wasCollapsed_;
};

}  // namespace ui
