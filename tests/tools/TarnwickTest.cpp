// The tarnwick program against careless arguments and hostile files, each run in a home of its own: --help
// answers, an unknown option or a path that looks like one is refused without making anything, a settings file
// that is a folder and damaged configurations files are named and survived, a project whose "cache" links
// outside is refused with that folder left whole, missing fonts are named at start, and the interface serves
// again after its descriptors ran out under a low `ulimit -n`. And captures with curl through Python origins: a
// closed terminal saves what was captured, edits of the settings file reach the running proxy, and failed writes
// (a full disk, a read-only project, a taken port, a body the disk refused) are said, keep what could be kept and
// end with status 1.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// A settings file that is a folder, a pipe (which waited for a writer forever) or a link to /dev/zero (which
// was read without end) is named as such at once, by the capture and by the app, and neither blames the project
// nor stops with an uncaught exception; the thing is left where it is.
TEST_F(TarnwickTest, ASettingsFileThatIsNotAFileIsNamed) {
    const fs::path settings = settingsFile();
    fs::create_directories(settings.parent_path());
    const std::vector<std::pair<std::function<void()>, std::string>> cases{
        {[&] { fs::create_directories(settings / "inside"); }, "is a folder, not a file"},
        {[&] { ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0); }, "is a pipe, not a file"},
        {[&] { fs::create_symlink("/dev/zero", settings); }, "is a device, not a file"},
    };
    for (const auto& [make, says] : cases) {
        fs::remove_all(settings);
        make();
        const auto kind = fs::symlink_status(settings).type();
        for (const std::string arguments : {"capture Project.tarn", "--no-browser"}) {
            const auto result = run(arguments);
            EXPECT_EQ(result.exitStatus, 1) << arguments << "\n" << result.output;
            EXPECT_NE(result.output.find("tarnwick: the settings file " + settings.string() + " " + says +
                                         "; move it away to start with the default settings"),
                      std::string::npos)
                << arguments << "\n" << result.output;
            EXPECT_EQ(result.output.find("Project.tarn"), std::string::npos) << result.output;
        }
        EXPECT_EQ(fs::symlink_status(settings).type(), kind) << says << ": the person's to move";
    }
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

// A project whose "project.plist" is a pipe is refused with that said, at once (nothing waits on the pipe), and
// the pipe stays. It used to be refused as a project without "project.plist".
TEST_F(TarnwickTest, AProjectFileThatIsAPipeIsNamed) {
    const fs::path package = home / "work" / "Project.tarn";
    tarn::Document::createEmpty(package);
    fs::remove(package / "project.plist");
    ASSERT_EQ(::mkfifo((package / "project.plist").c_str(), 0600), 0);
    const auto result = run("capture Project.tarn");
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_NE(result.output.find("tarnwick: Project.tarn: Project contents could not be read: \"project.plist\" is a pipe, "
                                 "not a file."),
              std::string::npos)
        << result.output;
    EXPECT_EQ(fs::symlink_status(package / "project.plist").type(), fs::file_type::fifo);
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
    // Sends SIGNAL and answers how the program ended: "exit N" or "signal N".
    std::string end(int signal) {
        if (pid_ <= 0) return "";
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status)) : "signal " + std::to_string(WTERMSIG(status));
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
            EXPECT_NE(capture.errors().find("tarnwick: the saved VPN configurations in " + file.string() + " could not be read"),
                      std::string::npos)
                << capture.errors();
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

// A capture in namespaces of its own (root only): its own loopback, so the proxy's port 8080 is its own, and
// its own mounts, so a small tmpfs is a full disk and a read-only bind mount a project that cannot be written.
struct NamespacedRun {
    int status = -1;
    std::string out;     // the capture's standard output
    std::string errors;  // its standard error
    std::string script;  // what the script itself said
};

class WriteFailureTest : public CaptureRunTest {
protected:
    void SetUp() override {
        CaptureRunTest::SetUp();
        fs::create_directories(home / "logs");
        // Every failure here needs mounts of the test's own, and so root: said, never passed over in silence.
        if (::geteuid() != 0 || runCommand("unshare -mn true").exitStatus != 0)
            GTEST_SKIP() << "needs root for mount and network namespaces";
    }

    // Runs `setup` (mounts), the origin, `tarnwick capture ARGUMENTS` with bodies in DATA, then `clients` once it
    // captures, then Ctrl-C and `after` (copying what a tmpfs holds out of the namespace).
    NamespacedRun capture(const std::string& setup, const std::string& arguments, const fs::path& data,
                          const std::string& clients, const std::string& after = "") {
        const std::string logs = (home / "logs").string();
        const std::string script =
            "set -e\n"
            "ip link set lo up\n" + setup + "\n"
            + tarn::test::python() + " '" + (home / "origin.py").string() + "' " + std::to_string(originPort) + " '" +
            (home / "www").string() + "' >'" + logs + "/origin' 2>&1 &\n"
            "origin=$!\n"
            "for i in $(seq 300); do grep -q serving '" + logs + "/origin' && break; sleep 0.1; done\n"
            "((" + environment(data) + TARNWICK + " capture " + arguments + " >'" + logs + "/out' 2>'" + logs +
            "/err' </dev/null) && s=0 || s=$?; echo ended >'" + logs + "/ended'; exit $s) &\n"
            "capture=$!\n"
            "for i in $(seq 600); do grep -q 'capturing into' '" + logs + "/err' && break; [ -e '" + logs + "/ended' ] && break; sleep 0.1; done\n"
            + clients + "\n"
            // The capture itself is the child of the subshell that notes its end; once that has ended its number
            // may be another process's (a busy machine soon gives it again), whose children are not this run's.
            "[ -e '" + logs + "/ended' ] || pkill -INT -P $capture 2>/dev/null || true\n"
            "status=0; wait $capture || status=$?\n"
            "kill $origin\n"
            + after + "\n"
            "echo \"status $status\"\n";
        writeText(home / "namespaced.sh", script);
        NamespacedRun run;
        run.script = runCommand("unshare -mn sh '" + (home / "namespaced.sh").string() + "'").output;
        run.out = readText(home / "logs" / "out");
        run.errors = readText(home / "logs" / "err");
        if (const auto at = run.script.rfind("status "); at != std::string::npos) run.status = std::stoi(run.script.substr(at + 7));
        return run;
    }
    // A client's download through the proxy, then a wait until the capture has printed COUNT lines.
    std::string fetches(const std::vector<std::string>& paths) const {
        std::string lines;
        for (const auto& path : paths)
            lines += "curl -s -o /dev/null -x http://127.0.0.1:8080 --max-time 30 '" + url(path) + "' || true\n";
        lines += "for i in $(seq 600); do [ $(wc -l <'" + (home / "logs" / "out").string() + "') -ge " +
                 std::to_string(paths.size()) + " ] && break; [ -e '" + (home / "logs" / "ended").string() +
                 "' ] && break; sleep 0.1; done\n";
        return lines;
    }
    static std::string tmpfs(const fs::path& folder, const std::string& size) {
        return "mkdir -p '" + folder.string() + "'\nmount -t tmpfs -o size=" + size + ",mode=0700 tarnwick-test '" +
               folder.string() + "'";
    }
    // The body files left in the shared data folder of DATA.
    static std::size_t bodyFiles(const fs::path& data) {
        std::size_t count = 0;
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(data, ignored); it != fs::recursive_directory_iterator(); it.increment(ignored))
            count += it->is_regular_file() && foundation::UUID::fromString(it->path().filename().string()) ? 1 : 0;
        return count;
    }

    struct Kept {
        std::string path;
        int status;
        std::optional<std::int64_t> size;  // of a body kept as a file, as its file holds it
        bool endedEarly;
    };
    // The responses of a saved project, with how their bodies were kept.
    std::vector<Kept> kept(const fs::path& package) const {
        auto document = tarn::Document::make(package);
        document->open();
        std::vector<Kept> found;
        for (const auto& [uuid, entry] : document->project->history.entries) {
            const auto& t = entry.transaction;
            Kept k{t.request.uri, t.response ? static_cast<int>(t.response->status) : -1, std::nullopt, entry.endedEarly()};
            if (t.response)
                if (const auto* file = t.response->body.fileBody()) {
                    std::error_code error;
                    const auto size = fs::file_size(package / "cache" / file->uuid.uuidString(), error);
                    k.size = error ? -1 : static_cast<std::int64_t>(size);
                    EXPECT_EQ(k.size, file->size) << "the record says what its file holds";
                }
            found.push_back(k);
        }
        document->close();
        return found;
    }
    static constexpr std::int64_t big = 3 * 1024 * 1024;
};

// The project on a small disk, the bodies on another: the bodies that do not fit are named as their copies fail,
// the exchanges are all saved (those bodies marked as not kept, never as empty bodies), nothing is left in the
// data folder, and the capture ends with status 1. It used to say "saved" and exit 0 with bodies named but missing.
TEST_F(WriteFailureTest, BodiesThatDoNotFitInTheProjectAreNamedAndTheirExchangesKept) {
    const fs::path disk = home / "small";
    const auto run = capture(tmpfs(disk, "7m"), "'" + (disk / "Project.tarn").string() + "'", home / "data",
                             fetches({"/big.bin?1", "/big.bin?2", "/big.bin?3", "/big.bin?4", "/big.bin?5"}),
                             "cp -a '" + (disk / "Project.tarn").string() + "' '" + (home / "kept").string() + "'");
    EXPECT_EQ(run.status, 1) << run.script << run.errors;
    EXPECT_NE(run.errors.find("could not be copied into the project's cache folder: No space left on device"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("the project was saved without 3 bodies that could not be kept"), std::string::npos) << run.errors;
    const auto responses = kept(home / "kept");
    ASSERT_EQ(responses.size(), 5u) << run.errors;
    std::size_t whole = 0;
    for (const Kept& k : responses) {
        EXPECT_EQ(k.status, 200);
        if (k.size) {
            EXPECT_EQ(*k.size, big);
            EXPECT_FALSE(k.endedEarly);
            ++whole;
        } else {
            EXPECT_TRUE(k.endedEarly) << k.path << ": a body not kept is marked so";
        }
    }
    EXPECT_EQ(whole, 2u);
    EXPECT_EQ(bodyFiles(home / "data"), 0u) << "nothing is left behind in the data folder";
}

// The home on one small disk: the bodies fill it, the engine's body files are refused part-way, every autosave
// fails and says so. At the stop the run's own unsaved bodies go, largest first, until the project fits: every
// exchange is saved, each body whole or marked as cut short, and the status is 1. The project, with the
// person's own file in "cache/", used to keep nothing of the run.
TEST_F(WriteFailureTest, AFullDiskKeepsEveryExchangeOnceTheRunsOwnBodiesMakeRoom) {
    const fs::path disk = home / "full";
    const std::string own = "0F3A8D5E-6B1C-4E2A-9C7D-1A2B3C4D5E6F";
    const std::string package = (disk / "Project.tarn").string();
    const auto run = capture(tmpfs(disk, "10m"), "'" + package + "'", disk / "data",
                             "echo mine > '" + package + "/cache/" + own + "'\n" +
                                 fetches({"/big.bin?1", "/small.txt?1", "/big.bin?2", "/big.bin?3", "/small.txt?2",
                                          "/big.bin?4", "/big.bin?5", "/small.txt?3"}) +
                                 "sleep 5\n",  // two autosaves
                             "cp -a '" + package + "' '" + (home / "kept").string() + "'");
    EXPECT_EQ(run.status, 1) << run.script << run.errors;
    EXPECT_NE(run.errors.find("tarnwick: Project.tarn: the project was not saved: No space left on device"), std::string::npos)
        << "the failed autosave is said as it happens\n" << run.errors;
    EXPECT_NE(run.errors.find("the project was saved without"), std::string::npos) << run.errors;
    // Put there while capturing, it stays through the close (the next open takes it for a crash's leftover).
    EXPECT_EQ(readText(home / "kept" / "cache" / own), "mine\n") << "the person's own file stays";
    const auto responses = kept(home / "kept");
    ASSERT_EQ(responses.size(), 8u) << run.errors;
    std::size_t whole = 0;
    for (const Kept& k : responses) {
        EXPECT_EQ(k.status, 200) << k.path;
        if (k.path.starts_with("/small.txt")) continue;
        if (k.size == big && !k.endedEarly) ++whole;
        else EXPECT_TRUE(k.endedEarly) << k.path << ": a body not kept whole is marked so";
    }
    EXPECT_GE(whole, 1u);
}

// A project that cannot be written is refused before anything is captured, as a project open elsewhere is:
// status 1, nothing in the data folder, the project as it was. It used to capture, warn 2 s later and keep nothing.
TEST_F(WriteFailureTest, AProjectThatCannotBeWrittenIsRefusedBeforeCapturing) {
    const fs::path package = home / "work" / "Project.tarn";
    tarn::Document::createEmpty(package);
    const auto before = readText(package / "project.plist");
    const std::string p = package.string();
    const auto run = capture("mount --bind '" + p + "' '" + p + "'\nmount -o remount,bind,ro '" + p + "'", "Project.tarn",
                             home / "data", fetches({"/big.bin"}));
    EXPECT_EQ(run.status, 1) << run.script << run.errors;
    EXPECT_NE(run.errors.find("tarnwick: Project.tarn: the project cannot be written (Read-only file system)"), std::string::npos)
        << run.errors;
    EXPECT_EQ(run.errors.find("capturing into"), std::string::npos) << run.errors;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(bodyFiles(home / "data"), 0u);
    EXPECT_EQ(readText(package / "project.plist"), before);
}

// With the proxy's port taken, each failed start says why and leaves no new project: three tries with the default
// path, and one with a new path named. They used to leave "Project.tarn", "Project 2.tarn", ... behind.
TEST_F(WriteFailureTest, AFailedStartLeavesNoNewProject) {
    const std::string taker = tarn::test::python() + " -c \"import socket, time; s = socket.socket(); "
                              "s.bind(('127.0.0.1', 8080)); s.listen(); print('taken', flush=True); time.sleep(600)\"";
    std::string script = "ip link set lo up\n" + taker + " >'" + (home / "logs" / "taker").string() + "' 2>&1 &\n"
                         "taker=$!\n"
                         "for i in $(seq 300); do grep -q taken '" + (home / "logs" / "taker").string() + "' && break; sleep 0.1; done\n";
    for (const std::string arguments : {"capture", "capture", "capture", "capture New.tarn"})
        script += "(" + environment() + TARNWICK + " " + arguments + " </dev/null 2>&1); echo \"status $?\"\n";
    script += "kill $taker\n";
    writeText(home / "taken.sh", script);
    const auto result = runCommand("unshare -mn sh '" + (home / "taken.sh").string() + "'");
    std::size_t failures = 0;
    for (auto at = result.output.find("status 1"); at != std::string::npos; at = result.output.find("status 1", at + 1)) ++failures;
    EXPECT_EQ(failures, 4u) << result.output;
    EXPECT_NE(result.output.find("127.0.0.1:8080 is already in use"), std::string::npos) << result.output;
    EXPECT_TRUE(isEmpty("documents")) << "no new project is left";
    EXPECT_FALSE(fs::exists(home / "work" / "New.tarn"));
}

// A stop (SIGTERM, as Ctrl-C) at any moment of the start (while the project opens, the configuration is saved,
// the tunnel connects, or just after): each capture ends at once, the half-started tunnel stopped, and the new
// project it made for the run, holding nothing, is gone as after a failed start (status 0, or 143 for a signal
// that came before the program could hear it and made nothing). A project the person named that was already
// there stays. They used to leave "Project.tarn", "Project 2.tarn", ... saved empty.
TEST_F(WriteFailureTest, AStopAtAnyMomentOfTheStartLeavesNoNewProject) {
    tarn::Document::createEmpty(home / "work" / "Kept.tarn");
    std::string script = "ip link set lo up\n";
    const auto stopAfter = [&](const std::string& delay, const std::string& arguments) {
        // A capture still running 20 seconds after the signal is killed, and says so by its status.
        script += "(" + environment() + TARNWICK + " " + arguments + " </dev/null >/dev/null 2>&1) &\n"
                  "pid=$!; sleep " + delay + "; kill -TERM $pid\n"
                  "(sleep 20; kill -KILL $pid 2>/dev/null) & guard=$!\n"
                  "wait $pid; echo \"status $?\"; kill $guard 2>/dev/null\n";
    };
    for (const std::string delay : {"0", "0.02", "0.05", "0.1", "0.2", "0.3", "0.5", "0.8", "1.5"}) stopAfter(delay, "capture");
    stopAfter("0.3", "capture Kept.tarn");
    // And once it says it captures (however long a slow build takes to start): that stop is always heard.
    const std::string said = "'" + (home / "capturing.txt").string() + "'";
    script += "(" + environment() + TARNWICK + " capture </dev/null >/dev/null 2>" + said + ") &\n"
              "pid=$!; tries=0\n"
              "until grep -q 'capturing into' " + said + " || [ $tries -ge 1200 ]; do sleep 0.05; tries=$((tries + 1)); done\n"
              "kill -TERM $pid; wait $pid; echo \"heard: status $?\"\n";
    writeText(home / "stops.sh", script);
    const auto result = runCommand("unshare -mn sh '" + (home / "stops.sh").string() + "'");
    std::size_t ended = 0;
    for (const std::string status : {"status 0\n", "status 143\n"})
        for (auto at = result.output.find(status); at != std::string::npos; at = result.output.find(status, at + 1)) ++ended;
    EXPECT_EQ(ended, 11u) << result.output;
    EXPECT_NE(result.output.find("heard: status 0\n"), std::string::npos) << result.output;
    EXPECT_TRUE(isEmpty("documents")) << "no new project is left";
    EXPECT_TRUE(fs::exists(home / "work" / "Kept.tarn" / "project.plist")) << "the person's own project stays";
}

// A capture whose project is renamed while it runs says at the end where the data went, and a CONNECT's line names
// its authority once. They used to say "saved" with the old name, and "CONNECT http://127.0.0.1:99127.0.0.1:99".
TEST_F(WriteFailureTest, TheLastLineNamesTheRenamedProjectAndAConnectLineItsAuthority) {
    const fs::path work = home / "work";
    const std::string out = (home / "logs" / "out").string();
    const auto run = capture("", "Project.tarn", home / "data",
                             fetches({"/small.txt"}) + "mv '" + (work / "Project.tarn").string() + "' '" +
                                 (work / "Renamed.tarn").string() + "'\n"
                                 "curl -s -o /dev/null -p -x http://127.0.0.1:8080 --max-time 30 http://127.0.0.1:99/ || true\n"
                                 "curl -s -o /dev/null -x http://127.0.0.1:8080 --max-time 30 '" + url("/small.txt?after") + "'\n"
                                 "for i in $(seq 600); do grep -q CONNECT '" + out + "' && grep -q after '" + out +
                                 "' && break; sleep 0.1; done\n");
    EXPECT_EQ(run.status, 0) << run.script << run.errors;
    EXPECT_NE(run.out.find(" CONNECT 127.0.0.1:99 502"), std::string::npos) << run.out;
    EXPECT_NE(run.errors.find("tarnwick: saved " + (work / "Renamed.tarn").string() + "\n"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(work / "Project.tarn"));
    const auto exchanges = saved(work / "Renamed.tarn");
    EXPECT_TRUE(exchanges.contains("/small.txt?after 200")) << "the data went to the renamed project";
}

// The data folder on a disk too small for a body: the body is saved with the bytes the disk kept, marked as cut
// short, the disk's refusal is said, and the status is 1. It used to be saved as a complete empty body.
TEST_F(WriteFailureTest, ABodyTheDiskRefusedIsSavedAsCutShortWithWhatWasKept) {
    const fs::path disk = home / "tiny";
    const auto run = capture(tmpfs(disk, "2m"), "Project.tarn", disk, fetches({"/big.bin"}));
    EXPECT_EQ(run.status, 1) << run.script << run.errors;
    EXPECT_NE(run.errors.find("Error writing body file: 127.0.0.1: the response body file "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("1 body was not kept whole"), std::string::npos) << run.errors;
    const auto responses = kept(home / "work" / "Project.tarn");
    ASSERT_EQ(responses.size(), 1u) << run.errors;
    EXPECT_EQ(responses[0].status, 200);
    EXPECT_TRUE(responses[0].endedEarly);
    ASSERT_TRUE(responses[0].size);
    EXPECT_GT(*responses[0].size, 0);
    EXPECT_LT(*responses[0].size, big);
}

// Edits of the settings file reach a running capture: turning certificate verification on stops an origin
// nobody trusts (502), turning it off lets it through again, and a file that does not read (cut short, or
// replaced by a folder) keeps the running options and says so; the capture then stops and saves as usual.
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

    fs::remove(settingsFile());
    fs::create_directory(settingsFile());
    EXPECT_TRUE(capture.says("the settings file " + settingsFile().string() +
                                 " does not read (it is a folder, not a file); the running options stay",
                             std::chrono::seconds(30)))
        << capture.errors();
    EXPECT_EQ(fetch(url("/", "https")), "200") << "the running options stay";
    EXPECT_EQ(capture.end(SIGINT), "exit 0") << capture.errors();
    EXPECT_NE(capture.errors().find("tarnwick: saved"), std::string::npos) << capture.errors();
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
