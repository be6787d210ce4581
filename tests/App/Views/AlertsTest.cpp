#include "App/Views/Alerts.h"

#include <gtest/gtest.h>

#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/WindowFixture.h"

namespace {

using ui::AlertAction;
using ui::AlertController;

class Screen : public ui::ViewController {};

class AlertsTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        screen = show(std::make_shared<Screen>());
    }
    AlertController* alert() { return dynamic_cast<AlertController*>(screen->presentedViewController()); }
    std::shared_ptr<Screen> screen;
};

TEST_F(AlertsTest, AnAlertReplacesASheetOnceTheSheetIsGone) {
    auto sheet = std::make_shared<ui::NavigationController>(std::make_shared<Screen>());
    screen->present(sheet, false);
    tarn::showAlert(*screen, "Error", "File not found.");
    EXPECT_EQ(screen->presentedViewController(), sheet.get()) << "the sheet is still leaving";
    EXPECT_TRUE(sheet->isBeingDismissed());
    drain();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Error");
    EXPECT_EQ(alert()->message, "File not found.");
    EXPECT_EQ(ui::alertActionTitles(*alert()), (std::vector<std::string>{"OK"}));
    EXPECT_EQ(alert()->actions()[0]->style, AlertAction::Style::cancel);
    EXPECT_TRUE(ui::warningLog().empty());
}

TEST_F(AlertsTest, WithNothingPresentedTheAlertShowsAtOnce) {
    int handled = 0;
    tarn::showAlert(*screen, "Pairing Complete", std::nullopt, AlertController::Style::alert, std::nullopt,
                    [&](AlertAction&) { ++handled; });
    ASSERT_NE(alert(), nullptr);
    drain();
    EXPECT_TRUE(alert()->userTapAction("OK"));
    EXPECT_EQ(handled, 0) << "the handler runs once the alert is gone";
    drain();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(AlertsTest, ConfirmationCancelRunsOnlyTheCancelHandler) {
    std::vector<std::string> ran;
    tarn::showConfirmation(*screen, "Clear history", "All messages in history will be deleted. This action cannot be undone.",
                           "Clear", AlertAction::Style::destructive, AlertController::Style::alert, std::nullopt,
                           [&](AlertAction&) { ran.push_back("clear"); }, [&](AlertAction&) { ran.push_back("cancel"); });
    drain();
    EXPECT_EQ(ui::alertActionTitles(*alert()), (std::vector<std::string>{"Clear", "Cancel"}));
    EXPECT_EQ(alert()->actions()[0]->style, AlertAction::Style::destructive);
    alert()->userTapAction("Cancel");
    drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"cancel"}));
}

TEST_F(AlertsTest, OneFieldPromptEnablesOKOnlyWhileTheFieldHoldsText) {
    struct Case {
        std::string name;
        std::optional<std::string> text;
        bool enabledAtStart;
    };
    for (const Case& c : {Case{"absent", std::nullopt, false}, Case{"empty", "", false}, Case{"filled", "a.com", true}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> entered;
        tarn::showTextFieldAlert(*screen, "Add Host", std::nullopt, c.text, "Accepts wildcards * and ?",
                                 ui::TextAutocapitalizationType::none, ui::KeyboardType::URL, nullptr,
                                 [&](std::string text) { entered.push_back(text); });
        drain();
        ASSERT_NE(alert(), nullptr);
        auto ok = alert()->actions().back();
        ASSERT_EQ(ok->title, "OK");
        EXPECT_EQ(ok->isEnabled, c.enabledAtStart);
        ui::TextField& field = *alert()->textFields().front();
        EXPECT_EQ(field.placeholder, "Accepts wildcards * and ?");
        EXPECT_EQ(field.keyboardType, ui::KeyboardType::URL);

        if (!c.enabledAtStart) {
            ui::userType(field, "x");
            EXPECT_TRUE(ok->isEnabled);
            field.deleteBackward();
            EXPECT_FALSE(ok->isEnabled);
            ui::userType(field, "b.org");
        }
        alert()->userTapAction("OK");
        drain();
        ASSERT_EQ(entered.size(), 1u);
        EXPECT_EQ(entered[0], c.enabledAtStart ? "a.com" : "b.org");
    }
}

TEST_F(AlertsTest, OneFieldPromptOrdersTheExtraActionFirst) {
    auto extra = AlertAction::make("Remove", AlertAction::Style::destructive);
    tarn::showTextFieldAlert(*screen, "Edit Host", std::nullopt, "a.com", std::nullopt,
                             ui::TextAutocapitalizationType::none, ui::KeyboardType::URL, extra, [](std::string) {});
    drain();
    EXPECT_EQ(ui::alertActionTitles(*alert()), (std::vector<std::string>{"Remove", "Cancel", "OK"}));
}

TEST_F(AlertsTest, TwoFieldPromptAcceptsEmptyFields) {
    std::optional<std::pair<std::optional<std::string>, std::optional<std::string>>> received;
    tarn::showTextFieldsAlert(*screen, "Add Header", std::nullopt, std::nullopt, std::nullopt, "Name", "Value",
                              [&](auto first, auto second) { received = {first, second}; });
    drain();
    EXPECT_EQ(ui::alertActionTitles(*alert()), (std::vector<std::string>{"Cancel", "OK"}));
    EXPECT_TRUE(alert()->actions().back()->isEnabled);
    EXPECT_EQ(alert()->textFields()[1]->placeholder, "Value");
    EXPECT_EQ(alert()->textFields()[0]->autocapitalizationType, ui::TextAutocapitalizationType::none);
    alert()->userTapAction("OK");
    drain();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->first, "");
    EXPECT_EQ(received->second, "");
}

TEST_F(AlertsTest, PromptsFormNoCycleWithTheirActions) {
    std::weak_ptr<ui::ViewController> weakAlert;
    tarn::showTextFieldAlert(*screen, "Rename Editor", std::nullopt, "Editor", "Title",
                             ui::TextAutocapitalizationType::sentences, ui::KeyboardType::standard, nullptr,
                             [](std::string) {});
    drain();
    weakAlert = std::static_pointer_cast<ui::ViewController>(alert()->shared_from_this());
    alert()->userTapAction("Cancel");
    drain();
    EXPECT_TRUE(weakAlert.expired());
}

TEST_F(AlertsTest, PresentReplacingWithoutAnimationRunsTheCompletionAfterTheNewPresentation) {
    screen->present(std::make_shared<Screen>(), false);
    auto next = std::make_shared<Screen>();
    bool completed = false;
    tarn::presentReplacing(*screen, next, false, [&] {
        completed = true;
        EXPECT_EQ(screen->presentedViewController(), next.get());
    });
    EXPECT_TRUE(completed) << "nothing was animated, so nothing waited for the queue";
}

TEST_F(AlertsTest, ActionSheetsAnchorTheirPopover) {
    auto source = std::make_shared<ui::View>(ui::CGRect::make(30, 40, 10, 10));
    screen->view().addSubview(source);
    tarn::showAlert(*screen, "Share", std::nullopt, AlertController::Style::actionSheet, tarn::PopoverAnchor::view(*source));
    ui::PopoverPresentationController* popover = alert()->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->sourceView.get(), source.get());
    EXPECT_EQ(popover->sourceRect, ui::CGRect{}) << "no rectangle: zero size at the view's origin";
    screen->dismiss(false);

    auto item = ui::BarButtonItem::withTitle("Share", ui::BarButtonItem::Style::plain, nullptr, "share:");
    tarn::showAlert(*screen, "Share", std::nullopt, AlertController::Style::actionSheet, tarn::PopoverAnchor::barButtonItem(*item));
    EXPECT_EQ(alert()->popoverPresentationController()->barButtonItem.get(), item.get());
    screen->dismiss(false);

    tarn::showAlert(*screen, "Share", std::nullopt, AlertController::Style::actionSheet);
    EXPECT_EQ(alert()->popoverPresentationController()->sourceView.get(), &screen->view());
}

TEST_F(AlertsTest, ModalTestSheetSettingsAndEmbedding) {
    auto detail = std::make_shared<Screen>();
    auto navigation = std::make_shared<ui::NavigationController>(detail);
    EXPECT_FALSE(tarn::isPresentedModally(*navigation));
    tarn::configureSheetPresentation(*navigation);
    tarn::presentReplacing(*screen, navigation, true);
    EXPECT_TRUE(tarn::isPresentedModally(*navigation));
    EXPECT_TRUE(tarn::isPresentedModally(*detail)) << "asked of its parent";
    ui::SheetPresentationController& sheet = *navigation->sheetPresentationController();
    using Detent = ui::SheetPresentationController::Detent;
    EXPECT_EQ(sheet.detents, (std::vector<Detent>{Detent::medium, Detent::large}));
    EXPECT_EQ(sheet.selectedDetentIdentifier, Detent::medium);
    EXPECT_TRUE(sheet.prefersGrabberVisible);
    EXPECT_EQ(sheet.preferredCornerRadius, 30);

    auto child = std::make_shared<Screen>();
    tarn::embed(*screen, child);
    window->layoutSubviews();
    EXPECT_EQ(child->parent(), screen.get());
    EXPECT_EQ(child->view().frame, screen->view().bounds());

    auto commands = tarn::closeKeyCommands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0]->title, "Close");
    EXPECT_EQ(commands[0]->action, "done:");
    EXPECT_EQ(commands[0]->input, ui::KeyInput::escape);
    EXPECT_EQ(commands[0]->modifierFlags, ui::KeyModifier::none);
}

}  // namespace
