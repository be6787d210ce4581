// Menus, deferred menu elements and key commands travelling the responder chain.
#include "Platform/UI/Menu.h"

#include <gtest/gtest.h>

#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/WindowFixture.h"

namespace {

using ui::Action;
using ui::Menu;

class CommandsTest : public WindowFixture {};

TEST_F(CommandsTest, UncachedDeferredElementsAreBuiltOnEveryOpenAndCachedOnesOnce) {
    int uncachedBuilds = 0, cachedBuilds = 0;
    std::string flag = "Red";
    auto uncached = ui::DeferredMenuElement::uncached([&](auto completion) {
        ++uncachedBuilds;
        auto item = Action::make(flag, std::nullopt, [](Action&) {});
        item->state = ui::MenuElementState::on;
        completion({item});
    });
    auto cached = ui::DeferredMenuElement::cached([&](auto completion) {
        ++cachedBuilds;
        completion({Action::make("Columns", std::nullopt, [](Action&) {})});
    });
    auto menu = Menu::make("", {uncached, cached});

    EXPECT_EQ(ui::menuTitles(*menu), (std::vector<std::string>{"Red", "Columns"}));
    flag = "Blue";
    EXPECT_EQ(ui::menuEntries(*menu)[0], (ui::MenuEntry{"Blue", ui::MenuElementState::on}));
    EXPECT_EQ(uncachedBuilds, 2);
    EXPECT_EQ(cachedBuilds, 1);
}

TEST_F(CommandsTest, AProviderThatCompletesLaterIsLoadingUntilItDelivers) {
    ui::DeferredMenuElement::Completion later;
    auto deferred = ui::DeferredMenuElement::uncached([&](auto completion) { later = completion; });
    EXPECT_TRUE(deferred->resolve().empty());
    EXPECT_TRUE(deferred->isLoading());
    EXPECT_EQ(deferred->deliveries(), 0u);
    later({Action::make("Share Body", std::nullopt, [](Action&) {})});
    EXPECT_FALSE(deferred->isLoading());
    EXPECT_EQ(deferred->deliveries(), 1u);
    ASSERT_EQ(deferred->delivered().size(), 1u);
    EXPECT_EQ(deferred->delivered()[0]->title, "Share Body");
    // The next opening asks again: an answer to the earlier request does not end the newer one's loading.
    auto earlier = later;
    deferred->resolve();
    earlier({});
    EXPECT_TRUE(deferred->isLoading());
}

TEST_F(CommandsTest, ChoosingAPathFollowsSubmenusAndInlineSections) {
    std::vector<std::string> chosen;
    auto record = [&](const std::string& title) {
        return Action::make(title, std::nullopt, [&chosen](Action& action) { chosen.push_back(action.title); });
    };
    auto disabled = record("Delete");
    disabled->attributes = ui::MenuElementAttributes{.disabled = true};
    auto hidden = record("Secret");
    hidden->attributes = ui::MenuElementAttributes{.hidden = true};
    auto flags = Menu::make("Flag", {record("Red"), record("Blue")});
    auto section = Menu::make("", {record("Copy URL"), disabled, hidden}, {.displayInline = true});
    auto menu = Menu::make("", {section, flags});

    EXPECT_EQ(ui::menuTitles(*menu), (std::vector<std::string>{"Copy URL", "Delete", "Flag"}));
    EXPECT_TRUE(ui::chooseMenuPath(*menu, {"Flag", "Blue"}));
    EXPECT_TRUE(ui::chooseMenuPath(*menu, {"Copy URL"}));
    EXPECT_FALSE(ui::chooseMenuPath(*menu, {"Delete"})) << "disabled";
    EXPECT_FALSE(ui::chooseMenuPath(*menu, {"Secret"})) << "hidden";
    EXPECT_FALSE(ui::chooseMenuPath(*menu, {"Flag"})) << "a submenu is not an action";
    EXPECT_EQ(chosen, (std::vector<std::string>{"Blue", "Copy URL"}));
}

// A screen with a text field that answers done: and offers Escape and Delete as key commands.
class FormController : public ui::ViewController {
public:
    FormController() {
        defineAction("done:", [this](ui::Sender) { log.push_back("done"); });
        defineAction("delete:", [this](ui::Sender) { log.push_back("delete"); });
        defineAction("find:", [this](ui::Sender) { log.push_back("find"); });
    }
    void viewDidLoad() override {
        field = std::make_shared<ui::TextField>();
        view().addSubview(field);
    }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override {
        return {ui::KeyCommand::make("Close", "done:", ui::KeyInput::escape),
                ui::KeyCommand::make("Delete", "delete:", ui::KeyInput::deleteBackward)};
    }
    std::shared_ptr<ui::TextField> field;
    std::vector<std::string> log;
};

TEST_F(CommandsTest, KeyCommandsTravelTheResponderChainAndFieldsTakeEditingKeysFirst) {
    auto form = std::make_shared<FormController>();
    show(std::make_shared<ui::NavigationController>(form));

    EXPECT_TRUE(window->pressKey(ui::KeyInput::deleteBackward)) << "no first responder: the screen's command";
    ui::userType(*form->field, "ab");
    EXPECT_TRUE(window->pressKey(ui::KeyInput::deleteBackward));
    EXPECT_TRUE(window->pressKey(ui::KeyInput::leftArrow));
    EXPECT_EQ(form->field->text(), "a") << "the field took Delete";
    EXPECT_TRUE(window->pressKey(ui::KeyInput::escape)) << "from the field up to its screen";
    EXPECT_FALSE(window->pressKey("q", ui::KeyModifier::command)) << "nobody offers it";
    EXPECT_EQ(form->log, (std::vector<std::string>{"delete", "done"}));
}

TEST_F(CommandsTest, EscapeThatNothingTakesDismissesThePresentedPopover) {
    auto root = show(std::make_shared<ui::ViewController>());
    auto present = [&](std::shared_ptr<ui::ViewController> popover) {
        popover->modalPresentationStyle = ui::ModalPresentationStyle::popover;
        popover->popoverPresentationController()->sourceView = &root->view();
        root->present(popover, false);
        drain();
        return popover;
    };
    present(std::make_shared<ui::ViewController>());
    EXPECT_FALSE(ui::userPressKey(*window, "x"));
    EXPECT_EQ(window->presentationChain().size(), 2u);
    EXPECT_TRUE(ui::userPressKey(*window, ui::KeyInput::escape));
    drain();
    EXPECT_EQ(window->presentationChain().size(), 1u);

    // A screen in the popover that takes Escape keeps it open.
    auto form = std::make_shared<FormController>();
    present(form);
    EXPECT_TRUE(ui::userPressKey(*window, ui::KeyInput::escape));
    drain();
    EXPECT_EQ(form->log, std::vector<std::string>{"done"});
    EXPECT_EQ(window->presentationChain().size(), 2u);
    root->dismiss(false);
    drain();

    // A sheet is not a popover.
    root->present(std::make_shared<ui::ViewController>(), false);
    drain();
    EXPECT_FALSE(ui::userPressKey(*window, ui::KeyInput::escape));
    EXPECT_EQ(window->presentationChain().size(), 2u);
}

TEST_F(CommandsTest, MainMenuCommandsReachTheFirstScreenThatAnswersThem) {
    auto form = std::make_shared<FormController>();
    show(form);
    ui::Application::shared().mainMenu =
        Menu::make("", {Menu::make("Edit", {ui::KeyCommand::make("Find", "find:", "f", ui::KeyModifier::command)})});
    EXPECT_TRUE(window->pressKey("f", ui::KeyModifier::command));
    EXPECT_TRUE(ui::chooseMenuPath(*ui::Application::shared().mainMenu, {"Edit", "Find"}));
    ui::Application::shared().mainMenu = nullptr;
    EXPECT_EQ(form->log, (std::vector<std::string>{"find", "find"}));
}

TEST_F(CommandsTest, ControlsSendActionsToTargetsOrAlongTheChain) {
    auto form = std::make_shared<FormController>();
    show(form);
    auto button = std::make_shared<ui::Button>(ui::ButtonType::system);
    form->view().addSubview(button);
    button->addTarget(nullptr, "done:", ui::ControlEvent::touchUpInside);
    button->userTap();
    button->isEnabled = false;
    button->userTap();
    EXPECT_EQ(form->log, (std::vector<std::string>{"done"}));

    auto item = ui::BarButtonItem::withTitle("Find", ui::BarButtonItem::Style::plain, form.get(), "find:");
    item->userTap();
    EXPECT_EQ(form->log.back(), "find");
}

}  // namespace
