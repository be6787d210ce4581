#include "Memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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

class FigureFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = std::filesystem::temp_directory_path() / ("wirepath-memory-" + std::to_string(getpid()));
        std::filesystem::create_directories(directory_ / "cgroup");
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    // Rewritten in place, as the kernel's files are: the open descriptor must see the new text.
    void write(const std::filesystem::path& name, const std::string& text) {
        std::ofstream(directory_ / name, std::ios::trunc) << text;
    }
    static std::string meminfo(int kilobytes) {
        return "MemTotal:  99999999 kB\nMemFree: 5 kB\nMemAvailable:   " + std::to_string(kilobytes) + " kB\n";
    }

    std::filesystem::path directory_;
};

TEST_F(FigureFilesTest, EachQueryReadsTheCurrentFigures) {
    write("meminfo", meminfo(1000));
    write("cgroup/memory.max", "max\n");
    write("cgroup/memory.current", "4096\n");
    const Memory::FigureFiles files((directory_ / "meminfo").string(), (directory_ / "cgroup").string());
    EXPECT_EQ(files.remainingBytes(), 1000 * 1024) << "no cgroup limit: the available memory";

    write("meminfo", meminfo(500));
    EXPECT_EQ(files.remainingBytes(), 500 * 1024);

    write("cgroup/memory.max", "104096\n");
    EXPECT_EQ(files.remainingBytes(), 100000) << "a limit set later applies, and the smaller room wins";

    write("cgroup/memory.current", "204096\n");
    EXPECT_EQ(files.remainingBytes(), 0) << "over the limit";
}

TEST_F(FigureFilesTest, MissingFilesLeaveTheirFigureOut) {
    write("meminfo", meminfo(1000));
    EXPECT_EQ(Memory::FigureFiles((directory_ / "meminfo").string(), std::nullopt).remainingBytes(), 1000 * 1024);
    EXPECT_EQ(Memory::FigureFiles((directory_ / "meminfo").string(), (directory_ / "cgroup").string()).remainingBytes(),
              1000 * 1024)
        << "a cgroup directory without memory files (cgroup v1)";

    write("cgroup/memory.max", "5000\n");
    write("cgroup/memory.current", "1000\n");
    EXPECT_EQ(Memory::FigureFiles((directory_ / "absent").string(), (directory_ / "cgroup").string()).remainingBytes(), 4000);
    EXPECT_EQ(Memory::FigureFiles((directory_ / "absent").string(), std::nullopt).remainingBytes(), std::nullopt);
}

}  // namespace
}  // namespace wirepath
