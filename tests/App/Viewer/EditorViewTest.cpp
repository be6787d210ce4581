// The text view host: texts installed from the preparation queue (the last one wins), the theme and the
// appearance settings, the interaction modes and the keyboard accessory.

#include "App/Viewer/EditorView.h"

#include <future>

#include "App/Viewer/ViewerTesting.h"

namespace tarn {
namespace {

class EditorViewTest : public test::ViewerFixture {
protected:
    std::shared_ptr<EditorView> makeEditor() {
        auto editor = std::make_shared<EditorView>(settings);
        window->addSubview(editor);
        return editor;
    }

    void settleEditor(EditorView& editor) {
        for (int round = 0; round < 10; ++round) {
            editor.waitForPreparation();
            if (dispatch::pumpMain() + ui::MainQueue::shared().drain() == 0) return;
        }
    }

    static std::optional<ui::Color> colorAt(const HighlightedTextView& view, std::string_view piece) {
        const auto start = view.text.find(piece);
        for (const auto& run : view.runs())
            if (run.start <= start && start < run.end) return run.color;
        return std::nullopt;
    }
};

// The first text is prepared and on its way to the main queue when the second is set: only the second shows.
TEST_F(EditorViewTest, TheLastOfTwoQuickTextsWins) {
    auto editor = makeEditor();
    editor->setText("first", EditorView::Language::http);
    editor->waitForPreparation();
    std::promise<void> gate;
    editor->setText([held = gate.get_future().share()] {
        held.wait();
        return std::string("second");
    }, EditorView::Language::http);
    dispatch::pumpMain();
    EXPECT_EQ(editor->textView->text, "");

    gate.set_value();
    settleEditor(*editor);
    EXPECT_EQ(editor->textView->text, "second");
}

// The editor's text shown anew (the same text, on its way) while the person types into it: the edit stays and
// the caret with it; the text on its way never replaces what they typed, nor moves their caret.
TEST_F(EditorViewTest, WhatThePersonTypesWinsOverATextOnItsWay) {
    auto editor = makeEditor();
    editor->setInteraction(EditorView::Interaction::editable);
    const std::string request = "GET / HTTP/1.1\r\nHost: a\r\n";
    editor->setText(request, EditorView::Language::http);
    settleEditor(*editor);
    std::promise<void> gate;
    editor->setText([held = gate.get_future().share(), request] {
        held.wait();
        return request;
    }, EditorView::Language::http);
    HighlightedTextView& view = *editor->textView;
    ASSERT_TRUE(view.becomeFirstResponder());
    view.setSelectedRange({14, 0});
    ui::userType(view, "\r\nX-First: 1");
    gate.set_value();
    settleEditor(*editor);
    EXPECT_EQ(view.text, "GET / HTTP/1.1\r\nX-First: 1\r\nHost: a\r\n");
    EXPECT_EQ(view.selectedRange(), (ui::TextRange{26, 0}));

    // The same text set again once settled: only its colours are new.
    editor->setText(view.text, EditorView::Language::http);
    settleEditor(*editor);
    EXPECT_EQ(view.selectedRange(), (ui::TextRange{26, 0}));
    EXPECT_TRUE(view.undo()) << "the undo history stays";
}

// A large read-only text shows its first part while the rest is decoded, and grows into the whole in place:
// the first lines, then every line, with the scroll position, the selection and the blocks the renderer draws
// kept; the renderer is told the view is busy until then. An editable text waits for the whole (an edit of a part
// would be lost); a whole that does not begin with the part shown (the body changed meanwhile) is shown afresh.
TEST_F(EditorViewTest, ALargeTextShowsItsFirstPartThenGrowsIntoTheWhole) {
    std::string whole = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    for (int i = 0; whole.size() < 600000; ++i) whole += "line " + std::to_string(i) + " of the body\n";
    const auto busy = [](const HighlightedTextView& view) {
        foundation::Object p;
        view.encodeProperties(p);
        return p.contains("busy");
    };
    const struct {
        const char* name;
        bool editable;
        bool changed;
    } cases[] = {
        {"read-only", false, false},
        {"editable", true, false},
        {"changed meanwhile", false, true},
    };
    for (const auto& c : cases) {
        auto editor = makeEditor();
        editor->preparationLimits().maxHighlightTime = std::chrono::minutes(5);
        editor->setInteraction(c.editable ? EditorView::Interaction::editable : EditorView::Interaction::selectable);
        HighlightedTextView& view = *editor->textView;
        std::string before = whole;
        if (c.changed) before[100] = '#';
        std::promise<void> reached, gate;
        editor->setText(
            [&reached, held = gate.get_future().share(), &whole] {
                reached.set_value();
                held.wait();
                return whole;
            },
            EditorView::Language::http,
            [&before](std::size_t size) -> std::optional<TextViewStateQueue::TextStart> {
                return TextViewStateQueue::TextStart{before.substr(0, before.rfind('\n', size) + 1), before.size()};
            });
        // The first part is on the main queue before the rest is asked for.
        reached.get_future().wait();
        dispatch::pumpMain();
        ui::MainQueue::shared().drain();
        if (c.editable) {
            EXPECT_EQ(view.text, "") << c.name;
        } else {
            ASSERT_GT(view.text.size(), ui::TextView::kLargeTextSize) << c.name;
            ASSERT_LE(view.text.size(), kFirstPartSize) << c.name;
            EXPECT_TRUE(before.starts_with(view.text.get())) << c.name;
            EXPECT_TRUE(view.showsFirstPart() && busy(view)) << c.name;
            EXPECT_FALSE(view.runs().empty()) << c.name << ": its first lines are highlighted";
        }
        const auto firstBlocks = view.largeTextBlocks();
        if (firstBlocks) view.setRenderedBlocks(firstBlocks->identity, 3, 9);
        view.setSelectedRange({40, 5});
        view.setContentOffset({0, 300});

        gate.set_value();
        settleEditor(*editor);
        EXPECT_EQ(view.text, whole) << c.name;
        EXPECT_FALSE(view.showsFirstPart() || busy(view)) << c.name;
        EXPECT_EQ(view.highlighting(), Highlighting::complete) << c.name;
        if (c.editable) continue;
        const auto blocks = view.largeTextBlocks();
        ASSERT_TRUE(firstBlocks && blocks) << c.name;
        EXPECT_EQ(blocks->starts.back(), whole.size()) << c.name;
        if (c.changed) {
            EXPECT_NE(blocks->identity, firstBlocks->identity) << c.name;
            EXPECT_EQ(view.selectedRange(), (ui::TextRange{0, 0})) << c.name;
            EXPECT_LE(view.contentOffset().y, 0) << c.name;
        } else {
            EXPECT_EQ(blocks->identity, firstBlocks->identity) << c.name;
            EXPECT_EQ(view.renderedBlocks(), (std::pair<std::size_t, std::size_t>{3, 9})) << c.name;
            EXPECT_EQ(view.selectedRange(), (ui::TextRange{40, 5})) << c.name;
            EXPECT_EQ(view.contentOffset().y, 300) << c.name;
        }
    }
}

// A large read-only text is sent in parts: the runs sent are those of the part, from its start.
TEST_F(EditorViewTest, ALargeTextsRunsAreSentForThePartSent) {
    auto editor = makeEditor();
    editor->setInteraction(EditorView::Interaction::selectable);
    std::string text;
    for (int i = 0; text.size() <= ui::TextView::kLargeTextSize; ++i) text += "{\"id\": " + std::to_string(i) + "}\n";
    editor->setText(text, EditorView::Language::json);
    settleEditor(*editor);
    HighlightedTextView& view = *editor->textView;
    ASSERT_EQ(view.text, text);
    ASSERT_EQ(view.highlighting(), Highlighting::complete);
    const auto blocks = view.largeTextBlocks();
    ASSERT_TRUE(blocks);
    // The runs sent, as the text of each and its look's colour.
    const auto sent = [&view] {
        foundation::Object p;
        view.encodeProperties(p);
        const std::string part = *p.find("shown")->get<foundation::Object>()->find("text")->get<std::string>();
        const std::string& runs = *p.find("runs")->get<std::string>();
        std::vector<std::pair<std::string, std::string>> result;
        std::vector<std::size_t> values;
        for (std::size_t at = 0; at < runs.size();) {
            const std::size_t comma = std::min(runs.find(',', at), runs.size());
            values.push_back(std::stoul(runs.substr(at, comma - at), nullptr, 36));
            at = comma + 1;
        }
        const auto& looks = *p.find("runLooks")->get<foundation::Array>();
        for (std::size_t i = 0; i + 2 < values.size(); i += 3) {
            const auto* color = looks.at(values[i + 2]).get<foundation::Object>()->find("color");
            result.emplace_back(part.substr(values[i], values[i + 1] - values[i]), color ? *color->get<std::string>() : "");
        }
        return result;
    };
    const auto first = sent();
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0].first, "\"id\"");
    EXPECT_EQ(first[1].first, "0");
    view.setRenderedBlocks(blocks->identity, 100, 102);
    const auto later = sent();
    ASSERT_GE(later.size(), 2u);
    EXPECT_EQ(later[0], first[0]);
    EXPECT_EQ(later[1].first, std::to_string(100 * ui::TextView::kBlockLines));
    EXPECT_EQ(later[1].second, first[1].second);
}

// What a large text built for the view (its blocks, holding a copy of the text) goes when another text is
// installed, so that none of it stays with the viewer once another exchange is shown.
TEST_F(EditorViewTest, WhatALargeTextBuiltGoesWhenAnotherTextIsInstalled) {
    auto editor = makeEditor();
    editor->setInteraction(EditorView::Interaction::selectable);
    std::string large;
    for (int i = 0; large.size() <= ui::TextView::kLargeTextSize; ++i) large += "{\"id\": " + std::to_string(i) + "}\n";
    editor->setText(large, EditorView::Language::json);
    settleEditor(*editor);
    HighlightedTextView& view = *editor->textView;
    ASSERT_EQ(view.text, large);
    const std::weak_ptr<const ui::TextView::TextBlocks> blocks = view.largeTextBlocks();
    ASSERT_FALSE(blocks.expired());

    editor->setText("{\"id\": 1}", EditorView::Language::json);
    settleEditor(*editor);
    EXPECT_EQ(view.text, "{\"id\": 1}");
    EXPECT_TRUE(blocks.expired());
}

// A view released while its text is prepared stops the preparation and installs nothing.
TEST_F(EditorViewTest, AReleasedViewInstallsNothing) {
    auto editor = makeEditor();
    std::string large = "[";
    for (int i = 0; i < 100000; ++i) large += "{\"k\": 1},";
    large += "0]";
    editor->setText(large, EditorView::Language::json);
    editor->removeFromSuperview();
    editor.reset();
    EXPECT_NO_FATAL_FAILURE(dispatch::pumpMain());
}

TEST_F(EditorViewTest, TheThemeAndTheAppearanceSettingsFollowTheirNotification) {
    auto editor = makeEditor();
    editor->setText("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"key\": 1}", EditorView::Language::http);
    settleEditor(*editor);
    const HighlightedTextView& view = *editor->textView;
    EXPECT_EQ(editor->theme->name(), "XcodeTheme");
    EXPECT_EQ(colorAt(view, "\"key\""), ui::Color::named("XcodeGreen"));
    EXPECT_TRUE(view.showLineNumbers && view.isLineWrappingEnabled && view.showSoftLineBreaks);
    EXPECT_FALSE(view.showTabs || view.showSpaces || view.showLineBreaks);

    settings.setAppearanceEditorTheme(EditorThemeKind::solarized);
    settings.setAppearanceShowLineNumbers(false);
    settings.setAppearanceShowInvisibleCharacters(true);
    settings.setAppearanceWrapLines(false);
    ui::NotificationCenter::defaultCenter().post(std::string(updatedAppearance));
    settleEditor(*editor);

    EXPECT_EQ(editor->theme->name(), "SolarizedTheme");
    EXPECT_EQ(view.theme, editor->theme);
    EXPECT_EQ(view.backgroundColor, ui::Color::named("SolarizedBackground"));
    EXPECT_EQ(view.insertionPointColor, ui::Color::named("SolarizedPunctuation"));
    EXPECT_EQ(view.selectionHighlightColor, ui::Color::named("SolarizedPunctuation").withAlphaComponent(0.2));
    EXPECT_EQ(colorAt(view, "\"key\""), ui::Color::named("SolarizedProperty"));
    EXPECT_FALSE(view.showLineNumbers);
    EXPECT_TRUE(view.showTabs && view.showSpaces && view.showLineBreaks);
    EXPECT_FALSE(view.isLineWrappingEnabled);
}

// Dark appearance picks the dark variant and recolours the text shown; a size change keeps the theme.
TEST_F(EditorViewTest, TheThemeFollowsTheSwitchToDark) {
    auto editor = makeEditor();
    editor->setText("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"key\": 1}", EditorView::Language::http);
    settleEditor(*editor);
    const auto light = editor->theme;

    window->resize({600, 768});
    EXPECT_EQ(editor->theme, light);

    window->userSwitchAppearance(ui::UserInterfaceStyle::dark);
    settleEditor(*editor);
    EXPECT_EQ(editor->theme->name(), "XcodeThemeDark");
    EXPECT_EQ(colorAt(*editor->textView, "\"key\""), ui::Color::named("XcodeGreenLight"));
    EXPECT_EQ(colorAt(*editor->textView, "200"), ui::Color::named("XcodeYellow"));
    EXPECT_EQ(ui::Color::named("XcodeGreenLight").resolved(editor->traitCollection()).has_value(), true);

    settings.setAppearanceEditorTheme(EditorThemeKind::red);
    ui::NotificationCenter::defaultCenter().post(std::string(updatedAppearance));
    EXPECT_EQ(editor->theme->name(), "RedTheme");
    window->userSwitchAppearance(ui::UserInterfaceStyle::light);
    EXPECT_EQ(editor->theme->name(), "RedTheme");
}

// A named family follows the user's text size; the system font keeps its size.
TEST_F(EditorViewTest, FontsFollowTheSettings) {
    auto editor = makeEditor();
    settings.setAppearanceFontSize(16);
    EXPECT_EQ(editor->makeFont(), ui::Font::monospacedSystemFont(16, ui::FontWeight::regular));
    EXPECT_FALSE(editor->makeFont().scaledForTextStyle);

    settings.setAppearanceSystemFont(false);
    settings.setAppearanceFont(EditorFont::jetbrainsMono);
    const ui::Font font = editor->makeFont();
    EXPECT_EQ(font.family, "JetBrains Mono");
    EXPECT_EQ(font.pointSize, 16);
    EXPECT_TRUE(font.scaledForTextStyle);

    settings.setAppearanceEditorTheme(EditorThemeKind::monochrome);
    ui::NotificationCenter::defaultCenter().post(std::string(updatedAppearance));
    EXPECT_EQ(editor->theme->font, font);
    EXPECT_EQ(editor->theme->lineNumberFont, ui::Font::monospacedSystemFont(14, ui::FontWeight::regular));
}

TEST_F(EditorViewTest, InteractionModes) {
    using Idiom = ui::Device::UserInterfaceIdiom;
    struct Case {
        std::string_view name;
        EditorView::Interaction interaction;
        Idiom idiom;
        bool editable, selectable, accessory, indicators;
    };
    const Case cases[] = {
        {"editable on a phone", EditorView::Interaction::editable, Idiom::phone, true, true, true, true},
        {"editable on a pad", EditorView::Interaction::editable, Idiom::pad, true, true, false, true},
        {"selectable on a phone", EditorView::Interaction::selectable, Idiom::phone, false, true, false, true},
        {"inert", EditorView::Interaction::none, Idiom::phone, false, false, false, false},
    };
    auto editor = makeEditor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Device::current().userInterfaceIdiom = c.idiom;
        editor->setInteraction(c.interaction);
        const HighlightedTextView& view = *editor->textView;
        EXPECT_EQ(view.isEditable, c.editable);
        EXPECT_EQ(view.isSelectable, c.selectable);
        EXPECT_EQ(view.inputAccessoryView == editor->inputAccessory, c.accessory);
        EXPECT_EQ(view.inputAccessoryView != nullptr, c.accessory);
        EXPECT_EQ(view.showsVerticalScrollIndicator && view.showsHorizontalScrollIndicator, c.indicators);
    }
}

// The accessory's keys: an insert key types its character, Send reaches the owner and leaves the keyboard up,
// the hide key puts it away.
TEST_F(EditorViewTest, TheSendAccessoryTypesSendsAndHides) {
    ui::Device::current().userInterfaceIdiom = ui::Device::UserInterfaceIdiom::phone;
    auto editor = makeEditor();
    int sends = 0;
    editor->sending = [&] { ++sends; };
    std::vector<std::string> updates;
    editor->updating = [&](const std::string& text) { updates.push_back(text); };
    editor->setText("GET /path", EditorView::Language::http);
    editor->setInteraction(EditorView::Interaction::editable);
    settleEditor(*editor);
    ASSERT_TRUE(editor->textView->becomeFirstResponder());

    const auto& items = editor->inputAccessory->items();
    ASSERT_EQ(items.size(), 9u);
    auto key = [&](std::size_t index) { return std::dynamic_pointer_cast<ui::Button>(items[index]); };
    EXPECT_EQ(key(2)->currentTitle(), ":");
    EXPECT_EQ(editor->textView->selectedRange(), (ui::TextRange{0, 0}));
    editor->textView->setSelectedRange({5, 4});  // "path"
    key(4)->userTap();                            // "?"
    EXPECT_EQ(editor->textView->text, "GET /?");
    EXPECT_EQ(updates, std::vector<std::string>{"GET /?"});

    EXPECT_EQ(key(8)->currentTitle(), "Send");
    key(8)->userTap();
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(editor->textView->isFirstResponder());

    EXPECT_EQ(key(0)->accessibilityLabel, "Hide Keyboard");
    key(0)->userTap();
    EXPECT_FALSE(editor->textView->isFirstResponder());
}

}  // namespace
}  // namespace tarn
