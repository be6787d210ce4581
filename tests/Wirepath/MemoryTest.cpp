#include "Memory.h"

#include <gtest/gtest.h>

namespace wirepath {
namespace {

TEST(MemoryTest, ReadsAvailableMemoryAndCgroupRoom) {
    EXPECT_EQ(Memory::availableFromMeminfo("MemTotal:  100 kB\nMemFree: 5 kB\nMemAvailable:   2048 kB\n"), 2048 * 1024);
    EXPECT_EQ(Memory::availableFromMeminfo("MemTotal:  100 kB\n"), std::nullopt);
    EXPECT_EQ(Memory::roomUnderCgroupLimit("1000000\n", "400000\n"), 600000);
    EXPECT_EQ(Memory::roomUnderCgroupLimit("1000\n", "4000\n"), 0) << "over the limit leaves no room, never less";
    EXPECT_EQ(Memory::roomUnderCgroupLimit("max\n", "400000\n"), std::nullopt) << "no limit set";
    auto remaining = Memory::remainingBytes();
    ASSERT_TRUE(remaining.has_value());
    EXPECT_GT(*remaining, 0);
}

}  // namespace
}  // namespace wirepath
