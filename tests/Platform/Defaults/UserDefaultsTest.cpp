#include "Platform/Defaults/UserDefaults.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>

#include "support/PrivateMounts.h"

namespace fs = std::filesystem;
using foundation::Data;
using foundation::UserDefaults;
using foundation::Value;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("defaults-test-" + std::to_string(std::random_device{}()));
        file_ = dir_ / "config" / "suite.plist";
    }
    void TearDown() override { fs::remove_all(dir_); }

    static unsigned mode(const fs::path& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 0777;
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(UserDefaultsTest, ValuesSurviveReopeningInTheirOwnForms) {
    {
        UserDefaults suite(file_);
        suite.setBool("flag", true);
        suite.setInteger("count", 7);
        suite.setDouble("fraction", 30.0);
        suite.setString("name", "menlo");
        suite.setStringArray("hosts", {"*", "*.test"});
        suite.setData("record", Data{1, 2, 3});
        suite.setInteger("gone", 1);
        suite.removeObject("gone");
    }
    UserDefaults suite(file_);
    EXPECT_TRUE(suite.boolValue("flag"));
    EXPECT_EQ(suite.integer("count"), 7);
    EXPECT_EQ(suite.doubleValue("fraction"), 30.0);
    // A whole real stays a real on disk.
    EXPECT_NE(suite.object("fraction")->get<double>(), nullptr);
    EXPECT_EQ(suite.string("name"), "menlo");
    EXPECT_EQ(suite.stringArray("hosts"), (std::vector<std::string>{"*", "*.test"}));
    EXPECT_EQ(suite.data("record"), (Data{1, 2, 3}));
    EXPECT_FALSE(suite.object("gone"));
    EXPECT_EQ(suite.dictionary().size(), 6u);
}

TEST_F(UserDefaultsTest, ValuesOfAnotherTypeReadAsTheFallback) {
    UserDefaults suite(file_);
    suite.setString("count", "100");
    suite.setInteger("flag", 1);
    suite.setObject("hosts", Value(foundation::Array{Value("a"), Value(std::int64_t{2})}));
    EXPECT_EQ(suite.integer("count", 100), 100);
    EXPECT_FALSE(suite.boolValue("flag", false));
    EXPECT_EQ(suite.doubleValue("count", 5), 5);
    EXPECT_FALSE(suite.stringArray("hosts"));
    EXPECT_FALSE(suite.data("count"));
    EXPECT_FALSE(suite.string("flag"));
    // An integer is a fine real.
    EXPECT_EQ(suite.doubleValue("flag", 0), 1.0);
}

TEST_F(UserDefaultsTest, FileIsOwnerOnlyAndTheDirectoryToo) {
    UserDefaults suite(file_);
    suite.setString("password-holder", "x");
    EXPECT_EQ(mode(file_), 0600u);
    EXPECT_EQ(mode(file_.parent_path()), 0700u);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(UserDefaultsTest, UnreadableFileIsMovedAsideNotOverwritten) {
    fs::create_directories(file_.parent_path());
    const std::string garbage = "not a property list";
    std::ofstream(file_) << garbage;

    UserDefaults suite(file_);
    ASSERT_TRUE(suite.movedAside());
    EXPECT_TRUE(suite.dictionary().empty());
    suite.setInteger("launchCount", 1);

    std::ifstream aside(*suite.movedAside());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), garbage);
    EXPECT_EQ(UserDefaults(file_).integer("launchCount"), 1);
}

TEST_F(UserDefaultsTest, SuiteFileFollowsTheConfigHome) {
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    EXPECT_EQ(UserDefaults::suiteFile("group.x"), dir_ / "tarnwick" / "group.x.plist");
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    ::setenv("HOME", dir_.c_str(), 1);
    EXPECT_EQ(UserDefaults::suiteFile("group.x"), dir_ / ".config" / "tarnwick" / "group.x.plist");
}

}  // namespace

// Two programs sharing the suite: each write reads the other's changes first, so no key is lost, and a value
// the other program changed is not written back over with an old one.
// A person edits the file while the suite is open: the edit is read on asking; a file that does not read keeps
// the values, stays where it is (it may be an edit under way) and is reported once; the next good edit is taken.
TEST_F(UserDefaultsTest, ReloadingTakesAnEditAndKeepsTheValuesOverAFileThatDoesNotRead) {
    UserDefaults suite(file_);
    suite.setBool("certificateVerification", false);
    EXPECT_FALSE(suite.reloadFromFile().changed) << "its own write is no change";

    UserDefaults(file_).setBool("certificateVerification", true);
    EXPECT_TRUE(suite.reloadFromFile().changed);
    EXPECT_TRUE(suite.boolValue("certificateVerification"));
    EXPECT_FALSE(suite.reloadFromFile().changed);

    std::ofstream(file_, std::ios::trunc) << "bplist00 cut short";
    const auto refused = suite.reloadFromFile();
    EXPECT_FALSE(refused.changed);
    EXPECT_TRUE(refused.failure);
    EXPECT_TRUE(suite.boolValue("certificateVerification")) << "the values stay";
    EXPECT_FALSE(suite.reloadFromFile().failure) << "reported once";
    EXPECT_TRUE(fs::is_regular_file(file_));
    EXPECT_FALSE(suite.movedAside());

    fs::remove(file_);
    UserDefaults(file_).setBool("certificateVerification", false);
    EXPECT_TRUE(suite.reloadFromFile().changed);
    EXPECT_FALSE(suite.boolValue("certificateVerification", true));
}

TEST_F(UserDefaultsTest, WritesReadTheFileAgainWhenAnotherWriterChangedIt) {
    UserDefaults first(file_);
    UserDefaults second(file_);
    first.setString("shared", "old");
    second.setString("fromSecond", "b");
    second.setString("shared", "new");
    first.setString("fromFirst", "a");
    EXPECT_EQ(first.string("fromSecond"), "b");
    EXPECT_EQ(first.string("shared"), "new");

    const UserDefaults reopened(file_);
    EXPECT_EQ(reopened.string("fromFirst"), "a");
    EXPECT_EQ(reopened.string("fromSecond"), "b");
    EXPECT_EQ(reopened.string("shared"), "new");
    second.removeObject("fromFirst");
    EXPECT_FALSE(UserDefaults(file_).string("fromFirst"));
}

namespace {

// What stands where the suite's file should be.
struct NotAFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* says;
};

const std::vector<NotAFile>& notAFile() {
    static const std::vector<NotAFile> cases{
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }, "is a folder, not a file"},
        // Open for reading, a pipe waits for a writer; read, /dev/zero never ends.
        {"a pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "is a pipe, not a file"},
        {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }, "is a device, not a file"},
        {"a file over the limit",
         [](const fs::path& file) {
             const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(UserDefaults::maximumFileSize + 1)), 0);  // sparse: costs nothing
             ::close(fd);
         },
         "is larger than 64 MiB"},
    };
    return cases;
}

}  // namespace

// Only a regular file of bounded size is read. Opening a suite whose file is anything else is refused, naming
// it, without waiting or reading without end, and the thing is left where it is; while a suite is open, such a
// file keeps the values, is reported as not reading, and is never written over by a write, which fails.
TEST_F(UserDefaultsTest, OnlyARegularFileOfBoundedSizeIsRead) {
    for (const NotAFile& thing : notAFile()) {
        SCOPED_TRACE(thing.name);
        fs::remove_all(dir_);
        fs::create_directories(file_.parent_path());
        thing.make(file_);
        try {
            UserDefaults refused(file_);
            ADD_FAILURE() << "opened";
        } catch (const UserDefaults::Unreadable& error) {
            EXPECT_EQ(std::string(error.what()), file_.string() + " " + thing.says);
        }
        const auto kind = fs::symlink_status(file_).type();
        EXPECT_NE(kind, fs::file_type::not_found) << "left where it is";

        fs::remove_all(file_);
        UserDefaults suite(file_);
        ASSERT_TRUE(suite.setBool("certificateVerification", true));
        fs::remove(file_);
        thing.make(file_);
        const auto reload = suite.reloadFromFile();
        EXPECT_FALSE(reload.changed);
        EXPECT_EQ(reload.failure, std::string("it ") + thing.says);
        EXPECT_TRUE(suite.boolValue("certificateVerification")) << "the values stay";
        EXPECT_FALSE(suite.setBool("certificateVerification", false));
        EXPECT_TRUE(suite.boolValue("certificateVerification")) << "the write was not kept";
        EXPECT_EQ(fs::symlink_status(file_).type(), kind) << "never written over";
        EXPECT_FALSE(suite.movedAside());
    }
}

// A write that cannot be stored (the settings folder is read-only) leaves the value as the file holds it, says
// so on standard error and tells the handler which key and why; the next write that can be stored is.
TEST_F(UserDefaultsTest, AWriteThatIsNotStoredIsUndoneAndTold) {
    UserDefaults suite(file_);
    ASSERT_TRUE(suite.setBool("tlsProxyEnabled", false));
    std::vector<UserDefaults::WriteFailure> failures;
    suite.setWriteFailureHandler([&](const UserDefaults::WriteFailure& failure) { failures.push_back(failure); });
    if (auto problem = tarn::test::makeReadOnly(file_.parent_path())) GTEST_SKIP() << "no read-only folder: " << *problem;
    struct Unmount {
        fs::path folder;
        ~Unmount() {
            if (!folder.empty()) tarn::test::unmount(folder);
        }
    } unmount{file_.parent_path()};

    testing::internal::CaptureStderr();
    EXPECT_FALSE(suite.setBool("tlsProxyEnabled", true));
    EXPECT_FALSE(suite.removeObject("tlsProxyEnabled"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(suite.boolValue("tlsProxyEnabled", true)) << "the value the file holds";
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].key, "tlsProxyEnabled");
    EXPECT_EQ(failures[0].reason, "the settings file " + file_.string() +
                                      " could not be written (its folder: Read-only file system)");
    EXPECT_NE(said.find("\"tlsProxyEnabled\" was not saved: the settings file " + file_.string() +
                        " could not be written (its folder: Read-only file system); it stays as it was"),
              std::string::npos)
        << said;

    tarn::test::unmount(file_.parent_path());
    unmount.folder.clear();
    EXPECT_TRUE(suite.setBool("tlsProxyEnabled", true));
    EXPECT_TRUE(UserDefaults(file_).boolValue("tlsProxyEnabled"));
    EXPECT_EQ(failures.size(), 2u);
}
