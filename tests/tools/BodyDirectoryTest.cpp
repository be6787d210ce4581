// Where wirepath-host keeps body files: its own private folder under the user's data directory by default, and
// never a folder that someone else could have made, replaced or be able to write into.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "HostTestFixture.h"

namespace host_test {
namespace {

using BodyDirectoryTest = WirepathHostTest;

Value shippedOptions() {
    std::ifstream file(tarn::test::sourceDir() / "tools" / "default-options.json");
    std::stringstream text;
    text << file.rdbuf();
    return foundation::parseJSON(text.str());
}

TEST_F(BodyDirectoryTest, ByDefaultBodiesGoToAPrivateFolderInTheDataDirectory) {
    startHost(Object{{"fileStorageURL", ""}}, "export XDG_DATA_HOME=" + path("data") + "; ");
    const fs::path bodies = directory_ / "data" / "tarnwick" / "bodies";
    struct stat status {};
    ASSERT_EQ(::lstat(bodies.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(BodyDirectoryTest, AFolderOthersCouldUseIsRefusedAtStart) {
    fs::create_directories(directory_ / "real");
    fs::create_directories(directory_ / "shared");
    fs::permissions(directory_ / "shared", fs::perms::all);
    fs::create_directory_symlink(directory_ / "real", directory_ / "link");
    writeText(directory_ / "file", "");
    struct Case {
        std::string folder;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"link", "it is a symbolic link, not a real directory"},
        {"shared", "other users may write to it"},
        {"file", "cannot make it"},
    };
    if (::geteuid() == 0) {
        fs::create_directories(directory_ / "theirs");
        ASSERT_EQ(::chown((directory_ / "theirs").c_str(), 65534, 65534), 0);
        cases.push_back({"theirs", "it belongs to another user"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        Value options = shippedOptions();
        options.get<Object>()->set("listenerPort", std::int64_t{freeLoopbackPort()});
        options.get<Object>()->set("fileStorageURL", "file://" + path(c.folder) + "/");
        writeText(directory_ / "options.json", foundation::toJSON(options));
        // The host refuses before it starts; the timeout only ends a host that wrongly started.
        const auto run = runCommand("timeout 20 " + std::string(WIREPATH_HOST) + " --quiet --options " +
                                    path("options.json") + " --ca-dir " + path("ca") + " 2>&1");
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.output.find("cannot keep bodies in " + path(c.folder) + ": " + c.reason), std::string::npos)
            << run.output;
    }
    // The folder the link points to was not taken over either.
    EXPECT_TRUE(fs::is_empty(directory_ / "real"));
}

}  // namespace
}  // namespace host_test
