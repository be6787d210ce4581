// The tarnwick program against careless arguments and hostile files, each run in a home of its own: --help
// answers, an unknown option or a path that looks like one is refused without making anything, a settings file
// that is a folder and a configurations file nested 100,000 deep are named and survived, a project whose
// "cache" links outside is refused with that folder left whole, missing fonts are named at start, and the
// interface serves again after its descriptors ran out under a low `ulimit -n`.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "App/Capture/Document.h"
#include "support/CommandPeers.h"
#include "support/TemporaryDirectory.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using tarn::test::runCommand;

void writeText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TarnwickTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"config", "data", "cache", "documents", "work"}) fs::create_directory(home / folder);
    }

    // The command line that runs tarnwick with ARGUMENTS in the working folder "work", with nothing of the
    // person's own environment. A run that would go on (a capture that started) is ended after a while.
    std::string command(const std::string& arguments, int seconds = 20) const {
        return "cd '" + (home / "work").string() + "' && exec env -i PATH=/usr/bin:/bin HOME='" + home.path().string() +
               "' XDG_CONFIG_HOME='" + (home / "config").string() + "' XDG_DATA_HOME='" + (home / "data").string() +
               "' XDG_CACHE_HOME='" + (home / "cache").string() + "' XDG_DOCUMENTS_DIR='" + (home / "documents").string() +
               "' timeout -s INT " + std::to_string(seconds) + " " + TARNWICK + " " + arguments + " </dev/null";
    }
    tarn::test::CommandResult run(const std::string& arguments) const { return runCommand(command(arguments)); }

    bool isEmpty(const std::string& folder) const { return fs::is_empty(home / folder); }

    tarn::test::TemporaryDirectory home;
};

TEST_F(TarnwickTest, HelpAnswersAndAnUnknownOptionOrAnOptionLikePathIsRefused) {
    struct Case {
        std::string arguments;
        int status;
        std::string says;
    };
    const std::vector<Case> cases{
        {"--help", 0, "usage: tarnwick [--ui-port N] [--no-browser]\n       tarnwick capture [PATH.tarn]"},
        {"-h", 0, "usage: tarnwick"},
        {"capture --help", 0, "usage: tarnwick"},
        {"capture Project.tarn --help", 0, "usage: tarnwick"},
        {"--verbose", 2, "tarnwick: unknown option --verbose\nusage: tarnwick"},
        {"--ui-port", 2, "--ui-port takes a port number"},
        {"--ui-port 0", 2, "--ui-port takes a port number"},
        {"capture --verbose", 2, "tarnwick: unknown option --verbose\nusage: tarnwick"},
        {"capture -Project.tarn", 2, "unknown option -Project.tarn"},
        {"capture ''", 2, "unknown option"},
        {"capture One.tarn Two.tarn", 2, "too many arguments\nusage: tarnwick"},
        {"frobnicate", 2, "unknown command frobnicate\nusage: tarnwick"},
    };
    for (const Case& c : cases) {
        const auto result = run(c.arguments);
        EXPECT_EQ(result.exitStatus, c.status) << c.arguments << "\n" << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << c.arguments << "\n" << result.output;
        EXPECT_EQ(result.output.find("capturing into"), std::string::npos) << c.arguments;
    }
    EXPECT_TRUE(isEmpty("work")) << "no project was made";
    EXPECT_TRUE(isEmpty("documents"));
    // The usage of --help goes to standard output; that of a refusal to standard error.
    EXPECT_NE(runCommand(command("--help 2>/dev/null")).output.find("usage:"), std::string::npos);
    EXPECT_EQ(runCommand(command("--verbose 2>/dev/null")).output, "");
}

// A settings file that is a folder is named as such, by the capture and by the app, and neither blames the
// project nor stops with an uncaught exception.
TEST_F(TarnwickTest, ASettingsFileThatIsAFolderIsNamed) {
    const fs::path settings = home / "config" / "tarnwick" / "group.quillmoor.Tarnwick.plist";
    fs::create_directories(settings / "inside");
    for (const std::string arguments : {"capture Project.tarn", "--no-browser"}) {
        const auto result = run(arguments);
        EXPECT_EQ(result.exitStatus, 1) << arguments << "\n" << result.output;
        EXPECT_NE(result.output.find("tarnwick: the settings file " + settings.string() + " is a folder, not a file"),
                  std::string::npos)
            << arguments << "\n" << result.output;
        EXPECT_EQ(result.output.find("Project.tarn"), std::string::npos) << result.output;
    }
    EXPECT_TRUE(fs::is_directory(settings / "inside")) << "the folder is the person's to move";
}

// The configurations file nested 100,000 deep is an unreadable file, said as such, at every start: no crash.
TEST_F(TarnwickTest, ConfigurationsNestedTooDeeplyAreAnErrorNotACrash) {
    fs::create_directories(home / "config" / "tarnwick");
    const std::size_t depth = 100000;
    writeText(home / "config" / "tarnwick" / "vpn-configurations.json", std::string(depth, '[') + std::string(depth, ']'));
    for (int start = 0; start < 2; ++start) {
        const auto result = run("capture Project.tarn");
        EXPECT_EQ(result.exitStatus, 1) << result.output;
        EXPECT_NE(result.output.find("the tunnel did not start"), std::string::npos) << result.output;
    }
    EXPECT_EQ(fs::file_size(home / "config" / "tarnwick" / "vpn-configurations.json"), 2 * depth) << "the file is left for the person";
}

// A project whose "cache" is a link to a folder holding a file of the person's own is refused, and that folder
// keeps its file; nothing is captured into it.
TEST_F(TarnwickTest, AProjectWhoseCacheLinksOutsideIsRefused) {
    const fs::path package = home / "work" / "Project.tarn";
    tarn::Document::createEmpty(package);
    fs::remove_all(package / "cache");
    fs::create_directory(home / "elsewhere");
    writeText(home / "elsewhere" / "precious.txt", "keep me");
    fs::create_directory_symlink(home / "elsewhere", package / "cache");
    const auto result = run("capture Project.tarn");
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_NE(result.output.find("tarnwick: Project.tarn: The project's \"cache\" folder is a symbolic link"), std::string::npos)
        << result.output;
    EXPECT_EQ(readText(home / "elsewhere" / "precious.txt"), "keep me");
    EXPECT_EQ(std::distance(fs::directory_iterator(home / "elsewhere"), fs::directory_iterator()), 1);
}

// A program started in the background with its standard output and error read as they come; stopped with
// SIGTERM (then waited for) when this goes.
class RunningProgram {
public:
    explicit RunningProgram(const std::string& command) {
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        reader_ = std::thread([this, fd = err[0]] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
                std::lock_guard lock(lock_);
                errors_.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(fd);
        });
    }
    ~RunningProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) reader_.join();
        if (out_ >= 0) ::close(out_);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // The first line of its standard output; empty when none comes within the limit.
    std::string firstLine(std::chrono::seconds limit) {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            pollfd ready{out_, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            char c = 0;
            if (::read(out_, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return "";
    }
    // Whether its standard error says TEXT within the limit.
    bool says(const std::string& text, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard lock(lock_);
                if (errors_.find(text) != std::string::npos) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string errors() {
        std::lock_guard lock(lock_);
        return errors_;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::thread reader_;
    std::mutex lock_;
    std::string errors_;
};

// Loopback connections that send nothing, as many as asked for.
std::vector<int> idleConnections(std::uint16_t port, int count) {
    std::vector<int> sockets;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            break;
        }
        sockets.push_back(fd);
    }
    return sockets;
}

// With few descriptors (`ulimit -n 96`), 400 idle connections without the token use them all up and accepting
// fails; once they close, the page loads again: the loader, the client's files, and its WebSocket's first message.
// On a machine without the fonts the page draws in, the app says so as it starts (and still runs).
TEST_F(TarnwickTest, MissingFontsAreNamedAtStart) {
    writeText(home / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    std::string line = command("--no-browser", 60);
    line.replace(line.find("exec env -i "), 12, "exec env -i FONTCONFIG_FILE='" + (home / "fonts.conf").string() + "' ");
    RunningProgram app(line);
    const std::string url = app.firstLine(std::chrono::seconds(60));
    ASSERT_TRUE(url.starts_with("http://127.0.0.1:")) << url << "\n" << app.errors();
    for (const std::string family : {"DejaVu Sans", "DejaVu Sans Mono"}) {
        EXPECT_TRUE(app.says("tarnwick: the font \"" + family + "\" is not installed", std::chrono::seconds(30))) << app.errors();
    }
}

TEST_F(TarnwickTest, TheInterfaceServesAgainAfterItsDescriptorsRanOut) {
    RunningProgram app("ulimit -n 96 && " + command("--no-browser", 170));
    const std::string url = app.firstLine(std::chrono::seconds(60));
    ASSERT_TRUE(url.starts_with("http://127.0.0.1:")) << url << "\n" << app.errors();
    const auto hash = url.find("/#");
    ASSERT_NE(hash, std::string::npos);
    const std::string base = url.substr(0, hash);
    const std::string token = url.substr(hash + 2);
    const auto port = static_cast<std::uint16_t>(std::stoi(base.substr(base.rfind(':') + 1)));

    std::vector<int> idle = idleConnections(port, 400);
    EXPECT_EQ(idle.size(), 400u);
    EXPECT_TRUE(app.says("Too many open files", std::chrono::seconds(30))) << app.errors();
    for (const int fd : idle) ::close(fd);

    const auto get = [&](const std::string& path) {
        return runCommand("curl -s -o /dev/null -w '%{http_code}' --max-time 20 '" + base + path + "'").output;
    };
    EXPECT_EQ(get("/"), "200") << app.errors();
    EXPECT_EQ(get("/" + token + "/app.js"), "200");
    const std::string script = "import asyncio, json, sys, websockets\n"
                               "async def main():\n"
                               "    async with websockets.connect(sys.argv[1], origin=sys.argv[2], open_timeout=20) as ws:\n"
                               "        await ws.send(json.dumps({'type': 'hello', 'width': 900, 'height': 600, 'dark': False}))\n"
                               "        print(json.loads(await asyncio.wait_for(ws.recv(), 20))['type'])\n"
                               "asyncio.run(main())\n";
    ::setenv("SCRIPT", script.c_str(), 1);
    const auto socket = runCommand(tarn::test::python() + " -c \"$SCRIPT\" 'ws://127.0.0.1:" + std::to_string(port) + "/" +
                                   token + "/ws' '" + base + "'");
    EXPECT_EQ(socket.output, "reset\n") << app.errors();
    EXPECT_TRUE(app.says("accepting connections again", std::chrono::seconds(5))) << app.errors();
}

}  // namespace
