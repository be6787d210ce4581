// A large read-only text as a renderer is sent it: its lines in blocks (long lines in segments where lines wrap,
// never inside a character), and the text of the blocks the renderer says it draws.

#include <gtest/gtest.h>

#include <charconv>
#include <functional>
#include <memory>

#include "Platform/UI/Controls.h"

namespace {

struct Block {
    std::size_t pieces, numbered, units;
    friend bool operator==(const Block&, const Block&) = default;
};

std::vector<Block> decoded(const ui::TextView::TextBlocks& blocks) {
    std::vector<std::size_t> values;
    for (std::size_t at = 0; at < blocks.encoded.size();) {
        const std::size_t comma = std::min(blocks.encoded.find(',', at), blocks.encoded.size());
        std::size_t value = 0;
        std::from_chars(blocks.encoded.data() + at, blocks.encoded.data() + comma, value, 36);
        values.push_back(value);
        at = comma + 1;
    }
    std::vector<Block> result;
    for (std::size_t i = 0; i + 2 < values.size(); i += 3) result.push_back({values[i], values[i + 1], values[i + 2]});
    return result;
}

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(LargeTextTest, BlocksHoldFiftyLinesOrAboutFourThousandBytesAndCutLongLinesOnlyWhereTheyWrap) {
    const struct {
        const char* name;
        std::string text;
        bool wraps;
        std::vector<Block> blocks;
        std::vector<std::size_t> starts;
    } cases[] = {
        // The line break at the end leaves an empty last line.
        {"short lines", repeated("x\n", 120), true, {{50, 50, 100}, {50, 50, 100}, {21, 21, 40}}, {0, 100, 200, 240}},
        {"a long line", std::string(4500, 'a'), true, {{2, 1, 4000}, {1, 0, 500}}, {0, 4000, 4500}},
        {"a long line unwrapped", std::string(4500, 'a'), false, {{1, 1, 4500}}, {0, 4500}},
        // A cut inside a character moves on to the character's end; characters beyond the basic plane count two.
        {"three-byte characters", repeated("\u20ac", 1000) + "\n", true, {{3, 2, 1001}}, {0, 3001}},
        {"four-byte characters", repeated("\U0001F600", 10) + "\n", true, {{2, 2, 21}}, {0, 41}},
    };
    for (const auto& c : cases) {
        const auto blocks = ui::TextView::makeTextBlocks(c.text, c.wraps);
        EXPECT_EQ(decoded(*blocks), c.blocks) << c.name;
        EXPECT_EQ(blocks->starts, c.starts) << c.name;
    }
}

TEST(LargeTextTest, AReadOnlyTextAboveTheBoundIsSentInTheBlocksTheRendererDraws) {
    ui::TextView view;
    view.isEditable = false;
    std::string text;
    for (int i = 0; text.size() <= ui::TextView::kLargeTextSize; ++i) text += "line " + std::to_string(i) + "\n";
    view.text = text;
    const auto shown = [&view] {
        foundation::Object p;
        view.encodeProperties(p);
        EXPECT_FALSE(p.contains("text"));
        const auto& part = *p.find("shown")->get<foundation::Object>();
        return std::tuple{*part.find("from")->get<std::int64_t>(), *part.find("to")->get<std::int64_t>(),
                          *part.find("text")->get<std::string>()};
    };
    const auto blocks = view.largeTextBlocks();
    ASSERT_TRUE(blocks);
    const auto& starts = blocks->starts;
    EXPECT_EQ(shown(), std::tuple(std::int64_t{0}, std::int64_t{6}, view.text.substr(0, starts[6])));

    view.setRenderedBlocks(blocks->identity, 100, 103);
    EXPECT_EQ(shown(), std::tuple(std::int64_t{100}, std::int64_t{103}, view.text.substr(starts[100], starts[103] - starts[100])));
    // A request for another text's blocks is ignored; one past the end or for too many is cut to the bound.
    view.setRenderedBlocks(blocks->identity + 1, 0, 1);
    EXPECT_EQ(std::get<0>(shown()), 100);
    view.setRenderedBlocks(blocks->identity, blocks->count() - 2, blocks->count() + 10);
    EXPECT_EQ(std::get<2>(shown()), view.text.substr(starts[blocks->count() - 2]));
    view.setRenderedBlocks(blocks->identity, 0, 1000);
    EXPECT_EQ(std::get<1>(shown()), static_cast<std::int64_t>(ui::TextView::kMostRenderedBlocks));

    // Another text of the same size has blocks of its own, and starts at its first blocks.
    std::string other = view.text;
    other[other.size() / 2] = '#';
    view.text = other;
    const auto again = view.largeTextBlocks();
    ASSERT_TRUE(again);
    EXPECT_NE(again->identity, blocks->identity);
    EXPECT_EQ(std::get<0>(shown()), 0);

    // Editable, or small, the text is sent whole.
    view.isEditable = true;
    foundation::Object p;
    view.encodeProperties(p);
    EXPECT_FALSE(view.largeTextBlocks());
    EXPECT_EQ(*p.find("text")->get<std::string>(), view.text);
    EXPECT_FALSE(p.contains("blocks"));
}

// The blocks a view keeps of a large text, with their copy of it, go once the text is no longer sent in parts.
TEST(LargeTextTest, BlocksOfATextNoLongerSentInPartsAreLetGo) {
    std::string large;
    for (int i = 0; large.size() <= ui::TextView::kLargeTextSize; ++i) large += "line " + std::to_string(i) + "\n";
    const auto draw = [](ui::TextView& view) {
        foundation::Object p;
        view.encodeProperties(p);
    };
    const struct {
        const char* name;
        std::function<void(ui::TextView&)> change;
    } cases[] = {
        {"a small text drawn", [&](ui::TextView& view) { view.text = "small"; draw(view); }},
        {"made editable and drawn", [&](ui::TextView& view) { view.isEditable = true; draw(view); }},
        {"a small text set without blocks", [](ui::TextView& view) { view.text = "small"; view.setTextBlocks(nullptr); }},
        {"blocks of another text set", [&](ui::TextView& view) {
             view.text = large + "more\n";
             view.setTextBlocks(ui::TextView::makeTextBlocks(large, view.wrapsLines()));
         }},
    };
    for (const auto& c : cases) {
        ui::TextView view;
        view.isEditable = false;
        view.text = large;
        view.setTextBlocks(ui::TextView::makeTextBlocks(large, view.wrapsLines()));
        const std::weak_ptr<const ui::TextView::TextBlocks> blocks = view.largeTextBlocks();
        ASSERT_FALSE(blocks.expired()) << c.name;
        c.change(view);
        EXPECT_TRUE(blocks.expired()) << c.name;
    }
}

}  // namespace

// A text's first part is shown in the blocks the whole text has the same, and the whole's blocks continue them
// under the same identity: a renderer keeps what it drew of the part. The rest may begin inside a long line, at
// one of its segments.
TEST(LargeTextTest, TheBlocksOfATextsStartGrowIntoTheWholeTextsBlocks) {
    std::string numbered;
    for (int i = 0; numbered.size() < 30000; ++i) numbered += "line " + std::to_string(i) + "\n";
    std::string mixed;
    for (int i = 0; mixed.size() < 60000; ++i)
        mixed += i % 7 == 3 ? std::string(5000 + i, 'w') + "\n" : "short \u20ac " + std::to_string(i) + "\n";
    const struct {
        const char* name;
        std::string text;
        bool wraps;
        std::size_t startSize;
    } cases[] = {
        {"short lines", numbered, true, 10000},
        {"short lines unwrapped", numbered, false, 10000},
        {"long lines in segments", mixed, true, 30000},
        {"long lines unwrapped", mixed, false, 30000},
        {"no line break at the end", numbered + "last", true, 10000},
    };
    for (const auto& c : cases) {
        const std::string start = c.text.substr(0, c.text.rfind('\n', c.startSize) + 1);
        const auto first = ui::TextView::makeFirstTextBlocks(start, c.wraps);
        ASSERT_TRUE(first) << c.name;
        const auto expected = ui::TextView::makeTextBlocks(c.text, c.wraps);
        // The part's blocks are the whole's first, its text theirs.
        ASSERT_LT(first->count(), expected->count()) << c.name;
        EXPECT_EQ(first->text, c.text.substr(0, first->starts.back())) << c.name;
        EXPECT_EQ(first->starts, std::vector(expected->starts.begin(), expected->starts.begin() + first->count() + 1)) << c.name;
        const auto blocksOfPart = decoded(*first), blocksOfWhole = decoded(*expected);
        EXPECT_EQ(blocksOfPart, std::vector(blocksOfWhole.begin(), blocksOfWhole.begin() + first->count())) << c.name;
        const auto grown = ui::TextView::continueTextBlocks(*first, c.text);
        EXPECT_EQ(grown->identity, first->identity) << c.name;
        EXPECT_EQ(grown->starts, expected->starts) << c.name;
        EXPECT_EQ(grown->encoded, expected->encoded) << c.name;
        EXPECT_EQ(grown->text, c.text) << c.name;
    }
    // A start of one block has no block the whole surely shares.
    EXPECT_FALSE(ui::TextView::makeFirstTextBlocks("one line\n", true));
    EXPECT_FALSE(ui::TextView::makeFirstTextBlocks(std::string(3000, 'x') + "\n", true));
}

// A view showing a text's first part keeps the blocks the renderer draws when the text grows; another text's
// blocks start at their first.
TEST(LargeTextTest, AGrownTextKeepsTheBlocksTheRendererDraws) {
    std::string text;
    for (int i = 0; text.size() <= 3 * ui::TextView::kLargeTextSize; ++i) text += "line " + std::to_string(i) + "\n";
    const auto first = ui::TextView::makeFirstTextBlocks(text.substr(0, text.rfind('\n', 2 * ui::TextView::kLargeTextSize) + 1), true);
    ASSERT_TRUE(first);
    for (const bool sameText : {true, false}) {
        ui::TextView view;
        view.isEditable = false;
        view.text = first->text;
        view.setTextBlocks(first);
        view.setRenderedBlocks(first->identity, 20, 30);
        view.text = text;
        view.setGrownTextBlocks(sameText ? ui::TextView::continueTextBlocks(*first, text) : ui::TextView::makeTextBlocks(text, true));
        const auto blocks = view.largeTextBlocks();
        ASSERT_TRUE(blocks);
        EXPECT_EQ(blocks->starts.back(), text.size());
        using Range = std::pair<std::size_t, std::size_t>;
        const Range expected = sameText ? Range{20, 30} : Range{0, ui::TextView::kFirstBlocks};
        EXPECT_EQ(view.renderedBlocks(), expected) << sameText;
    }
}
