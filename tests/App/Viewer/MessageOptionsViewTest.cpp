#include "App/Viewer/MessageOptionsView.h"

#include <gtest/gtest.h>

#include "App/Capture/CaptureTesting.h"

namespace tarn {
namespace {

using Buttons = MessageOptionsView::Buttons;
using Mode = Message::Mode;

// The titles of the visible buttons, a marked one in brackets.
std::vector<std::string> visibleButtons(const MessageOptionsView& bar) {
    std::vector<std::string> shown;
    for (const auto& button : {bar.textButton, bar.listButton, bar.renderButton, bar.actionsButton, bar.sendButton,
                               bar.closeButton, bar.backButton, bar.nextButton}) {
        if (button->isHidden) continue;
        std::string name = button->currentTitle().value_or("");
        if (name.empty()) name = button->accessibilityLabel.value_or("?");
        const bool marked = button->configuration &&
                            button->configuration->style == ui::ButtonConfiguration::Style::borderedProminent &&
                            button != bar.sendButton && button != bar.closeButton;
        shown.push_back(marked ? "[" + name + "]" : name);
    }
    return shown;
}

class MessageOptionsViewTest : public ::testing::Test {
protected:
    test::TemporaryDirectory directory;
    Settings settings{std::make_shared<foundation::UserDefaults>(directory / "settings.plist")};
    MessageOptionsView bar{settings};
};

TEST_F(MessageOptionsViewTest, ModesAndTheirButtons) {
    EXPECT_EQ(visibleButtons(bar), std::vector<std::string>{"[Text]"});
    EXPECT_EQ(bar.label->text().value_or(""), "");

    struct Case {
        Mode mode;
        bool isListAvailable;
        std::optional<RenderKind> renderKind;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {Mode::render, true, RenderKind::image, {"Text", "List", "[Image]"}},
        {Mode::render, true, std::nullopt, {"Text", "List"}},
        {Mode::list, true, RenderKind::json, {"Text", "[List]", "JSON"}},
        {Mode::text, false, RenderKind::font, {"[Text]", "Font"}},
        {Mode::hex, true, RenderKind::xml, {"Text", "List", "XML"}},
    };
    for (const Case& c : cases) {
        bar.update(c.mode, c.isListAvailable, c.renderKind);
        EXPECT_EQ(visibleButtons(bar), c.expected);
        EXPECT_EQ(bar.mode, c.mode);
    }
}

TEST_F(MessageOptionsViewTest, TheTitleAndExtraButtonsAreExactlyWhatWasAsked) {
    bar.actionsButton->isHidden = false;
    bar.setTitle("200 OK", Buttons::send | Buttons::close);
    EXPECT_EQ(bar.label->text(), "200 OK");
    EXPECT_EQ(visibleButtons(bar), (std::vector<std::string>{"[Text]", "More", "Send", "Close"}));

    bar.setTitle(std::nullopt, Buttons::navigation);
    EXPECT_EQ(bar.label->text(), "");
    EXPECT_EQ(visibleButtons(bar), (std::vector<std::string>{"[Text]", "More", "Previous", "Next"}));

    bar.setTitle(std::nullopt, {});
    EXPECT_EQ(visibleButtons(bar), (std::vector<std::string>{"[Text]", "More"}));
}

}  // namespace
}  // namespace tarn
