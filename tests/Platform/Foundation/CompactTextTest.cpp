// Compact texts: what they read as wherever they lie, and that one lent by a block never outlives it through a copy
// or a move.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/Foundation/Blocks.h"
#include "Platform/Foundation/CompactText.h"

namespace foundation {
namespace {

TEST(CompactTextTest, ReadsAsTheTextItWasMadeFromWhereverItLies) {
    // Empty, in place, one byte past in place, on the heap, and with a zero byte inside.
    for (const std::string& text : {std::string(), std::string("Host"), std::string("12345678"),
                                    std::string("123456789"), std::string("application/json"), std::string(1000, 'v'),
                                    std::string("a\0b", 3)}) {
        const CompactText made(text);
        EXPECT_EQ(made.view(), text);
        EXPECT_EQ(made.size(), text.size());
        CompactText copied(made), moved{CompactText(text)}, assigned;
        assigned = made;
        EXPECT_EQ(copied, made);
        EXPECT_EQ(moved, text);
        EXPECT_EQ(assigned, text);
        // Swapped with texts held in place and on the heap, in both directions.
        CompactText shortOne("ab"), longOne("a text longer than eight bytes");
        shortOne.swap(assigned);
        longOne.swap(copied);
        EXPECT_EQ(shortOne, text);
        EXPECT_EQ(assigned, "ab");
        EXPECT_EQ(longOne, text);
        EXPECT_EQ(copied, "a text longer than eight bytes");
    }
    const CompactText name("Content-Type");
    EXPECT_TRUE(name == "Content-Type");
    EXPECT_TRUE(name == std::string("Content-Type"));
    EXPECT_TRUE(name < "Content-Z");
    EXPECT_EQ(std::string(name) + ": " + CompactText("x"), "Content-Type: x");
}

TEST(CompactTextTest, ALentTextIsCopiedWhenItIsCopiedOrMovedSoNothingOutlivesItsBlock) {
    Block* block = Block::make(4096);
    ASSERT_NE(block, nullptr);
    const std::string value = "a value long enough to be lent by the block";
    std::vector<CompactText> lent(3);
    for (auto& text : lent) text.lend(*block, value);
    CompactText shortText;
    shortText.lend(*block, "short");
    EXPECT_TRUE(lent[0].isLent());
    EXPECT_FALSE(shortText.isLent()) << "a text that fits in place takes no room";
    EXPECT_TRUE(block->holds(lent[0].data()));

    CompactText copied(lent[0]);
    CompactText moved(std::move(lent[1]));
    CompactText assigned;
    assigned = std::move(lent[2]);
    CompactBytes bytes;
    bytes.lend(*block, std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_TRUE(bytes.isLent());
    const CompactBytes bytesCopied(bytes);
    lent.clear();
    bytes = CompactBytes();
    block->release();  // unmapped: a text still pointing into it would fault when read

    for (const CompactText* text : {&copied, &moved, &assigned}) {
        EXPECT_FALSE(text->isLent());
        EXPECT_EQ(*text, value);
    }
    EXPECT_EQ(bytesCopied, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// No bytes at all: an empty vector's data is null, and nothing may be copied from it.
TEST(CompactTextTest, EmptyBytesAreHeldWithoutACopyFromTheirNullData) {
    const std::vector<std::uint8_t> none;
    const CompactBytes empty(none);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty, none);
    EXPECT_EQ(CompactText(std::string_view()), "");
}

TEST(CompactTextTest, ABlockWithoutRoomGivesTheTextItsOwnMemory) {
    Block* block = Block::make(64);
    ASSERT_NE(block, nullptr);
    while (block->take(16, 1)) {
    }
    CompactText text;
    text.lend(*block, "no room is left in the block for this text");
    EXPECT_FALSE(text.isLent());
    EXPECT_EQ(text, "no room is left in the block for this text");
    block->release();
}

}  // namespace
}  // namespace foundation
