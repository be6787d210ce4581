// What lies behind a modal presentation takes no input; alerts take the keyboard in their first field and answer
// Return and Escape; the keyboard goes back to the field that had it when a presentation goes; Return in a
// search bar ends its editing.

#include <gtest/gtest.h>

#include "Platform/UI/AlertController.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/Modality.h"
#include "Platform/UI/WindowFixture.h"

namespace {

// A screen with a button that counts its taps, a switch and a field.
class Form : public ui::ViewController {
public:
    void viewDidLoad() override {
        button->addAction(ui::Action::make("Go", std::nullopt, [this](ui::Action&) { ++taps; }), ui::ControlEvent::touchUpInside);
        view().addSubview(button);
        view().addSubview(toggle);
        view().addSubview(field);
    }
    std::shared_ptr<ui::Button> button = std::make_shared<ui::Button>();
    std::shared_ptr<ui::Switch> toggle = std::make_shared<ui::Switch>();
    std::shared_ptr<ui::TextField> field = std::make_shared<ui::TextField>();
    int taps = 0;
};

class KeyboardTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        root = show(std::make_shared<Form>());
    }

    // A person's whole reach into the screen behind: a tap on its button, a flip of its switch.
    bool behindTakesInput() {
        const int before = root->taps;
        const bool on = root->toggle->isOn();
        root->button->userTap();
        root->toggle->userToggle();
        const bool took = root->taps != before;
        EXPECT_EQ(root->toggle->isOn() != on, took) << "the button and the switch disagree";
        return took;
    }

    std::shared_ptr<Form> root;
};

TEST_F(KeyboardTest, ModalPresentationsLeaveNothingBehindThemReachable) {
    struct Case {
        const char* name;
        ui::ModalPresentationStyle style;
        bool undimmedMedium;
        bool behindTakesInput;
    };
    const Case cases[] = {
        {"sheet", ui::ModalPresentationStyle::pageSheet, false, false},
        {"full screen", ui::ModalPresentationStyle::fullScreen, false, false},
        {"popover", ui::ModalPresentationStyle::popover, false, false},
        {"medium sheet leaving the screen behind undimmed", ui::ModalPresentationStyle::pageSheet, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto presented = std::make_shared<Form>();
        presented->modalPresentationStyle = c.style;
        if (c.undimmedMedium) {
            auto* sheet = presented->sheetPresentationController();
            sheet->detents = {ui::SheetPresentationController::Detent::medium, ui::SheetPresentationController::Detent::large};
            sheet->selectedDetentIdentifier = ui::SheetPresentationController::Detent::medium;
            sheet->largestUndimmedDetentIdentifier = ui::SheetPresentationController::Detent::medium;
        }
        root->present(presented, true);
        drain();
        EXPECT_EQ(ui::inputFloor(*window), c.behindTakesInput ? 0u : 1u);
        EXPECT_EQ(behindTakesInput(), c.behindTakesInput);
        presented->button->userTap();
        EXPECT_EQ(presented->taps, 1) << "the presented screen takes its taps";
        if (c.undimmedMedium) {
            // Pulled up to its large detent, the sheet dims the screen behind and takes its input away.
            ASSERT_TRUE(presented->sheetPresentationController()->userSelectDetent(ui::SheetPresentationController::Detent::large));
            EXPECT_FALSE(behindTakesInput());
        }
        presented->dismiss(true);
        drain();
        EXPECT_EQ(ui::inputFloor(*window), 0u);
        EXPECT_TRUE(behindTakesInput());
    }
}

TEST_F(KeyboardTest, AFieldBehindAPresentationCannotTakeTheKeyboardFromAPerson) {
    root->present(std::make_shared<Form>(), false);
    EXPECT_FALSE(ui::acceptsUserInput(*root->field));
    // Typed keys go to the first responder, which the presentation took from the screen behind.
    EXPECT_EQ(ui::firstResponder(), nullptr);
    window->pressKey("x");
    EXPECT_EQ(root->field->text(), "");
}

// An alert as the app's prompts build them: fields, then "Cancel" and "OK".
struct Prompt {
    std::shared_ptr<ui::AlertController> alert;
    std::vector<std::string> log;
};

std::shared_ptr<Prompt> makePrompt(int fields, bool okEnabled = true) {
    auto prompt = std::make_shared<Prompt>();
    prompt->alert = ui::AlertController::make("Add Resolution", std::nullopt, ui::AlertController::Style::alert);
    for (int i = 0; i < fields; ++i) prompt->alert->addTextField();
    ui::Weak<ui::AlertController> weak(prompt->alert.get());
    Prompt* p = prompt.get();
    prompt->alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel, [p](ui::AlertAction&) { p->log.push_back("cancel"); }));
    auto ok = ui::AlertAction::make("OK", ui::AlertAction::Style::standard, [p, weak](ui::AlertAction&) {
        std::string entry = "ok";
        for (const auto& field : weak->textFields()) entry += " " + field->text().value_or("");
        p->log.push_back(entry);
    });
    ok->isEnabled = okEnabled;
    prompt->alert->addAction(ok);
    return prompt;
}

TEST_F(KeyboardTest, AnAlertsFirstFieldTakesTheKeyboardAndReturnTakesOK) {
    auto prompt = makePrompt(2);
    root->present(prompt->alert, true);
    drain();
    const auto& fields = prompt->alert->textFields();
    ASSERT_TRUE(fields[0]->isFirstResponder()) << "typing goes into the first field as the alert shows";
    window->pressKey("h");
    window->pressKey("1");
    // Tab: the page moves the focus, and the second field takes the keyboard.
    ASSERT_TRUE(fields[1]->becomeFirstResponder());
    for (const char* key : {"1", "2", "7"}) window->pressKey(key);
    EXPECT_TRUE(window->pressKey(ui::KeyInput::enter));
    drain();
    EXPECT_EQ(prompt->log, (std::vector<std::string>{"ok h1 127"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(KeyboardTest, ReturnAndEscapeTakeTheAlertsActionsAndNeverADisabledOrDestructiveOne) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ui::AlertController>(std::vector<std::string>&)> make;
        std::string key;
        std::vector<std::string> performed;  // empty: the alert stays
    };
    auto confirmation = [](ui::AlertAction::Style style) {
        return [style](std::vector<std::string>& log) {
            auto alert = ui::AlertController::make("Clear history", std::nullopt, ui::AlertController::Style::alert);
            alert->addAction(ui::AlertAction::make("Clear", style, [&log](ui::AlertAction&) { log.push_back("clear"); }));
            alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel, [&log](ui::AlertAction&) { log.push_back("cancel"); }));
            return alert;
        };
    };
    auto okAlert = [](std::vector<std::string>& log) {
        auto alert = ui::AlertController::make("Invalid target", std::nullopt, ui::AlertController::Style::alert);
        alert->addAction(ui::AlertAction::make("OK", ui::AlertAction::Style::cancel, [&log](ui::AlertAction&) { log.push_back("ok"); }));
        return alert;
    };
    auto emptyPrompt = [](std::vector<std::string>& log) {
        auto alert = ui::AlertController::make("Enter Code", std::nullopt, ui::AlertController::Style::alert);
        alert->addTextField();
        alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel, [&log](ui::AlertAction&) { log.push_back("cancel"); }));
        auto ok = ui::AlertAction::make("OK", ui::AlertAction::Style::standard, [&log](ui::AlertAction&) { log.push_back("ok"); });
        ok->isEnabled = false;
        alert->addAction(ok);
        return alert;
    };
    auto preferredDestructive = [](std::vector<std::string>& log) {
        auto alert = ui::AlertController::make("Remove Pairing", std::nullopt, ui::AlertController::Style::alert);
        auto remove = ui::AlertAction::make("Remove", ui::AlertAction::Style::destructive, [&log](ui::AlertAction&) { log.push_back("remove"); });
        alert->addAction(remove);
        alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
        alert->preferredAction = remove;
        return alert;
    };
    const Case cases[] = {
        {"Return on a default confirmation", confirmation(ui::AlertAction::Style::standard), ui::KeyInput::enter, {"clear"}},
        {"Return on a destructive confirmation", confirmation(ui::AlertAction::Style::destructive), ui::KeyInput::enter, {}},
        {"Escape on a destructive confirmation", confirmation(ui::AlertAction::Style::destructive), ui::KeyInput::escape, {"cancel"}},
        {"Return on an OK alert", okAlert, ui::KeyInput::enter, {"ok"}},
        {"Escape on an OK alert", okAlert, ui::KeyInput::escape, {"ok"}},
        {"Return in a prompt whose OK is disabled", emptyPrompt, ui::KeyInput::enter, {}},
        {"Escape in a prompt whose OK is disabled", emptyPrompt, ui::KeyInput::escape, {"cancel"}},
        {"Return on a preferred destructive action", preferredDestructive, ui::KeyInput::enter, {"remove"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        auto alert = c.make(log);
        root->present(alert, true);
        drain();
        EXPECT_TRUE(ui::userPressKey(*window, c.key)) << "the alert takes the key even when it does nothing with it";
        drain();
        EXPECT_EQ(log, c.performed);
        EXPECT_EQ(root->presentedViewController() == nullptr, !c.performed.empty());
        if (root->presentedViewController()) {
            root->dismiss(false);
            drain();
        }
    }
}

TEST_F(KeyboardTest, TheKeyboardGoesBackToTheFieldThatHadItWhenAnAlertCloses) {
    ASSERT_TRUE(root->field->becomeFirstResponder());
    ui::userType(*root->field, "bad host");
    auto alert = ui::AlertController::make("Invalid target", std::nullopt, ui::AlertController::Style::alert);
    alert->addAction(ui::AlertAction::make("OK", ui::AlertAction::Style::cancel));
    root->present(alert, true);
    drain();
    EXPECT_FALSE(root->field->isFirstResponder());
    ASSERT_TRUE(alert->userTapAction("OK"));
    drain();
    EXPECT_TRUE(root->field->isFirstResponder());
    window->pressKey("!");
    EXPECT_EQ(root->field->text(), "bad host!");

    // Not when the field went meanwhile, nor when something else took the keyboard.
    auto prompt = makePrompt(1);
    root->present(prompt->alert, true);
    drain();
    root->field->removeFromSuperview();
    window->pressKey(ui::KeyInput::escape);
    drain();
    EXPECT_EQ(ui::firstResponder(), nullptr);
}

class Searcher : public ui::ViewController, public ui::SearchBarDelegate {
public:
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override { log.push_back("search " + bar.text()); }
    void searchBarTextDidEndEditing(ui::SearchBar& bar) override { log.push_back("end " + bar.text()); }
    std::vector<std::string> log;
};

TEST_F(KeyboardTest, ReturnInASearchBarSearchesAndEndsItsEditing) {
    auto bar = std::make_shared<ui::SearchBar>();
    auto searcher = std::make_shared<Searcher>();
    bar->delegate = searcher.get();
    root->view().addSubview(bar);
    ui::userType(bar->searchTextField(), "api");
    EXPECT_TRUE(window->pressKey(ui::KeyInput::enter));
    EXPECT_EQ(searcher->log, (std::vector<std::string>{"search api", "end api"}));
    EXPECT_FALSE(bar->searchTextField().isFirstResponder());
}

}  // namespace
