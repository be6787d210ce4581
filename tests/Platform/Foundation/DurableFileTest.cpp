#include "Platform/Foundation/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <span>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "support/PrivateMounts.h"

namespace foundation {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) found.insert(entry.path().filename().string());
    return found;
}

void replace(const fs::path& target, const std::string& text) { replaceDurably(target, text.data(), text.size()); }

class DurableFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "durable-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        setReplacementHook({});
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

// The target gets the new bytes whole, owner-only; a link standing at the target is replaced, never followed;
// nothing else is left in the folder.
TEST_F(DurableFileTest, ReplacesTheFileWholeAndLeavesNothingBeside) {
    const fs::path target = folder / "settings.plist";
    writeFile(target, "old");
    const std::string text(3 * 1024 * 1024 + 17, 'n');
    std::vector<std::size_t> writes;
    setReplacementHook([&](ReplacementStep step, const std::string&, std::size_t written) {
        if (step == ReplacementStep::writing) writes.push_back(written);
        return 0;
    });
    replace(target, text);
    EXPECT_EQ(contents(target), text);
    struct stat info {};
    ASSERT_EQ(::lstat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(names(folder), std::set<std::string>{"settings.plist"});
    EXPECT_EQ(writes, (std::vector<std::size_t>{0, 1 << 20, 2 << 20, 3 << 20})) << "at most 1 MiB a write";

    fs::create_directory(folder / "outside");
    writeFile(folder / "outside" / "secret", "keep me");
    fs::remove(target);
    fs::create_symlink(folder / "outside" / "secret", target);
    replace(target, "new");
    EXPECT_EQ(contents(folder / "outside" / "secret"), "keep me");
    ASSERT_EQ(::lstat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(contents(target), "new");
}

// Each replacement has a temporary file of its own: two under way at once for the same target do not meet, and
// the one committed last is what the target holds.
TEST_F(DurableFileTest, ReplacementsUnderWayTogetherDoNotMeet) {
    const fs::path target = folder / "project.plist";
    DurableReplacement first(target);
    DurableReplacement second(target);
    first.write("first", 5);
    second.write("second", 6);
    EXPECT_EQ(names(folder).size(), 2u);
    first.commit();
    EXPECT_EQ(contents(target), "first");
    second.commit();
    EXPECT_EQ(contents(target), "second");
    EXPECT_EQ(names(folder), std::set<std::string>{"project.plist"});
}

// A write the system interrupts goes on where it stopped: the file is whole.
TEST_F(DurableFileTest, InterruptedWritesGoOn) {
    int interruptions = 0;
    setReplacementHook([&](ReplacementStep step, const std::string&, std::size_t) {
        return step == ReplacementStep::writing && interruptions++ < 3 ? EINTR : 0;
    });
    const std::string text(2 * 1024 * 1024, 'i');
    replace(folder / "file", text);
    EXPECT_EQ(interruptions, 5);
    EXPECT_EQ(contents(folder / "file"), text);
}

// Parts handed over together are written in order, whole, more than the system takes in one call among them
// (parts, bytes), empty ones too, through interruptions: the file is their bytes one after another.
TEST_F(DurableFileTest, PartsAreWrittenInOrderWhole) {
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) texts.push_back(i % 10 == 0 ? std::string() : std::string(1 + i % 97, static_cast<char>('a' + i % 26)));
    texts.insert(texts.begin() + 1500, std::string(2 * 1024 * 1024 + 5, 'L'));
    std::string expected;
    std::vector<std::span<const std::uint8_t>> parts;
    for (const auto& text : texts) {
        expected += text;
        parts.emplace_back(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
    int interruptions = 0;
    std::vector<std::size_t> writes;
    setReplacementHook([&](ReplacementStep step, const std::string&, std::size_t written) {
        if (step != ReplacementStep::writing) return 0;
        writes.push_back(written);
        return writes.size() == 2 || writes.size() == 4 ? (++interruptions, EINTR) : 0;
    });
    DurableReplacement replacement(folder / "project.plist");
    replacement.write(std::span<const std::span<const std::uint8_t>>(parts).first(1000));
    replacement.write(std::span<const std::span<const std::uint8_t>>(parts).subspan(1000));
    EXPECT_EQ(replacement.written(), expected.size());
    replacement.commit();
    EXPECT_EQ(contents(folder / "project.plist"), expected);
    EXPECT_EQ(interruptions, 2);
    for (std::size_t i = 1; i < writes.size(); ++i) EXPECT_LE(writes[i] - writes[i - 1], std::size_t{1} << 20);
}

// A replacement that fails says with which errno and for which file, leaves the old file as it was and no
// temporary file beside it. Real file systems fail: a full one, a read-only one; the rest as the system answers.
TEST_F(DurableFileTest, AFailureSaysWhyAndWhereAndKeepsTheOldFile) {
    struct Case {
        std::string name;
        std::function<std::optional<std::string>(const fs::path& disk)> prepare;
        int error;
        std::string text = std::string(64 * 1024, 'x');
    };
    const std::vector<Case> cases{
        {"a full disk", [](const fs::path& disk) { return tarn::test::mountTmpfs(disk, "64k"); }, ENOSPC,
         std::string(256 * 1024, 'x')},
        {"a read-only file system",
         [](const fs::path& disk) { return tarn::test::makeReadOnly(disk); }, EROFS},
        {"a folder where the file is", [](const fs::path& disk) {
             fs::remove(disk / "file");
             fs::create_directories(disk / "file" / "inside");
             return std::optional<std::string>();
         }, EISDIR},
        {"a folder that is gone", [](const fs::path& disk) {
             fs::remove_all(disk);
             return std::optional<std::string>();
         }, ENOENT},
        {"an error of the disk as the file is synced", [](const fs::path&) {
             setReplacementHook([](ReplacementStep step, const std::string&, std::size_t) {
                 return step == ReplacementStep::written ? EIO : 0;
             });
             return std::optional<std::string>();
         }, EIO},
    };
    int round = 0;
    for (const auto& c : cases) {
        const fs::path disk = folder / ("disk" + std::to_string(round++));
        fs::create_directories(disk);
        writeFile(disk / "file", "old");
        // The old file is made before the disk fills or turns read-only: a tmpfs is mounted over the folder.
        if (c.error == ENOSPC) {
            if (auto problem = c.prepare(disk)) GTEST_SKIP() << problem.value();
            writeFile(disk / "file", "old");
        } else if (auto problem = c.prepare(disk)) {
            GTEST_SKIP() << problem.value();
        }
        const bool stays = c.error != EISDIR && c.error != ENOENT;
        try {
            replace(disk / "file", c.text);
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const fs::filesystem_error& error) {
            EXPECT_EQ(error.code().value(), c.error) << c.name << ": " << error.what();
            EXPECT_EQ(error.path1(), disk / "file") << c.name;
        }
        setReplacementHook({});
        if (stays) {
            EXPECT_EQ(contents(disk / "file"), "old") << c.name;
            EXPECT_EQ(names(disk), std::set<std::string>{"file"}) << c.name;
        } else if (fs::exists(disk)) {
            EXPECT_EQ(names(disk), std::set<std::string>{"file"}) << c.name;
        }
        if (c.error == ENOSPC || c.error == EROFS) tarn::test::unmount(disk);
    }
}

// Relative to a folder's descriptor, the replacement goes into that folder wherever it was moved meanwhile.
TEST_F(DurableFileTest, ThroughAFolderDescriptorFollowsTheFolder) {
    fs::create_directory(folder / "Project.tarn");
    const int held = ::open((folder / "Project.tarn").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    fs::rename(folder / "Project.tarn", folder / "Renamed.tarn");
    replaceDurably(held, "project.plist", "Project.tarn/project.plist", "saved", 5);
    ::close(held);
    EXPECT_EQ(contents(folder / "Renamed.tarn" / "project.plist"), "saved");
    EXPECT_FALSE(fs::exists(folder / "Project.tarn"));
}

// A process killed in the middle of a replacement leaves the target as it was and its temporary file, which is
// known by its name and removed later; a person's files of similar names stay.
TEST_F(DurableFileTest, WhatAKilledReplacementLeftIsFoundAndRemoved) {
    writeFile(folder / "project.plist", "old");
    for (const auto step : {ReplacementStep::created, ReplacementStep::writing, ReplacementStep::written,
                            ReplacementStep::synced}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setReplacementHook([step](ReplacementStep now, const std::string&, std::size_t written) {
                if (now == step && (step != ReplacementStep::writing || written > 0)) ::_exit(9);
                return 0;
            });
            const std::string text(3 * 1024 * 1024, 'n');
            replaceDurably(folder / "project.plist", text.data(), text.size());
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    }
    EXPECT_EQ(contents(folder / "project.plist"), "old");
    writeFile(folder / ".project.plist.saving", "a person's");
    writeFile(folder / ".project.plist.0123456789abcdeg.partial", "a person's");
    std::size_t left = 0;
    for (const auto& name : names(folder)) left += isReplacementOf(name, "project.plist");
    EXPECT_EQ(left, 4u);
    const int held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(removeUnfinishedReplacements(held, "other.plist"), 0u);
    EXPECT_EQ(removeUnfinishedReplacements(held, "project.plist"), 4u);
    ::close(held);
    EXPECT_EQ(names(folder),
              (std::set<std::string>{"project.plist", ".project.plist.saving", ".project.plist.0123456789abcdeg.partial"}));
    EXPECT_TRUE(isReplacementOf(".9F1C2A3B-0000-4000-8000-000000000000.0123456789abcdef.partial", ""));
    EXPECT_FALSE(isReplacementOf("..0123456789abcdef.partial", ""));
}

}  // namespace
}  // namespace foundation
