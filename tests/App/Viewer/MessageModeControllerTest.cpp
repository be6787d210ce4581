// The message viewer over a real project document: which mode a message is shown in, the texts it shows
// (bodies read from the document's cache), what may be edited, and bodies that arrive after a newer show.

#include "App/Viewer/MessageModeController.h"

#include <future>

#include "App/Model/Text.h"
#include "App/Viewer/ViewerTesting.h"

namespace tarn {
namespace {

using Mode = Message::Mode;
using Kind = MessageModeController::State::Kind;
using ui::ButtonConfiguration;

// Drawn as the mode shown; a screen reader hears the same, the mode buttons being toggle buttons.
bool isMarked(const ui::Button& button) {
    const bool drawn = button.configuration && button.configuration->style == ButtonConfiguration::Style::borderedProminent;
    EXPECT_TRUE(ui::contains(button.accessibilityTraits, ui::AccessibilityTraits::toggleButton));
    EXPECT_EQ(ui::contains(button.accessibilityTraits, ui::AccessibilityTraits::selected), drawn);
    return drawn;
}

class MessageModeControllerTest : public test::ViewerFixture {};

// The body file is read on the document's file queue; the JSON keeps its member order and number digits.
TEST_F(MessageModeControllerTest, AJSONBodyFileIsRenderedOnceTheCacheIsRead) {
    auto viewer = makeViewer(Mode::render);
    const std::string json = R"({"zeta":1,"alpha":{"id":12345678901234567890,"price":1.10}})";
    viewer->show(Message{response(bodyFile(json, Family::json), Family::json)}, false, false);

    EXPECT_EQ(viewer->optionsView->renderButton->currentTitle(), "JSON");
    EXPECT_TRUE(isMarked(*viewer->optionsView->renderButton));
    EXPECT_FALSE(isMarked(*viewer->optionsView->textButton));
    EXPECT_FALSE(viewer->optionsView->listButton->isHidden);
    EXPECT_EQ(viewer->state.kind, Kind::text);
    EXPECT_EQ(shownText(*viewer), "");

    settle();
    EXPECT_EQ(shownText(*viewer),
              "{\n  \"zeta\" : 1,\n  \"alpha\" : {\n    \"id\" : 12345678901234567890,\n    \"price\" : 1.10\n  }\n}");
    const auto& textView = *viewer->messageViewController->editorView->textView;
    EXPECT_FALSE(textView.isEditable);
    EXPECT_TRUE(textView.isSelectable);
    const auto key = std::find_if(textView.runs().begin(), textView.runs().end(),
                                  [](const HighlightRun& run) { return run.start == 4; });
    ASSERT_NE(key, textView.runs().end());
    EXPECT_EQ(key->end, 10u);
    EXPECT_EQ(key->color, ui::Color::named("XcodeGreen"));
}

// What does not print is shown as written, in the same language; what is not text is not shown.
TEST_F(MessageModeControllerTest, RenderedBodiesThatDoNotPrintAreShownAsWritten) {
    struct Case {
        std::string_view name;
        Family family;
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        {"JSON string", Family::json, R"("only a string")", R"("only a string")"},
        {"JSON number", Family::json, "12.50", "12.50"},
        {"JSON not UTF-8", Family::json, "[\"\xFF\"]", ""},
        {"XML", Family::xml, "<a><b>x</b></a>", "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<a>\n\t<b>x</b>\n</a>"},
        {"XML that does not parse", Family::xml, "<a><b></a>", "<a><b></a>"},
    };
    auto viewer = makeViewer(Mode::render);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer->show(Message{response(HTTP::Body::inlineData(data(c.body), c.family), c.family)}, false, false);
        settle();
        EXPECT_EQ(shownText(*viewer), c.expected);
        EXPECT_FALSE(viewer->messageViewController->editorView->textView->isEditable);
    }
}

// The first message's body file is still being read when the second message is shown.
TEST_F(MessageModeControllerTest, ABodyThatArrivesAfterANewerShowIsDropped) {
    auto viewer = makeViewer(Mode::render);
    const auto body = bodyFile(R"({"late": true})", Family::json);
    std::promise<void> gate;
    document->performAsynchronousFileAccess([held = gate.get_future().share()] { held.wait(); });

    viewer->show(Message{response(body, Family::json)}, false, false);
    viewer->show(Message{data("second message")}, false, false);
    viewer->messageViewController->editorView->waitForPreparation();
    dispatch::pumpMain();
    EXPECT_EQ(shownText(*viewer), "second message");

    gate.set_value();
    settle();
    EXPECT_EQ(shownText(*viewer), "second message");
    EXPECT_TRUE(viewer->optionsView->renderButton->isHidden);
}

TEST_F(MessageModeControllerTest, TheModeFollowsThePreferenceWhereTheMessageAllowsIt) {
    struct Case {
        std::string_view name;
        Mode preferred;
        Message message;
        Kind expectedState;
        bool listVisible;
        std::optional<std::string> renderTitle;  // none: hidden
        std::string_view marked;
    };
    const Case cases[] = {
        {"raw JSON renders", Mode::render, Message{data(R"([1, 2])")}, Kind::text, false, "JSON", "JSON"},
        {"raw text cannot render", Mode::render, Message{data("plain words")}, Kind::text, false, std::nullopt, "Text"},
        {"raw data has no list", Mode::list, Message{data("plain words")}, Kind::text, false, std::nullopt, "Text"},
        {"a request lists", Mode::list, Message{request("/a?x=1", {{"Host", "h"}})}, Kind::list, true, std::nullopt,
         "List"},
        {"hex shows text", Mode::hex, Message{request("/", {})}, Kind::text, true, std::nullopt, "Text"},
        {"an image response offers Image", Mode::text,
         Message{response(HTTP::Body::inlineData(data("\x89PNG"), Family::media), Family::media)}, Kind::text, true,
         "Image", "Text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto viewer = makeViewer(c.preferred);
        viewer->show(c.message, false, false);
        settle();
        const MessageOptionsView& bar = *viewer->optionsView;
        EXPECT_EQ(viewer->state.kind, c.expectedState);
        EXPECT_EQ(viewer->preferredMode, c.preferred);
        EXPECT_EQ(!bar.listButton->isHidden, c.listVisible);
        EXPECT_EQ(bar.renderButton->isHidden ? std::nullopt : bar.renderButton->currentTitle(), c.renderTitle);
        for (const auto& button : {bar.textButton, bar.listButton, bar.renderButton})
            EXPECT_EQ(isMarked(*button), button->currentTitle() == c.marked) << button->currentTitle().value_or("");
    }
}

TEST_F(MessageModeControllerTest, TextModeShowsTheHeadAndTheBodyAsText) {
    const std::string png = "\x89PNG\r\n\x1A\n";
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: image/png";
    struct Case {
        std::string_view name;
        HTTP::Response response;
        bool showsBinary;
        std::string expected;
    };
    const Case cases[] = {
        {"inline image, binary off", response(HTTP::Body::inlineData(data(png), Family::media), Family::media,
                                              {{"Content-Type", "image/png"}}),
         false, head + "\r\n\r\n" + decodeUTF8Lossy(png)},
        {"image file, binary off", response(bodyFile(png, Family::media), Family::media, {{"Content-Type", "image/png"}}),
         false, head + "\r\n\r\n<binary data>"},
        {"image file, binary on", response(bodyFile(png, Family::media), Family::media, {{"Content-Type", "image/png"}}),
         true, head + "\r\n\r\n" + decodeUTF8Lossy(png)},
        {"text file", response(bodyFile("{}", Family::json), Family::json, {{"Content-Type", "image/png"}}), false,
         head + "\r\n\r\n{}"},
    };
    auto viewer = makeViewer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer->show(Message{c.response}, c.showsBinary, false);
        settle();
        EXPECT_EQ(shownText(*viewer), c.expected);
    }
    viewer->show(Message{request("/", {{"Host", "example.test"}})}, false, false);
    settle();
    EXPECT_EQ(shownText(*viewer), "GET / HTTP/1.1\r\nHost: example.test\r\n\r\n");
}

// One keystroke in a body shown with replacement characters would save text in place of the original bytes.
TEST_F(MessageModeControllerTest, OnlyUTF8TextIsEditable) {
    const std::string binary = "GIF89a\xFF\xFE\x00\x01";
    struct Case {
        std::string_view name;
        Message message;
        bool showsBinary;
        bool editable;
    };
    const Case cases[] = {
        {"form body", Message{request("/", {}, HTTP::Body::inlineData(data("a=1&b=2"), Family::form))}, false, true},
        {"no body", Message{request("/", {{"Host", "h"}})}, false, true},
        {"raw text", Message{data("hello")}, false, true},
        {"binary body", Message{request("/", {}, HTTP::Body::inlineData(data(binary), Family::media))}, false, false},
        {"binary body shown as text", Message{request("/", {}, HTTP::Body::inlineData(data(binary), Family::media))},
         true, false},
        {"binary bytes in a text family", Message{request("/", {}, HTTP::Body::inlineData(data(binary), Family::json))},
         false, false},
        {"binary body file", Message{request("/", {}, bodyFile(binary, Family::media))}, false, false},
        {"binary raw data", Message{data(binary)}, false, false},
    };
    auto viewer = makeViewer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer->show(c.message, c.showsBinary, true);
        settle();
        const auto& textView = *viewer->messageViewController->editorView->textView;
        EXPECT_EQ(textView.isEditable, c.editable);
        EXPECT_TRUE(textView.isSelectable);
    }
}

TEST_F(MessageModeControllerTest, EditsReachTheEmbeddingScreenAsUTF8) {
    auto viewer = makeViewer();
    std::vector<foundation::Data> updates;
    viewer->updating = [&](const foundation::Data& bytes) { updates.push_back(bytes); };
    viewer->show(Message{request("/", {{"Host", "h"}})}, false, true);
    settle();
    auto& textView = *viewer->messageViewController->editorView->textView;
    ASSERT_TRUE(textView.becomeFirstResponder());
    textView.moveCaret(ui::KeyInput::downArrow);
    ui::userType(textView, "é");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates.back(), data("GET / HTTP/1.1\r\nHost: h\r\n\r\né"));
    settle();
    EXPECT_EQ(textView.text, "GET / HTTP/1.1\r\nHost: h\r\n\r\né");
}

// The next message in the same mode is shown in the same text: the focus stays in it, and the text is not
// taken out and pinned again (its pins stay one set).
TEST_F(MessageModeControllerTest, TheNextMessageInTheSameModeKeepsTheTextAndItsFocus) {
    auto viewer = makeViewer();
    viewer->show(Message{request("/first", {{"Host", "h"}})}, false, false);
    settle();
    auto& textView = *viewer->messageViewController->editorView->textView;
    ASSERT_TRUE(textView.becomeFirstResponder());
    for (const char* path : {"/second", "/third"}) {
        viewer->show(Message{request(path, {{"Host", "h"}})}, false, false);
        settle();
        EXPECT_TRUE(textView.isFirstResponder()) << path;
        EXPECT_EQ(textView.text, std::string("GET ") + path + " HTTP/1.1\r\nHost: h\r\n\r\n");
    }
    EXPECT_EQ(viewer->messageViewController->view().constraints().size(), 4u);
}

// The same message shown again (its exchange completed meanwhile, Text picked again) leaves a large body where
// the person reads it: the same blocks, the scroll position and the selection. Another message is shown afresh
// from its top.
TEST_F(MessageModeControllerTest, TheSameLargeBodyShownAgainStaysWhereItIsRead) {
    std::string text;
    for (int i = 0; text.size() <= 2 * kFirstPartSize; ++i) text += "line " + std::to_string(i) + " of the body\n";
    const auto shown = response(bodyFile(text, Family::text), Family::text, {{"Content-Type", "text/plain"}});
    const auto other = response(bodyFile(text + "more\n", Family::text), Family::text, {{"Content-Type", "text/plain"}});
    auto viewer = makeViewer();
    auto& textView = *viewer->messageViewController->editorView->textView;
    viewer->show(Message{shown}, false, false);
    settle();
    // Read in the middle: the blocks the page draws there, a selection and a scroll position.
    const auto blocks = textView.largeTextBlocks();
    ASSERT_TRUE(blocks && textView.text.get().ends_with(text) && !textView.showsFirstPart());
    textView.setRenderedBlocks(blocks->identity, 20, 30);
    textView.setSelectedRange({5000, 3});
    textView.setContentOffset({0, 4000});

    viewer->show(Message{shown}, false, false);
    settle();
    EXPECT_EQ(textView.largeTextBlocks(), blocks);
    EXPECT_EQ(textView.renderedBlocks(), (std::pair<std::size_t, std::size_t>{20, 30}));
    EXPECT_EQ(textView.selectedRange(), (ui::TextRange{5000, 3}));
    EXPECT_EQ(textView.contentOffset().y, 4000);

    viewer->show(Message{other}, false, false);
    settle();
    EXPECT_TRUE(textView.text.get().ends_with("more\n"));
    EXPECT_NE(textView.largeTextBlocks(), blocks);
    EXPECT_LE(textView.contentOffset().y, 0) << "another body starts at its top";
}

// The bar marks the new mode and tells the screen; what is shown changes only with the screen's next show.
TEST_F(MessageModeControllerTest, PickingAModeTellsTheScreenAndWaitsForItsNextShow) {
    auto viewer = makeViewer();
    std::vector<Mode> picked;
    viewer->changingMode = [&](Mode mode) { picked.push_back(mode); };
    const Message message{request("/a?q=1", {{"Host", "example.test"}})};
    viewer->show(message, false, false);
    settle();

    viewer->optionsView->listButton->userTap();
    EXPECT_EQ(picked, std::vector<Mode>{Mode::list});
    EXPECT_EQ(viewer->preferredMode, Mode::list);
    EXPECT_TRUE(isMarked(*viewer->optionsView->listButton));
    EXPECT_EQ(viewer->state.kind, Kind::text);

    viewer->optionsView->listButton->userTap();
    EXPECT_EQ(picked, (std::vector<Mode>{Mode::list, Mode::list}));
    viewer->show(message, false, false);
    EXPECT_EQ(viewer->state.kind, Kind::list);
    EXPECT_EQ(viewer->state.child, viewer->listController);
}

TEST_F(MessageModeControllerTest, ClearingEmptiesTheChildAndResetsTheBar) {
    auto viewer = makeViewer(Mode::render);
    viewer->show(Message{data(R"({"a": 1})")}, false, false);
    viewer->optionsView->setTitle("200 OK", MessageOptionsView::Buttons::send | MessageOptionsView::Buttons::close);
    settle();
    ASSERT_FALSE(shownText(*viewer).empty());

    viewer->clear();
    settle();
    const MessageOptionsView& bar = *viewer->optionsView;
    EXPECT_EQ(shownText(*viewer), "");
    EXPECT_EQ(bar.mode, Mode::text);
    EXPECT_TRUE(isMarked(*bar.textButton));
    EXPECT_TRUE(bar.listButton->isHidden && bar.renderButton->isHidden);
    EXPECT_TRUE(bar.sendButton->isHidden && bar.closeButton->isHidden);
    EXPECT_EQ(bar.label->text(), "");
    EXPECT_EQ(viewer->state.kind, Kind::text);
    EXPECT_EQ(viewer->preferredMode, Mode::render);
}

TEST_F(MessageModeControllerTest, TheBarsButtonsReachTheEmbeddingScreen) {
    auto viewer = makeViewer();
    std::vector<std::string> calls;
    viewer->sending = [&] { calls.push_back("send"); };
    viewer->closing = [&] { calls.push_back("close"); };
    viewer->navigatingBack = [&] { calls.push_back("back"); };
    viewer->navigatingNext = [&] { calls.push_back("next"); };
    viewer->optionsView->setTitle(std::nullopt, MessageOptionsView::Buttons::send | MessageOptionsView::Buttons::close |
                                                    MessageOptionsView::Buttons::navigation);
    for (const auto& button : {viewer->optionsView->sendButton, viewer->optionsView->closeButton,
                               viewer->optionsView->backButton, viewer->optionsView->nextButton})
        button->userTap();
    EXPECT_EQ(calls, (std::vector<std::string>{"send", "close", "back", "next"}));

    // The keyboard accessory's Send of an editable request on a phone.
    ui::Device::current().userInterfaceIdiom = ui::Device::UserInterfaceIdiom::phone;
    viewer->show(Message{request("/", {{"Host", "h"}})}, false, true);
    settle();
    const auto& editor = *viewer->messageViewController->editorView;
    ASSERT_EQ(editor.textView->inputAccessoryView, editor.inputAccessory);
    std::dynamic_pointer_cast<ui::Button>(editor.inputAccessory->items().back())->userTap();
    EXPECT_EQ(calls.back(), "send");
    EXPECT_EQ(calls.size(), 5u);
}

TEST_F(MessageModeControllerTest, TheViewerReportsItsEnd) {
    makeViewer();
    window->setRootViewController(nullptr);
    const auto& record = ui::deinitRecord();
    EXPECT_NE(std::find(record.begin(), record.end(), "MessageModeController"), record.end());
}

}  // namespace
}  // namespace tarn
