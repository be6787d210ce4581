// Preparing the highlighted state of a text away from the main queue: runs by theme, the size and time bounds,
// and the text view's own queue on which a newer text cancels the older ones.

#include "App/Viewer/TextViewState.h"

#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using tarn::EditorLanguage;
using tarn::Highlighting;
using tarn::HighlightRun;

const auto kTheme = tarn::makeEditorTheme(tarn::EditorThemeKind::xcode, false,
                                          ui::Font::monospacedSystemFont(14, ui::FontWeight::regular));

std::string runText(const tarn::TextViewState& state, const HighlightRun& run) {
    return state.text.substr(run.start, run.end - run.start);
}

std::optional<HighlightRun> runAt(const tarn::TextViewState& state, std::string_view piece) {
    const auto start = static_cast<std::uint32_t>(state.text.find(piece));
    for (const auto& run : state.runs)
        if (run.start == start) return run;
    return std::nullopt;
}

TEST(TextViewStateTest, RunsTakeTheThemesColoursAndTraits) {
    const std::string text = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"key\": [12, true]}";
    const auto state = tarn::prepareTextViewState(text, kTheme, EditorLanguage::http);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->highlighting, Highlighting::complete);
    EXPECT_EQ(state->text, text);
    ASSERT_TRUE(runAt(*state, "\"key\""));
    EXPECT_EQ(runAt(*state, "\"key\"")->color, ui::Color::named("XcodeGreen"));
    EXPECT_EQ(runText(*state, *runAt(*state, "\"key\"")), "\"key\"");
    EXPECT_EQ(runAt(*state, "12")->color, ui::Color::named("XcodeBlueDark"));
    EXPECT_EQ(runAt(*state, "200")->color, ui::Color::named("XcodeBlueDark"));
    EXPECT_EQ(runAt(*state, "Content-Type")->color, ui::Color::named("XcodeBlue"));
    for (std::size_t i = 1; i < state->runs.size(); ++i) EXPECT_LE(state->runs[i - 1].end, state->runs[i].start);

    const auto html = tarn::prepareTextViewState("<script>if (x) {}</script>", kTheme, EditorLanguage::html);
    ASSERT_TRUE(html && runAt(*html, "if"));
    EXPECT_EQ(runAt(*html, "if")->traits, (tarn::FontTraits{.bold = true, .italic = false}));
}

// Past the bounds the whole text is still shown, only without colours.
TEST(TextViewStateTest, BoundsLeaveTheTextPlain) {
    const std::string text = "{\"a\": [1, 2, 3]}";
    const auto tooLarge = tarn::prepareTextViewState(text, kTheme, EditorLanguage::json, {.maxHighlightedSize = 8});
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->highlighting, Highlighting::tooLarge);
    EXPECT_EQ(tooLarge->text, text);
    EXPECT_TRUE(tooLarge->runs.empty());

    const auto timedOut =
        tarn::prepareTextViewState(text, kTheme, EditorLanguage::json, {.maxHighlightTime = std::chrono::seconds(0)});
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(timedOut->highlighting, Highlighting::timedOut);
    EXPECT_EQ(timedOut->text, text);
    EXPECT_TRUE(timedOut->runs.empty());

    std::size_t cancelled = 1;
    EXPECT_FALSE(tarn::prepareTextViewState(text, kTheme, EditorLanguage::json, {.cancellationFlag = &cancelled}));
}

// While the first text is being prepared, two more arrive: the first stops, the second never runs.
TEST(TextViewStateTest, ANewerTextCancelsTheOlderOnes) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    std::mutex lock;
    std::vector<std::string> installed;
    auto record = [&](tarn::TextViewState state) {
        std::lock_guard guard(lock);
        installed.push_back(state.text);
    };

    tarn::TextViewStateQueue queue;
    queue.prepare(
        [&] {
            started.set_value();
            released.wait();
            return std::string("first");
        },
        kTheme, EditorLanguage::http, record);
    started.get_future().wait();
    queue.prepare([] { return std::string("second"); }, kTheme, EditorLanguage::http, record);
    queue.prepare([] { return std::string("third"); }, kTheme, EditorLanguage::http, record);
    release.set_value();
    queue.waitUntilIdle();
    EXPECT_EQ(installed, std::vector<std::string>{"third"});

    queue.prepare([] { return std::string("fourth"); }, kTheme, EditorLanguage::http, record);
    queue.waitUntilIdle();
    EXPECT_EQ(installed, (std::vector<std::string>{"third", "fourth"}));
}

// A JSON body of more than the size sent whole, pretty-printed over many lines.
std::string largeJSON() {
    std::string text = "[\n";
    for (int i = 0; text.size() < 300000; ++i) text += "  {\"id\": " + std::to_string(i) + ", \"name\": \"item\"},\n";
    text += "  {\"id\": -1}\n]\n";
    return text;
}

// A large text comes twice: first with the runs of its first lines (none in their last lines, which the grammar
// saw cut off), then highlighted whole; both with the blocks a renderer is sent.
TEST(TextViewStateTest, ALargeTextShowsItsFirstLinesHighlightedThenTheWhole) {
    const std::string text = largeJSON();
    std::mutex lock;
    std::vector<tarn::TextViewState> states;
    tarn::TextViewStateQueue queue;
    // The whole is highlighted however slow the machine (or an instrumented build) is today.
    queue.limits.maxHighlightTime = std::chrono::minutes(5);
    queue.prepare([&] { return text; }, kTheme, EditorLanguage::json, [&](tarn::TextViewState state) {
        std::lock_guard guard(lock);
        states.push_back(std::move(state));
    });
    queue.waitUntilIdle();
    ASSERT_EQ(states.size(), 2u);
    const auto& first = states[0];
    EXPECT_EQ(first.highlighting, Highlighting::partial);
    EXPECT_EQ(first.text, text);
    ASSERT_FALSE(first.runs.empty());
    EXPECT_LT(first.runs.back().end, tarn::kFirstHighlightedSize - 10 * 20);
    const auto& whole = states[1];
    ASSERT_EQ(whole.highlighting, Highlighting::complete);
    ASSERT_FALSE(whole.runs.empty());
    EXPECT_GT(whole.runs.back().start, text.size() - 20);
    // The first lines are coloured as in the whole.
    for (std::size_t i = 0; i < first.runs.size(); ++i) EXPECT_EQ(first.runs[i], whole.runs[i]) << i;
    ASSERT_TRUE(first.blocks && whole.blocks);
    EXPECT_EQ(first.blocks->starts.back(), text.size());

    // A small text comes once, without blocks.
    states.clear();
    queue.prepare([] { return std::string("[1, 2]"); }, kTheme, EditorLanguage::json, [&](tarn::TextViewState state) {
        std::lock_guard guard(lock);
        states.push_back(std::move(state));
    });
    queue.waitUntilIdle();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].highlighting, Highlighting::complete);
    EXPECT_FALSE(states[0].blocks);
}

}  // namespace
