#include "Platform/Foundation/TemporaryFiles.h"

#include "Platform/Foundation/DurableFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace foundation {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

TEST(TemporaryFilesTest, TheDirectoryIsPrivateToTheProcess) {
    const fs::path& directory = temporaryDirectory();
    const mode_t mode = modeOf(directory);
    EXPECT_TRUE(S_ISDIR(mode));
    EXPECT_EQ(mode & 0777, 0700u);
    struct stat info {};
    ASSERT_EQ(::stat(directory.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, ::getuid());
    // Not a fixed, guessable name in the shared folder.
    EXPECT_NE(directory.filename(), "tarnwick");
    EXPECT_EQ(&temporaryDirectory(), &directory);
}

TEST(TemporaryFilesTest, WritesOwnerOnlyFilesAndReplacesThem) {
    const fs::path file = writeTemporaryFile("users.json", Data{'{', '}'});
    EXPECT_EQ(file.parent_path(), temporaryDirectory());
    EXPECT_EQ(contents(file), "{}");
    EXPECT_EQ(modeOf(file) & 0777, 0600u);

    writeTemporaryFile("users.json", Data{'[', ']'});
    EXPECT_EQ(contents(file), "[]");
    // Only the file itself is left: no half-written sibling.
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(temporaryDirectory()))
        entries += entry.path().filename().string().starts_with(".");
    EXPECT_EQ(entries, 0u);
}

// The file is on disk before it takes its name, and the name is on disk before the write answers.
TEST(TemporaryFilesTest, TheFileIsSyncedBeforeItTakesItsName) {
    std::vector<ReplacementStep> steps;
    setReplacementHook([&](ReplacementStep step, const std::string& name, std::size_t) {
        if (name == "synced.json") steps.push_back(step);
        return 0;
    });
    writeTemporaryFile("synced.json", Data{'{', '}'});
    setReplacementHook({});
    EXPECT_EQ(steps, (std::vector<ReplacementStep>{ReplacementStep::created, ReplacementStep::writing,
                                                   ReplacementStep::written, ReplacementStep::synced,
                                                   ReplacementStep::renamed}));
}

TEST(TemporaryFilesTest, ALinkAtTheNameIsReplacedNotFollowed) {
    const fs::path outside = fs::path(::testing::TempDir()) / "outside-target";
    { std::ofstream(outside) << "keep"; }
    const fs::path link = temporaryDirectory() / "linked";
    fs::remove(link);
    fs::create_symlink(outside, link);

    writeTemporaryFile("linked", Data{'n', 'e', 'w'});
    EXPECT_EQ(contents(outside), "keep");
    EXPECT_TRUE(S_ISREG(modeOf(link)));
    EXPECT_EQ(contents(link), "new");
    fs::remove(outside);
}

TEST(TemporaryFilesTest, RefusesNamesThatAreNotOneComponent) {
    for (std::string_view name : {std::string_view(""), std::string_view("."), std::string_view(".."),
                                  std::string_view("a/b"), std::string_view("../x"), std::string_view("a\0b", 3)}) {
        SCOPED_TRACE(std::string(name));
        EXPECT_THROW(writeTemporaryFile(name, Data{}), FileWriteError);
    }
}

}  // namespace
}  // namespace foundation
