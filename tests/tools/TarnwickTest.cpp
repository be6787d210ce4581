// The tarnwick program against careless arguments and hostile files, each run in a home of its own: --help
// answers, an unknown option or a path that looks like one is refused without making anything, a settings file
// that is a folder and damaged configurations files are named and survived, a project whose "cache" links
// outside is refused with that folder left whole, missing fonts are named at start, and the interface serves
// again after its descriptors ran out under a low `ulimit -n`. And captures with curl through Python origins: a
// closed terminal saves what was captured, a full disk at the final save leaves no unnamed bodies, and edits of
// the settings file reach the running proxy.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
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
        return environment() + "timeout -s INT " + std::to_string(seconds) + " " + TARNWICK + " " + arguments + " </dev/null";
    }
    // "cd work && exec env -i ... " with the home's folders; bodies go to DATA (by default the home's "data").
    // The sanitizers' options pass through, so that a run under them keeps its suppressions.
    std::string environment(const fs::path& data = {}) const {
        std::string sanitizers;
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name)) sanitizers += std::string(name) + "='" + value + "' ";
        }
        return "cd '" + (home / "work").string() + "' && exec env -i PATH=/usr/bin:/bin HOME='" + home.path().string() +
               "' XDG_CONFIG_HOME='" + (home / "config").string() + "' XDG_DATA_HOME='" +
               (data.empty() ? home / "data" : data).string() + "' XDG_CACHE_HOME='" + (home / "cache").string() +
               "' XDG_DOCUMENTS_DIR='" + (home / "documents").string() + "' " + sanitizers;
    }
    fs::path settingsFile() const { return home / "config" / "tarnwick" / "group.quillmoor.Tarnwick.plist"; }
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

// A damaged configurations file (cut short, nested 100,000 deep, a folder) is named, kept aside whole, and the
// capture starts with a fresh configuration: no crash, and no start blocked by it.
TEST_F(TarnwickTest, DamagedConfigurationsAreKeptAsideAndTheCaptureStarts) {
    const fs::path file = home / "config" / "tarnwick" / "vpn-configurations.json";
    const std::size_t depth = 100000;
    const std::vector<std::pair<std::string, std::function<void()>>> cases{
        {"cut short", [&] { writeText(file, "[{\"identifier\": \"4F0C2A"); }},
        {"nested too deeply", [&] { writeText(file, std::string(depth, '[') + std::string(depth, ']')); }},
        {"a folder", [&] { fs::create_directories(file / "inside"); }},
    };
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(home / "config");
        fs::remove_all(home / "work" / "Project.tarn");
        fs::create_directories(file.parent_path());
        damage();
        {
            RunningProgram capture(command("capture Project.tarn", 170));
            EXPECT_TRUE(capture.says("capturing into Project.tarn", std::chrono::seconds(60))) << capture.errors();
            EXPECT_NE(capture.errors().find(file.string() + " could not be read"), std::string::npos) << capture.errors();
        }
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().starts_with("vpn-configurations.json.unreadable-")) aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u);
        if (name == "a folder") EXPECT_TRUE(fs::is_directory(aside[0] / "inside"));
        else EXPECT_EQ(fs::file_size(aside[0]), name == "cut short" ? 23u : 2 * depth) << "kept whole for the person";
        EXPECT_TRUE(fs::is_regular_file(file)) << "a fresh configuration";
    }
}

// A free port of loopback, for an origin of the test's own.
std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Python's http.server on loopback serving the files of a folder, or over TLS with a certificate nobody trusts
// (then every path answers "origin").
constexpr const char* originScript = R"(import http.server, ssl, sys
port, folder = int(sys.argv[1]), sys.argv[2]
class Plain(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=folder, **kwargs)
    def log_message(self, *args):
        pass
class Secure(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *args):
        pass
    def do_GET(self):
        self.send_response(200)
        self.send_header('Content-Length', '6')
        self.end_headers()
        self.wfile.write(b'origin')
server = http.server.ThreadingHTTPServer(('127.0.0.1', port), Secure if len(sys.argv) > 3 else Plain)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3], sys.argv[4])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print('serving', flush=True)
server.serve_forever()
)";

class CaptureRunTest : public TarnwickTest {
protected:
    void SetUp() override {
        TarnwickTest::SetUp();
        fs::create_directories(home / "www");
        writeText(home / "www" / "small.txt", "hello\n");
        writeText(home / "www" / "big.bin", std::string(3 * 1024 * 1024, 'b'));
        writeText(home / "origin.py", originScript);
    }
    // The origin, once it listens.
    std::unique_ptr<RunningProgram> startOrigin(const std::string& tls = "") {
        auto origin = std::make_unique<RunningProgram>("exec " + tarn::test::python() + " '" + (home / "origin.py").string() +
                                                       "' " + std::to_string(originPort) + " '" + (home / "www").string() +
                                                       "' " + tls);
        EXPECT_EQ(origin->firstLine(std::chrono::seconds(30)), "serving") << origin->errors();
        return origin;
    }
    std::string url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(originPort) + path;
    }
    // curl through the capture's proxy: the status it got.
    static std::string fetch(const std::string& url) {
        return runCommand("curl -sk -o /dev/null -w '%{http_code}' --max-time 20 -x http://127.0.0.1:8080 '" + url + "'").output;
    }
    // The exchanges of the saved project, by path and status.
    std::multiset<std::string> saved(const fs::path& package) const {
        auto document = tarn::Document::make(package);
        document->open();
        std::multiset<std::string> found;
        for (const auto& [uuid, entry] : document->project->history.entries) {
            const auto& t = entry.transaction;
            found.insert(t.request.uri + " " + (t.response ? std::to_string(t.response->status) : "-"));
        }
        document->close();
        return found;
    }

    std::uint16_t originPort = freePort();
};

// tarnwick in a terminal of its own: a pseudo-terminal whose far side is its controlling terminal and its
// standard input, output and error. Closing the near side hangs it up, as closing the terminal's window or
// dropping the ssh session does: the program gets SIGHUP, and its writes to the terminal fail from then on.
class InTerminal {
public:
    explicit InTerminal(const std::string& command) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const std::string far = ::ptsname(master_);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            const int fd = ::open(far.c_str(), O_RDWR);  // the first terminal a session leader opens is its own
            ::dup2(fd, STDIN_FILENO);
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        reader_ = std::thread([this] {
            char buffer[4096];
            while (!closing_) {
                pollfd ready{master_, POLLIN, 0};
                if (::poll(&ready, 1, 100) <= 0) continue;
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n <= 0) break;
                std::lock_guard lock(lock_);
                output_.append(buffer, static_cast<std::size_t>(n));
            }
        });
    }
    ~InTerminal() {
        hangUp();
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    InTerminal(const InTerminal&) = delete;
    InTerminal& operator=(const InTerminal&) = delete;

    bool shows(const std::string& text, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (output().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string output() {
        std::lock_guard lock(lock_);
        return output_;
    }
    void hangUp() {
        closing_ = true;
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    // How the program ended ("exit N" or "signal N"); empty when it is still running after the limit.
    std::string ending(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!status_ && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
            else std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!status_) return "";
        return WIFEXITED(*status_) ? "exit " + std::to_string(WEXITSTATUS(*status_)) : "signal " + std::to_string(WTERMSIG(*status_));
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::atomic<bool> closing_ = false;
    std::thread reader_;
    std::mutex lock_;
    std::string output_;
};

// Closing the terminal stops the capture as Ctrl-C does: the exchanges answered just before are all in the
// saved project, though every line printed after the hang-up goes nowhere. The app, too, stops cleanly.
TEST_F(CaptureRunTest, AHangUpSavesWhatWasCaptured) {
    const auto origin = startOrigin();
    {
        InTerminal capture(environment() + TARNWICK + " capture Project.tarn");
        ASSERT_TRUE(capture.shows("capturing into Project.tarn", std::chrono::seconds(60))) << capture.output();
        EXPECT_EQ(fetch(url("/small.txt")), "200");
        EXPECT_EQ(fetch(url("/big.bin")), "200");
        EXPECT_EQ(fetch(url("/absent")), "404");
        capture.hangUp();
        EXPECT_EQ(capture.ending(std::chrono::seconds(90)), "exit 0") << capture.output();
    }
    EXPECT_EQ(saved(home / "work" / "Project.tarn"),
              (std::multiset<std::string>{"/small.txt 200", "/big.bin 200", "/absent 404"}));
    std::size_t bodies = 0;
    for (const auto& entry : fs::directory_iterator(home / "work" / "Project.tarn" / "cache"))
        bodies += fs::file_size(entry.path()) == 3u * 1024 * 1024;
    EXPECT_EQ(bodies, 1u) << "the large body is kept as a file";

    InTerminal app(environment() + TARNWICK + " --no-browser");
    ASSERT_TRUE(app.shows("http://127.0.0.1:", std::chrono::seconds(60))) << app.output();
    app.hangUp();
    EXPECT_EQ(app.ending(std::chrono::seconds(60)), "exit 0") << app.output();
}

// When the disk is full the final save fails: the body file the run took in, which no saved record names, is
// removed; a file of the person's own in "cache/" stays. The project lies on a small tmpfs of its own, mounted
// in a mount namespace of the test's own (root only).
TEST_F(CaptureRunTest, AFailedFinalSaveOnAFullDiskLeavesNoUnnamedBodies) {
    if (::geteuid() != 0 || runCommand("unshare -m true").exitStatus != 0) GTEST_SKIP() << "needs root for a tmpfs";
    const auto origin = startOrigin();
    const std::string own = "0F3A8D5E-6B1C-4E2A-9C7D-1A2B3C4D5E6F";
    const fs::path logs = home / "logs";
    const fs::path kept = home / "kept";
    fs::create_directories(logs);
    const std::string work = (home / "work").string();
    // The bodies are written on the same small disk as the project (they are moved, not copied, into it): the
    // 3 MiB body fills it, and then "project.plist" cannot be written.
    const std::string script =
        "set -e\n"
        "mount -t tmpfs -o size=2m,mode=0700 tarnwick-full '" + work + "'\n"
        "(" + environment(home / "work" / "data") + TARNWICK + " capture Project.tarn >'" + (logs / "out").string() + "' 2>'" +
        (logs / "err").string() + "' </dev/null) &\n"
        "capture=$!\n"
        "for i in $(seq 600); do grep -q 'capturing into' '" + (logs / "err").string() + "' && break; sleep 0.1; done\n"
        "echo mine > '" + work + "/Project.tarn/cache/" + own + "'\n"
        "curl -s -o /dev/null -x http://127.0.0.1:8080 --max-time 30 '" + url("/big.bin") + "' || true\n"
        "for i in $(seq 600); do grep -q 'big.bin' '" + (logs / "out").string() + "' && break; sleep 0.1; done\n"
        "kill -INT $capture\n"
        "status=0; wait $capture || status=$?\n"
        "echo \"status $status\"\n"
        "cp -a '" + work + "/Project.tarn' '" + kept.string() + "'\n";
    writeText(home / "full.sh", script);
    const auto result = runCommand("unshare -m sh '" + (home / "full.sh").string() + "'");
    const std::string errors = readText(logs / "err");
    ASSERT_NE(result.output.find("status 1"), std::string::npos) << result.output << errors;
    EXPECT_NE(errors.find("was not saved"), std::string::npos) << errors;
    std::vector<std::string> cache;
    for (const auto& entry : fs::directory_iterator(kept / "cache")) cache.push_back(entry.path().filename().string());
    EXPECT_EQ(cache, std::vector<std::string>{own}) << "only the person's own file stays";
    EXPECT_EQ(readText(kept / "cache" / own), "mine\n");
    EXPECT_TRUE(saved(kept).empty()) << "the package keeps what was saved before";
}

// Edits of the settings file reach a running capture: turning certificate verification on stops an origin
// nobody trusts (502), turning it off lets it through again, and a file that does not read keeps the running
// options and says so.
TEST_F(CaptureRunTest, EditsOfTheSettingsFileReachTheRunningCapture) {
    ASSERT_EQ(runCommand("cd '" + home.path().string() + "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256"
                         " -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout origin.key"
                         " -out origin.pem 2>&1").exitStatus, 0);
    const auto origin = startOrigin("'" + (home / "origin.pem").string() + "' '" + (home / "origin.key").string() + "'");
    // The settings as a person's editor writes them: in place.
    const auto setVerification = [&](const char* on) {
        ASSERT_EQ(runCommand(tarn::test::python() + " -c \"import plistlib, sys; plistlib.dump({'certificateVerification': " + on +
                             "}, open(sys.argv[1], 'wb'), fmt=plistlib.FMT_BINARY)\" '" + settingsFile().string() + "'")
                      .exitStatus, 0);
    };
    fs::create_directories(settingsFile().parent_path());
    setVerification("False");
    RunningProgram capture(command("capture Project.tarn", 170));
    ASSERT_TRUE(capture.says("capturing into Project.tarn", std::chrono::seconds(60))) << capture.errors();
    // Options reach the engine a moment after the file is read: asked until the answer comes.
    const auto answers = [&](const std::string& status) {
        for (int attempt = 0; attempt < 40; ++attempt) {
            if (fetch(url("/", "https")) == status) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    };
    EXPECT_EQ(fetch(url("/", "https")), "200");

    setVerification("True");
    EXPECT_TRUE(capture.says("changed; the proxy takes its options", std::chrono::seconds(30))) << capture.errors();
    EXPECT_TRUE(answers("502")) << "the untrusted origin is refused once verification is on";

    setVerification("False");
    EXPECT_TRUE(answers("200")) << capture.errors();

    writeText(settingsFile(), "bplist00 cut short");
    EXPECT_TRUE(capture.says("the settings file " + settingsFile().string() + " does not read", std::chrono::seconds(30)))
        << capture.errors();
    for (int check = 0; check < 3; ++check) {
        EXPECT_EQ(fetch(url("/", "https")), "200") << "the running options stay";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_EQ(readText(settingsFile()), "bplist00 cut short") << "the person's file is left as it is";
}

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
