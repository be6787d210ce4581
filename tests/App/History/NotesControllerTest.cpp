#include "App/History/NotesController.h"

#include <gtest/gtest.h>

#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/WindowFixture.h"

namespace tarn {
namespace {

class NotesControllerTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        root = show(std::make_shared<ui::ViewController>());
    }
    std::shared_ptr<NotesController> open(std::optional<std::string> notes) {
        auto editor = std::make_shared<NotesController>(std::move(notes));
        editor->edited = [this](const std::string& text) { reported.push_back(text); };
        root->present(std::make_shared<ui::NavigationController>(editor), true);
        drain();
        return editor;
    }
    // By the Close item, or by Escape while the text view edits.
    void close(NotesController& editor, bool byKey = false) {
        if (byKey) EXPECT_TRUE(window->pressKey(ui::KeyInput::escape));
        else editor.navigationItem().rightBarButtonItem()->userTap();
        drain();
    }
    std::shared_ptr<ui::ViewController> root;
    std::vector<std::string> reported;
};

TEST_F(NotesControllerTest, OnlyAChangeIsReportedAndOnlyWhenTheEditorHasGone) {
    struct Case {
        std::string name;
        std::optional<std::string> notes;
        std::vector<std::string> keys;  // typed text, "\b" deletes one character
        std::vector<std::string> reported;
        bool closedByEscape = false;
    };
    const Case cases[] = {
        {"opened and closed without a change, no notes", std::nullopt, {}, {}},
        {"opened and closed by Escape without a change", "kept", {}, {}, true},
        {"typed and deleted back to the start", "abc", {"d", "\b"}, {"abc"}},
        {"cleared, closed by Escape", "ab", {"\b", "\b"}, {""}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reported.clear();
        auto editor = open(c.notes);
        EXPECT_TRUE(editor->textView->isFirstResponder()) << "the keyboard comes up at once";
        EXPECT_EQ(editor->textView->text, c.notes.value_or(""));
        for (const auto& key : c.keys) {
            if (key == "\b") editor->textView->deleteBackward();
            else ui::userType(*editor->textView, key);
        }
        EXPECT_TRUE(reported.empty());
        close(*editor, c.closedByEscape);
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
}

TEST_F(NotesControllerTest, TheTextEndsAboveTheKeyboard) {
    auto editor = open("x");
    const ui::CGFloat safeBottom = editor->view().safeAreaInsets().bottom;
    EXPECT_EQ(editor->textView->textContainerInset->bottom, ui::keyboardHeight - safeBottom + 10);
    editor->textView->resignFirstResponder();
    drain();
    EXPECT_EQ(editor->textView->textContainerInset, (ui::EdgeInsets{10, 5, 10 - safeBottom, 5}));
    // A notice without the keyboard's frame, curve and duration leaves the insets alone.
    ui::NotificationCenter::defaultCenter().post(ui::SystemNotification::keyboardWillShow);
    EXPECT_EQ(editor->textView->textContainerInset->bottom, 10 - safeBottom);
    EXPECT_EQ(editor->navigationItem().title, "Notes");
}

}  // namespace
}  // namespace tarn
