#include "Platform/UI/ViewController.h"

#include <gtest/gtest.h>

#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/WindowFixture.h"

namespace {

using ui::ViewController;

// Records its lifecycle calls into a shared log and reports its end like a screen does.
class Screen : public ViewController {
public:
    Screen(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    ~Screen() override { ui::printDeinit("Screen"); }
    void viewDidLoad() override { log_.push_back(name_ + " didLoad"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + " willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + " didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + " willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + " didDisappear"); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

class ViewControllerTest : public WindowFixture {
protected:
    std::shared_ptr<Screen> screen(const std::string& name) { return std::make_shared<Screen>(name, log); }
    std::vector<std::string> log;
};

TEST_F(ViewControllerTest, AnimatedPresentationFinishesOnTheNextTurnOfTheMainQueue) {
    auto root = show(screen("root"));
    auto sheet = screen("sheet");
    bool completed = false;
    log.clear();
    root->present(sheet, true, [&] { completed = true; });

    EXPECT_EQ(root->presentedViewController(), sheet.get());
    EXPECT_TRUE(sheet->isBeingPresented());
    EXPECT_FALSE(completed);
    drain();
    EXPECT_TRUE(completed);
    EXPECT_EQ(log, (std::vector<std::string>{"sheet didLoad", "sheet willAppear", "sheet didAppear"}));
    EXPECT_EQ(window->visibleViewController(), sheet.get());
    EXPECT_EQ(window->presentationChain(), (std::vector<ViewController*>{root.get(), sheet.get()}));
}

TEST_F(ViewControllerTest, RefusesToPresentFromAControllerThatAlreadyPresents) {
    auto root = show(screen("root"));
    auto first = screen("first");
    root->present(first, false);
    bool completed = false;
    root->present(screen("second"), false, [&] { completed = true; });

    EXPECT_FALSE(completed);
    EXPECT_EQ(root->presentedViewController(), first.get());
    ASSERT_EQ(ui::warningLog().size(), 1u);
    EXPECT_NE(ui::warningLog()[0].find("which is already presenting"), std::string::npos);
}

TEST_F(ViewControllerTest, RefusesToPresentFromAViewOutsideTheWindow) {
    auto detached = screen("detached");
    detached->present(screen("sheet"), false);
    EXPECT_EQ(detached->presentedViewController(), nullptr);
    ASSERT_EQ(ui::warningLog().size(), 1u);
    EXPECT_NE(ui::warningLog()[0].find("not in the window hierarchy"), std::string::npos);
}

TEST_F(ViewControllerTest, ChildrenPresentThroughTheirTopmostAncestor) {
    auto top = screen("top");
    auto navigation = show(std::make_shared<ui::NavigationController>(top));
    auto sheet = screen("sheet");
    top->present(sheet, false);

    EXPECT_EQ(sheet->presentingViewController(), navigation.get());
    EXPECT_EQ(top->presentedViewController(), sheet.get());
    EXPECT_EQ(navigation->presentedViewController(), sheet.get());
}

TEST_F(ViewControllerTest, DismissingDestroysThePresentedControllerAndWhatItPresents) {
    auto root = show(screen("root"));
    auto sheet = screen("sheet");
    auto alert = screen("alert");
    root->present(sheet, false);
    sheet->present(alert, false);
    std::weak_ptr<Screen> weakSheet = sheet, weakAlert = alert;
    sheet.reset();
    alert.reset();

    bool completed = false;
    root->dismiss(true, [&] { completed = true; });
    EXPECT_FALSE(weakSheet.expired()) << "the sheet stays until the animation ends";
    drain();
    EXPECT_TRUE(completed);
    EXPECT_TRUE(weakSheet.expired());
    EXPECT_TRUE(weakAlert.expired());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(ui::deinitRecord(), (std::vector<std::string>{"Screen", "Screen"}));
}

// A controller that closes what it presents when the window's size class changes, as a compact-only sheet does.
class ClosingOnWidth : public ViewController {
public:
    explicit ClosingOnWidth(std::vector<std::string>& log) : log_(log) {}
    void viewWillTransitionToSize(ui::CGSize size, ui::TransitionCoordinator& coordinator) override {
        ViewController::viewWillTransitionToSize(size, coordinator);
        log_.push_back("root willTransition");
    }
    void traitCollectionDidChange(const ui::TraitCollection& previous) override {
        ViewController::traitCollectionDidChange(previous);
        if (presentedViewController()) dismiss(false);
    }

private:
    std::vector<std::string>& log_;
};

// The sheet hears of the new size; then the root frees it as it hears of the new size class, and the freed
// sheet is told nothing more.
TEST_F(ViewControllerTest, AControllerMayDismissWhatItPresentsAsTheWindowChangesSizeClass) {
    class Listener : public ViewController {
    public:
        explicit Listener(std::vector<std::string>& log) : log_(log) {}
        void viewWillTransitionToSize(ui::CGSize, ui::TransitionCoordinator&) override { log_.push_back("sheet size"); }
        void traitCollectionDidChange(const ui::TraitCollection&) override { log_.push_back("sheet traits"); }

    private:
        std::vector<std::string>& log_;
    };
    auto root = show(std::make_shared<ClosingOnWidth>(log));
    window->resize({390, 844});
    auto sheet = std::make_shared<Listener>(log);
    root->present(sheet, false);
    std::weak_ptr<Listener> weakSheet = sheet;
    sheet.reset();
    log.clear();
    window->resize({1024, 768});
    EXPECT_TRUE(weakSheet.expired());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"root willTransition", "sheet size"}));
    EXPECT_EQ(window->traitCollection().horizontalSizeClass, ui::SizeClass::regular);
}

TEST_F(ViewControllerTest, APresentedControllerDismissesItselfThroughItsPresenter) {
    auto root = show(screen("root"));
    auto sheet = screen("sheet");
    root->present(sheet, false);
    sheet->dismiss(false);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(sheet->presentingViewController(), nullptr);
}

TEST_F(ViewControllerTest, SheetsDismissedByTheUserTellTheirDelegate) {
    struct Delegate : ui::View, ui::AdaptivePresentationControllerDelegate {
        bool allow = true;
        int dismissed = 0;
        bool presentationControllerShouldDismiss(ui::PresentationController&) override { return allow; }
        void presentationControllerDidDismiss(ui::PresentationController&) override { ++dismissed; }
    };
    auto delegate = std::make_shared<Delegate>();
    auto root = show(screen("root"));
    auto sheet = screen("sheet");
    sheet->presentationController()->delegate = delegate.get();
    root->present(sheet, false);

    delegate->allow = false;
    EXPECT_FALSE(ui::userDismissSheet(*sheet));
    delegate->allow = true;
    sheet->isModalInPresentation = true;
    EXPECT_FALSE(ui::userDismissSheet(*sheet));
    sheet->isModalInPresentation = false;
    EXPECT_TRUE(ui::userDismissSheet(*sheet));
    drain();
    EXPECT_EQ(delegate->dismissed, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ViewControllerTest, NavigationPushAndPopMoveAppearanceAndReleaseThePopped) {
    auto first = screen("first");
    auto navigation = show(std::make_shared<ui::NavigationController>(first));
    auto second = screen("second");
    std::weak_ptr<Screen> weakSecond = second;
    log.clear();

    navigation->pushViewController(second, true);
    EXPECT_EQ(navigation->topViewController(), second.get());
    EXPECT_EQ(second->navigationController(), navigation.get());
    EXPECT_EQ(window->visibleViewController(), second.get());
    second.reset();
    navigation->popViewController(true);

    EXPECT_EQ(log, (std::vector<std::string>{"first willDisappear", "first didDisappear", "second didLoad",
                                             "second willAppear", "second didAppear", "second willDisappear",
                                             "second didDisappear", "first willAppear", "first didAppear"}));
    EXPECT_TRUE(weakSecond.expired());
    EXPECT_EQ(navigation->popViewController(true), nullptr) << "the root stays";

    first->setToolbarItems({ui::BarButtonItem::withTitle("Delete", ui::BarButtonItem::Style::plain, nullptr, "delete:")},
                           false);
    navigation->setToolbarHidden(false, true);
    EXPECT_EQ(navigation->toolbar().childNodes().size(), 1u) << "the toolbar shows the top's items";
    EXPECT_EQ(first->view().frame.size.height, 768 - 50 - 50);
}

TEST_F(ViewControllerTest, TabsAskTheirDelegateAndMoveAppearance) {
    struct Delegate : ui::View, ui::TabBarControllerDelegate {
        bool allowSockets = false;
        int selections = 0;
        bool tabBarControllerShouldSelect(ui::TabBarController& tabs, ViewController& controller) override {
            return allowSockets || &controller != tabs.viewControllers()[1].get();
        }
        void tabBarControllerDidSelect(ui::TabBarController&, ViewController&) override { ++selections; }
    };
    auto delegate = std::make_shared<Delegate>();
    auto tabs = std::make_shared<ui::TabBarController>();
    auto history = screen("history"), sockets = screen("sockets");
    history->tabBarItem = std::make_shared<ui::TabBarItem>("History", ui::Image::systemName("list.bullet"), 0);
    tabs->setViewControllers({history, sockets}, false);
    tabs->delegate = delegate.get();
    show(tabs);
    log.clear();

    tabs->userSelectTab(1);
    EXPECT_EQ(tabs->selectedIndex(), 0u) << "the delegate refused";
    delegate->allowSockets = true;
    tabs->userSelectTab(1);
    EXPECT_EQ(window->visibleViewController(), sockets.get());
    EXPECT_EQ(delegate->selections, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"history willDisappear", "history didDisappear", "sockets didLoad",
                                             "sockets willAppear", "sockets didAppear"}));
}

TEST_F(ViewControllerTest, SplitCollapsesToItsCompactColumnInCompactWidth) {
    auto split = std::make_shared<ui::SplitViewController>(ui::SplitViewController::Style::doubleColumn);
    auto sidebar = screen("sidebar"), content = screen("content"), compact = screen("compact");
    split->setViewController(sidebar, ui::SplitViewController::Column::primary);
    split->setViewController(content, ui::SplitViewController::Column::secondary);
    split->setViewController(compact, ui::SplitViewController::Column::compact);
    show(split);
    EXPECT_FALSE(split->isCollapsed());
    EXPECT_EQ(window->visibleViewController(), content.get());
    EXPECT_NE(content->navigationController(), nullptr) << "columns get navigation controllers";

    window->resize({390, 844});
    EXPECT_TRUE(split->isCollapsed());
    EXPECT_EQ(window->visibleViewController(), compact.get());
    EXPECT_TRUE(compact->isVisible());
    EXPECT_FALSE(content->isVisible());
}

}  // namespace

TEST_F(ViewControllerTest, ANavigationControllerInASheetLaysOutItsBarAndTop) {
    auto root = show(screen("root"));
    struct Case {
        const char* name;
        bool animated;
        bool nested;  // inside a plain controller that is presented
    };
    for (const Case& c : {Case{"direct", false, false}, Case{"animated", true, false}, Case{"nested", false, true}}) {
        SCOPED_TRACE(c.name);
        auto top = screen("top");
        auto navigation = std::make_shared<ui::NavigationController>(top);
        std::shared_ptr<ui::ViewController> presented = navigation;
        if (c.nested) {
            auto holder = screen("holder");
            holder->addChild(navigation);
            ui::View& inner = navigation->view();
            inner.translatesAutoresizingMaskIntoConstraints = false;
            holder->view().addSubview(navigation->viewShared());
            ui::LayoutConstraint::activate({
                inner.topAnchor().constraint(holder->view().topAnchor()),
                inner.bottomAnchor().constraint(holder->view().bottomAnchor()),
                inner.leadingAnchor().constraint(holder->view().leadingAnchor()),
                inner.trailingAnchor().constraint(holder->view().trailingAnchor()),
            });
            navigation->didMoveToParent(holder.get());
            presented = holder;
        }
        root->present(presented, c.animated);
        drain();
        const ui::CGRect sheet = navigation->view().bounds();
        ASSERT_GT(sheet.size.width, 0);
        EXPECT_EQ(navigation->navigationBar().frame, ui::CGRect::make(0, 0, sheet.size.width, 50));
        EXPECT_EQ(top->view().frame, ui::CGRect::make(0, 50, sheet.size.width, sheet.size.height - 50));
        root->dismiss(false);
        drain();
    }
}

// Buttons shown in a bar take the size of their content, also when their title comes after the bar was laid out.
TEST_F(ViewControllerTest, BarButtonsOfCustomViewsTakeTheSizeOfTheirContent) {
    auto root = show(std::make_shared<ui::ViewController>());
    auto top = std::make_shared<ui::ViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(top);
    auto button = std::make_shared<ui::Button>();
    button->configuration = ui::ButtonConfiguration::plain();
    top->navigationItem().leftBarButtonItems = {ui::BarButtonItem::withCustomView(button)};
    root->present(navigation, false);
    drain();
    window->layoutIfNeeded();
    auto configuration = ui::ButtonConfiguration::borderedProminent();
    configuration.title = "Request";
    button->configuration = configuration;
    window->layoutIfNeeded();
    EXPECT_GT(button->frame.size.width, 40);
    EXPECT_GT(button->frame.size.height, 20);
    EXPECT_EQ(button->frame.size, button->intrinsicContentSize());
}
