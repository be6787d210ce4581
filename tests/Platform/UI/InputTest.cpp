#include <gtest/gtest.h>

#include "Platform/UI/Gesture.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/WindowFixture.h"

namespace {

// A form with a field and a text view; it records the keyboard notifications it observes.
class FormController : public ui::ViewController {
public:
    void viewDidLoad() override {
        view().addSubview(field);
        view().addSubview(textView);
        auto& center = ui::NotificationCenter::defaultCenter();
        for (const auto& name : {ui::SystemNotification::keyboardWillShow, ui::SystemNotification::keyboardWillHide,
                                 ui::SystemNotification::keyboardDidHide}) {
            center.addObserver(this, name, [this](const ui::Notification& n) {
                const auto* frame = n.userInfo.get<ui::CGRect>(ui::SystemNotification::keyboardFrameEndUserInfoKey);
                const auto* duration = n.userInfo.get<double>(ui::SystemNotification::keyboardAnimationDurationUserInfoKey);
                const auto* curve = n.userInfo.get<std::int64_t>(ui::SystemNotification::keyboardAnimationCurveUserInfoKey);
                if (!frame || !duration || !curve) return;
                keyboard.push_back(n.name.substr(10, n.name.size() - 22) + " " + std::to_string(static_cast<int>(frame->minY())));
            });
        }
    }
    std::shared_ptr<ui::TextField> field = std::make_shared<ui::TextField>();
    std::shared_ptr<ui::TextView> textView = std::make_shared<ui::TextView>();
    std::vector<std::string> keyboard;
};

class InputTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        form = show(std::make_shared<FormController>());
    }
    std::shared_ptr<FormController> form;
};

TEST_F(InputTest, TypingReplacesTheSelectionAndUndoTakesBackWholeEdits) {
    ui::TextView& text = *form->textView;
    text.text = "GET / HTTP/1.1";
    ui::userType(text, "");
    EXPECT_EQ(text.selectedRange(), (ui::TextRange{14, 0})) << "text set in code leaves the caret at its end";
    text.setSelectedRange({4, 1});
    ui::userType(text, "/index.html");
    EXPECT_EQ(text.text, "GET /index.html HTTP/1.1");
    window->pressKey(ui::KeyInput::leftArrow);
    window->pressKey(ui::KeyInput::deleteBackward);
    EXPECT_EQ(text.text, "GET /index.htl HTTP/1.1");

    // Undo takes back the deletion, then the whole typed run with the replaced character; redo redoes it.
    EXPECT_TRUE(text.undo());
    EXPECT_EQ(text.text, "GET /index.html HTTP/1.1");
    EXPECT_TRUE(text.undo());
    EXPECT_EQ(text.text, "GET / HTTP/1.1");
    EXPECT_EQ(text.selectedRange(), (ui::TextRange{4, 1}));
    EXPECT_TRUE(text.redo());
    EXPECT_EQ(text.text, "GET /index.html HTTP/1.1");

    // A host that installs new text clears the history; multi-byte characters delete whole.
    text.text = "caf\xc3\xa9";
    text.undoManager().removeAllActions();
    EXPECT_FALSE(text.undo());
    window->pressKey(ui::KeyInput::deleteBackward);
    EXPECT_EQ(text.text, "caf");
}

TEST_F(InputTest, SingleLineFieldsDropLineBreaksAndSecureFieldsHideAndKeepTheirText) {
    ui::TextField& field = *form->field;
    ui::userType(field, "Host: a\r\nb");
    EXPECT_EQ(field.text(), "Host: ab");
    ui::Pasteboard::general().string = "x\ny";
    field.paste();
    EXPECT_EQ(field.text(), "Host: abxy");

    field.isSecureTextEntry = true;
    field.selectAll();
    field.copy();
    EXPECT_EQ(ui::Pasteboard::general().string, "x\ny") << "nothing is copied out of secure entry";
    EXPECT_EQ(ui::visibleTexts(form->view()), (std::vector<std::string>{"\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"}));
}

TEST_F(InputTest, TheKeyboardComesAndGoesWithTextInputsAndEndEditingHidesIt) {
    ui::userType(*form->field, "a");
    form->textView->becomeFirstResponder();
    EXPECT_TRUE(form->view().endEditing(false));
    EXPECT_EQ(ui::firstResponder(), nullptr);
    EXPECT_EQ(form->keyboard, (std::vector<std::string>{"WillShow 448", "WillShow 448", "WillHide 768"}));
    drain();
    EXPECT_EQ(form->keyboard.back(), "DidHide 768") << "did-hide follows on the next turn";

    // A notification with the frame of another type is ignored by the observer.
    ui::NotificationCenter::defaultCenter().post(ui::SystemNotification::keyboardWillShow, nullptr,
                                                 ui::UserInfo{{ui::SystemNotification::keyboardFrameEndUserInfoKey, 5}});
    EXPECT_EQ(form->keyboard.size(), 4u);
}

TEST_F(InputTest, EditMenuCommandsReachTheFocusedTextAndAreDisabledWithoutIt) {
    ui::Application::shared().launch();
    const auto& mainMenu = *ui::Application::shared().mainMenu;
    auto copyDisabled = [&] {
        for (const auto& child : mainMenu.children) {
            auto menu = std::dynamic_pointer_cast<ui::Menu>(child);
            if (!menu || menu->identifier != ui::MenuIdentifier::edit) continue;
            for (const auto& entry : ui::menuEntries(*menu)) {
                if (entry.title == "Copy") return entry.disabled;
            }
        }
        return false;
    };
    EXPECT_TRUE(copyDisabled()) << "no responder copies";
    ui::userType(*form->textView, "body");
    form->textView->selectAll();
    EXPECT_FALSE(copyDisabled());
    EXPECT_TRUE(window->pressKey("c", ui::KeyModifier::command));
    EXPECT_EQ(ui::Pasteboard::general().string, "body");
    EXPECT_TRUE(window->pressKey("z", ui::KeyModifier::command));
    EXPECT_EQ(form->textView->text, "");
}

TEST(NotificationTest, ObjectsAndUserInfoAreReadAsTheirOwnTypeOnly) {
    struct Status {
        int code;
    };
    ui::Notification note{"n", std::make_shared<Status>(Status{7}), ui::UserInfo{{"count", std::int64_t{3}}}};
    ASSERT_NE(note.objectAs<Status>(), nullptr);
    EXPECT_EQ(note.objectAs<Status>()->code, 7);
    EXPECT_EQ(note.objectAs<std::string>(), nullptr);
    EXPECT_EQ(*note.userInfo.get<std::int64_t>("count"), 3);
    EXPECT_EQ(note.userInfo.get<double>("count"), nullptr);
    EXPECT_EQ(note.userInfo.get<double>("missing"), nullptr);
}

TEST_F(InputTest, GesturesOnViewsAndBarItemsWithAMenuAndAnAction) {
    auto pane = std::make_shared<ui::View>(ui::CGRect::make(0, 100, 300, 200));
    form->view().addSubview(pane);
    auto button = ui::Button::make(ui::ButtonType::system, ui::Action::make("Go", std::nullopt, [](ui::Action&) {}));
    button->frame = ui::CGRect::make(10, 10, 80, 40);
    pane->addSubview(button);
    std::vector<std::string> seen;
    form->defineAction("tapped:", [&](ui::Sender sender) {
        auto* r = static_cast<ui::GestureRecognizer*>(sender);
        seen.push_back("tap " + std::to_string(static_cast<int>(r->location(&form->view()).y)));
    });
    pane->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(nullptr, "tapped:"));
    pane->addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>([&](ui::GestureRecognizer& r) {
        static const char* names[] = {"possible", "began", "changed", "ended"};
        seen.push_back(std::string(names[static_cast<int>(r.state())]) + " " + std::to_string(static_cast<int>(r.location().x)));
    }));
    ui::userTap(*pane, {50, 50});
    button->userTap();
    ui::userLongPress(*pane, {20, 20}, {{40, 20}});
    EXPECT_EQ(seen, (std::vector<std::string>{"tap 150", "began 20", "changed 40", "ended 40"}))
        << "the button keeps its tap from the pane's recognizer";

    int deleted = 0;
    auto item = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::trash,
                                                  ui::Action::make("", std::nullopt, [&](ui::Action&) { ++deleted; }));
    item->menu = ui::Menu::make("", {ui::Action::make("Clear History...", std::nullopt, [](ui::Action&) {})});
    EXPECT_EQ(item->userTap(), nullptr);
    EXPECT_EQ(deleted, 1);
    ASSERT_NE(item->userLongPress(), nullptr);
    EXPECT_EQ(ui::menuTitles(*item->userLongPress()), (std::vector<std::string>{"Clear History..."}));
}

}  // namespace
