// The general pasteboard: its text read and written as screens do, writes counted for a renderer, and a
// clipboard kept elsewhere answering reads only with what was supplied for the action under way.
#include "Platform/UI/Pasteboard.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class PasteboardTest : public ::testing::Test {
protected:
    void TearDown() override {
        pasteboard.setClipboardElsewhere(false);
        pasteboard.clear();
    }
    ui::Pasteboard& pasteboard = ui::Pasteboard::general();
};

TEST_F(PasteboardTest, TheTextReadsAndWritesLikeAnOptionalStringAndEveryWriteIsCounted) {
    const auto start = pasteboard.changeCount();
    pasteboard.string = "http://a.test/";
    EXPECT_EQ(pasteboard.string, "http://a.test/");
    EXPECT_TRUE(pasteboard.string.has_value());
    // A copy keeps the text it read, whatever is written later.
    auto copy = pasteboard.string;
    pasteboard.string = std::optional<std::string>();
    EXPECT_EQ(*copy, "http://a.test/");
    EXPECT_EQ(pasteboard.string, std::nullopt);
    EXPECT_FALSE(pasteboard.string);
    pasteboard.string = std::string("again");
    EXPECT_EQ(pasteboard.changeCount(), start + 3);
    EXPECT_EQ(pasteboard.writtenString(), "again");
    std::ostringstream printed;
    printed << pasteboard.string;
    EXPECT_EQ(printed.str(), "\"again\"");
}

TEST_F(PasteboardTest, AClipboardElsewhereAnswersOnlyWithWhatWasSuppliedForTheAction) {
    pasteboard.string = "older copy";
    pasteboard.setClipboardElsewhere(true);

    // Nothing supplied: the older copy is not read, and the miss is noted.
    EXPECT_FALSE(pasteboard.string);
    EXPECT_TRUE(pasteboard.missedRead());

    pasteboard.supply("from the browser");
    EXPECT_FALSE(pasteboard.missedRead());
    EXPECT_EQ(pasteboard.string.value_or(""), "from the browser");
    EXPECT_FALSE(pasteboard.missedRead());
    // What the action writes is what it reads next; the write is counted for the renderer.
    const auto count = pasteboard.changeCount();
    pasteboard.string = "copied";
    EXPECT_EQ(pasteboard.string, "copied");
    EXPECT_EQ(pasteboard.changeCount(), count + 1);

    pasteboard.withdraw();
    EXPECT_EQ(pasteboard.string, std::nullopt);
    EXPECT_TRUE(pasteboard.missedRead());

    // A clipboard that could not be read: no text, and no miss to ask again for.
    pasteboard.supply(std::nullopt);
    EXPECT_FALSE(pasteboard.string.has_value());
    EXPECT_FALSE(pasteboard.missedRead());
    pasteboard.withdraw();

    // Back in the app, its text is its own again.
    pasteboard.setClipboardElsewhere(false);
    pasteboard.string = "here";
    EXPECT_EQ(pasteboard.string, "here");
    EXPECT_FALSE(pasteboard.missedRead());
}

}  // namespace
