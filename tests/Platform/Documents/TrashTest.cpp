#include "Platform/Documents/Trash.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace documents {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writePackage(const fs::path& package, const std::string& plist = "plist") {
    fs::create_directories(package / "cache");
    std::ofstream(package / "project.plist") << plist;
}

fs::path scratch(const fs::path& parent, const char* prefix) {
    std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

class TrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = scratch(::testing::TempDir(), "trash-");
        ASSERT_FALSE(root.empty());
        documents = root / "Documents";
        trash = root / "data" / "Trash";
        fs::create_directories(documents);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root, documents, trash;
};

TEST(TrashInfo, NamesTheOriginalPathAsAnEscapedURLPathAndTheLocalDeletionTime) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    EXPECT_EQ(trashInfo("/home/ann/Documents/My Project #2 %ü.tarn", when),
              "[Trash Info]\nPath=/home/ann/Documents/My%20Project%20%232%20%25%C3%BC.tarn\n"
              "DeletionDate=2026-03-04T05:06:07\n");
}

TEST_F(TrashTest, TakesFreeNamesAndLeavesAnInfoFileForEach) {
    // Two documents of the same name from different folders, and between them a file the trash holds without an
    // info file.
    writePackage(documents / "Project.tarn", "first");
    writePackage(documents / "Sub" / "Project.tarn", "second");
    const fs::path first = moveToTrash(documents / "Project.tarn", trash);
    for (const char* folder : {"", "files", "info"}) {
        struct stat status {};
        ASSERT_EQ(::stat((trash / folder).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
    }
    std::ofstream(trash / "files" / "Project 2.tarn") << "left there by someone";
    const fs::path second = moveToTrash(documents / "Sub" / "Project.tarn", trash);
    EXPECT_EQ(first, trash / "files" / "Project.tarn");
    EXPECT_EQ(second, trash / "files" / "Project 3.tarn");
    EXPECT_FALSE(fs::exists(documents / "Project.tarn"));
    EXPECT_FALSE(fs::exists(documents / "Sub" / "Project.tarn"));
    EXPECT_EQ(contents(first / "project.plist"), "first");
    EXPECT_EQ(contents(second / "project.plist"), "second");
    EXPECT_EQ(contents(trash / "files" / "Project 2.tarn"), "left there by someone");
    EXPECT_FALSE(fs::exists(trash / "info" / "Project 2.tarn.trashinfo")) << "a name taken in files/ is given back";

    const std::regex info("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
    std::smatch match;
    const std::string firstInfo = contents(trash / "info" / "Project.tarn.trashinfo");
    ASSERT_TRUE(std::regex_match(firstInfo, match, info)) << firstInfo;
    EXPECT_EQ(match[1], (documents / "Project.tarn").string());
    const std::string secondInfo = contents(trash / "info" / "Project 3.tarn.trashinfo");
    ASSERT_TRUE(std::regex_match(secondInfo, match, info)) << secondInfo;
    EXPECT_EQ(match[1], (documents / "Sub" / "Project.tarn").string());
}

TEST_F(TrashTest, MovesALinkAsTheLinkAndRefusesWhatIsMissing) {
    writePackage(root / "Elsewhere.tarn", "elsewhere");
    fs::create_directory_symlink(root / "Elsewhere.tarn", documents / "Linked.tarn");
    const fs::path moved = moveToTrash(documents / "Linked.tarn", trash);
    EXPECT_TRUE(fs::is_symlink(moved));
    EXPECT_EQ(contents(root / "Elsewhere.tarn" / "project.plist"), "elsewhere") << "what the link points to stays";

    try {
        moveToTrash(documents / "Gone.tarn", trash);
        FAIL() << "a missing document was moved";
    } catch (const TrashError& error) {
        EXPECT_STREQ(error.what(), "\"Gone.tarn\" could not be moved to the trash: it does not exist.");
    }
    EXPECT_FALSE(fs::exists(trash / "info" / "Gone.tarn.trashinfo"));

    // A trash that cannot be made (a file stands where its folder goes): the document stays, nothing is left.
    writePackage(documents / "Kept.tarn");
    std::ofstream(root / "blocked");
    EXPECT_THROW(moveToTrash(documents / "Kept.tarn", root / "blocked" / "Trash"), TrashError);
    EXPECT_TRUE(fs::exists(documents / "Kept.tarn" / "project.plist"));
}

TEST_F(TrashTest, CopiesAcrossFileSystemsThenRemovesTheOriginal) {
    // /dev/shm is a memory file system of its own where the machine has one.
    const fs::path other = scratch("/dev/shm", "trash-");
    if (other.empty()) GTEST_SKIP() << "no /dev/shm to write to";
    struct stat here {}, there {};
    ::stat(root.c_str(), &here);
    ::stat(other.c_str(), &there);
    if (here.st_dev == there.st_dev) {
        fs::remove_all(other);
        GTEST_SKIP() << "/dev/shm is on the same file system as the test's folder";
    }
    writePackage(documents / "Project.tarn", "copied");
    std::ofstream(documents / "Project.tarn" / "cache" / "BODY") << "body";
    fs::create_symlink("/etc/passwd", documents / "Project.tarn" / "cache" / "link");
    const fs::path moved = moveToTrash(documents / "Project.tarn", other / "Trash");
    EXPECT_EQ(moved, other / "Trash" / "files" / "Project.tarn");
    EXPECT_FALSE(fs::exists(documents / "Project.tarn"));
    EXPECT_EQ(contents(moved / "project.plist"), "copied");
    EXPECT_EQ(contents(moved / "cache" / "BODY"), "body");
    EXPECT_TRUE(fs::is_symlink(moved / "cache" / "link")) << "links inside are copied as links";
    EXPECT_TRUE(fs::exists(other / "Trash" / "info" / "Project.tarn.trashinfo"));
    fs::remove_all(other);
}

}  // namespace
}  // namespace documents
