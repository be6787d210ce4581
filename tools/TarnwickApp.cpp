#include "tools/TarnwickApp.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "App/Shell/SplitController.h"
#include "App/Rules/Settings.h"
#include "App/Shell/AppDelegate.h"
#include "App/Viewer/ThemeColors.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Foundation/Memory.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/TextLayout.h"
#include "Platform/UI/Window.h"
#include "Platform/WebUI/Host.h"
#include "TunnelHost/TunnelHost.h"

extern char** environ;

namespace tarn {

namespace {

// Counted, never reset: each request is read by whoever waits for the next one.
volatile std::sig_atomic_t stopRequests = 0;

void requestStop(int) { stopRequests = stopRequests + 1; }

// Opens the page in the desktop's browser; nothing happens without a display.
void openInBrowser(const std::string& url) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ) == 0) {
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    }
    posix_spawn_file_actions_destroy(&actions);
}

struct Launched {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::WindowScene> scene;
};

// The app's start-up: its delegate launches and one scene connects, whose window shows the first screen.
Launched launchInterface() {
    auto scene = launchApplication();
    return {scene->windows().front(), scene};
}

// The split screens of the open documents: in the window's controllers and everything they present.
void collectDocuments(ui::ViewController* controller, std::vector<std::shared_ptr<SplitController>>& found) {
    if (!controller) return;
    if (auto* split = dynamic_cast<SplitController*>(controller)) found.push_back(split->sharedSelf<SplitController>());
    for (const auto& child : controller->children()) collectDocuments(child.get(), found);
    if (ui::ViewController* presented = controller->presentedViewController(); presented && presented->presentingViewController() == controller) {
        collectDocuments(presented, found);
    }
}

// Closes every open document as its Close does: a tunnel it started stops, what it held is taken in, the
// document is saved, the screen goes and the document is released, each step on the page's own main loop (the
// page is drawn throughout). A document whose save fails asks the person first (try again, save elsewhere,
// close anyway), and the app waits for the answer while a page is there to give it; a further stop request, or
// no page, closes every document as "Close Anyway" does, whatever step its close is at. Says on standard error
// what a close could not keep; answers whether every close kept everything.
bool closeDocuments(ui::Window& window, webui::Host& host) {
    std::vector<std::shared_ptr<SplitController>> open;
    collectDocuments(window.rootViewController(), open);
    for (const auto& split : open) split->close();
    const auto allClosed = [&] {
        return std::all_of(open.begin(), open.end(), [](const auto& split) { return split->isDocumentClosed(); });
    };
    const auto asking = [&] {
        return std::any_of(open.begin(), open.end(), [](const auto& split) { return split->writeFailureAlert() != nullptr; });
    };
    const std::sig_atomic_t stopsBefore = stopRequests;
    const auto stoppedAgain = [&] { return stopRequests != stopsBefore; };
    host.runMainLoop([&] { return allClosed() || stoppedAgain() || asking(); });
    if (!allClosed() && !stoppedAgain() && asking() && host.clientCount() > 0) {
        std::cerr << "tarnwick: a project could not be saved: answer in the browser, or press Ctrl-C again to close it "
                     "keeping what fits\n";
        host.runMainLoop([&] { return allClosed() || stoppedAgain() || host.clientCount() == 0; });
    }
    if (!allClosed()) {
        for (const auto& split : open) split->closeAnyway();
        host.runMainLoop(allClosed);
    }
    // The screens' dismissals and the tunnels' stops end on the next turns.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    host.runMainLoop([&] {
        return std::chrono::steady_clock::now() > deadline ||
               std::all_of(open.begin(), open.end(), [](const auto& split) {
                   const auto& status = split->tunnelManager()->status();
                   const bool tunnelStopping = status.installed && status.installed->vpnStatus == ne::VPNStatus::disconnecting;
                   return !split->presentingViewController() && !split->isBeingDismissed() && !tunnelStopping;
               });
    });
    bool kept = true;
    for (const auto& split : open) {
        if (const auto& failure = split->closeFailure()) {
            std::cerr << "tarnwick: " << split->document()->fileURL().string() << ": " << *failure << "\n";
            kept = false;
        }
    }
    return kept;
}

constexpr const char* usageText =
    "usage: tarnwick [--ui-port N] [--no-browser]\n"
    "       tarnwick capture [PATH.tarn]\n"
    "       tarnwick --help\n";

}  // namespace

int usage(const std::string& problem) {
    std::cerr << "tarnwick: " << problem << "\n" << usageText;
    return 2;
}

int help() {
    std::cout << usageText
              << "\n"
                 "Without a command, runs the app drawn in a browser: it serves the interface on 127.0.0.1 and\n"
                 "prints its address.\n"
                 "  --ui-port N     serve on port N (1-65535) instead of a free one\n"
                 "  --no-browser    print the address without opening it in the desktop's browser\n"
                 "\n"
                 "capture [PATH.tarn]: captures into the project at PATH (made when nothing is there; by default a\n"
                 "new project in the documents directory) through the proxy on 127.0.0.1:8080, printing one line per\n"
                 "exchange, until Ctrl-C, SIGTERM or a hang-up, then saves it. Edits of the settings file reach the\n"
                 "running proxy. A path that starts with \"-\" is written \"./-name.tarn\".\n"
                 "\n"
                 "Exit status: 0 after a clean stop that kept everything, 1 when something failed or something\n"
                 "captured was not kept (said on standard error), 2 for bad arguments.\n";
    std::cout.flush();
    return 0;
}

bool readSettings() {
    try {
        Settings::shared();
        return true;
    } catch (const foundation::UserDefaults::Unreadable& error) {
        // A folder, a pipe, a device or a file far too large: named, and never waited on or read without end.
        std::cerr << "tarnwick: the settings file " << error.what() << "; move it away to start with the default settings\n";
        return false;
    } catch (const std::exception& error) {
        const auto file = foundation::UserDefaults::suiteFile(Settings::suiteName);
        std::error_code ignored;
        std::cerr << "tarnwick: the settings file " << file.string()
                  << (std::filesystem::is_directory(file, ignored) ? " is a folder, not a file" : " cannot be read")
                  << " (" << error.what() << "); move it away to start with the default settings\n";
        return false;
    }
}

void registerTunnelProvider() {
    TunnelHost::Limits limits;
    if (const char* queue = std::getenv("TARNWICK_TUNNEL_QUEUE"); queue && *queue) {
        char* end = nullptr;
        const unsigned long long count = std::strtoull(queue, &end, 10);
        if (end && !*end && count > 0) limits.maxQueuedEvents = static_cast<std::size_t>(count);
        else std::cerr << "tarnwick: TARNWICK_TUNNEL_QUEUE takes a number of events; the tunnel keeps its own bound\n";
    }
    TunnelHost::registerAsProvider(limits);
}

namespace {
void printStatistics(webui::Host& host) {
    const auto& s = host.statistics();
    const double now = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::printf("stats {\"time\":%.1f,\"frames\":%llu,\"patches\":%llu,\"patchBytes\":%llu,\"encodedNodes\":%llu,"
                "\"snapshotSeconds\":%.6f,\"snapshotCPUSeconds\":%.6f,\"turns\":%llu,\"longTurns\":%llu,\"longestTurn\":%.6f}\n",
                now, static_cast<unsigned long long>(s.frames), static_cast<unsigned long long>(s.patches),
                static_cast<unsigned long long>(s.patchBytes), static_cast<unsigned long long>(s.encodedNodes),
                s.snapshotSeconds, s.snapshotCPUSeconds, static_cast<unsigned long long>(s.turns),
                static_cast<unsigned long long>(s.longTurns), host.takeLongestTurn());
    for (const auto& t : host.takeActionTimes()) {
        std::printf("action {\"seq\":%lld,\"arrived\":%.2f,\"taken\":%.2f,\"performed\":%.2f,\"frameStarted\":%.2f,"
                    "\"frameEnded\":%.2f,\"written\":%.2f}\n",
                    static_cast<long long>(t.seq), t.arrived, t.taken, t.performed, t.frameStarted, t.frameEnded, t.written);
    }
    std::fflush(stdout);
}
}  // namespace

int runApp(int argc, char** argv) {
    // Bodies and texts of megabytes come and go as exchanges are shown: what they took goes back when freed.
    foundation::keepLargeAllocationsMapped();
    webui::Host::Options options;
    bool openBrowser = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            return help();
        } else if (argument == "--ui-port") {
            if (i + 1 >= argc) return usage("--ui-port takes a port number (1-65535)");
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (!end || *end || port < 1 || port > 65535) return usage("--ui-port takes a port number (1-65535)");
            options.server.port = static_cast<std::uint16_t>(port);
        } else if (argument == "--no-browser") {
            openBrowser = false;
        } else {
            return usage("unknown option " + argument);
        }
    }
    if (!readSettings()) return 1;
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGHUP, requestStop);
    std::signal(SIGPIPE, SIG_IGN);
    registerTunnelProvider();
    // The app's colours are all there from the start, as an asset catalogue's are: the page is sent its palette
    // with its first tree, not again (and everything redrawn) when the first message is shown.
    defineThemeColors();

    Launched launched = launchInterface();
    webui::Host host(options);
    try {
        host.start();
    } catch (const std::exception& error) {
        std::cerr << "tarnwick: the interface's server did not start: " << error.what() << "\n";
        return 1;
    }
    std::fputs((host.url() + "\n").c_str(), stdout);
    std::fflush(stdout);
    std::cerr << "tarnwick: the app runs in the browser at the address above; Ctrl-C stops it\n";
    for (const std::string& family : ui::missingFontFamilies()) {
        std::cerr << "tarnwick: the font \"" << family << "\" is not installed: the page draws in another font, and texts "
                  << "may not fit the room measured for them (install fonts-dejavu-core)\n";
    }
    if (openBrowser) openInBrowser(host.url());
    // With TARNWICK_STATISTICS set, what the page was sent and how long the main loop's turns took, twice a
    // second on a line "stats {...}", and where each action's time went on lines "action {...}" (for the page
    // benchmarks).
    const bool statistics = std::getenv("TARNWICK_STATISTICS") != nullptr;
    if (statistics) host.recordActionTimes();
    auto lastStatistics = std::chrono::steady_clock::now();
    host.runMainLoop([&] {
        if (statistics && std::chrono::steady_clock::now() - lastStatistics >= std::chrono::milliseconds(500)) {
            lastStatistics = std::chrono::steady_clock::now();
            printStatistics(host);
        }
        return stopRequests != 0;
    });
    // The page stays while the documents close: a save that fails asks there first.
    const bool kept = closeDocuments(*launched.window, host);
    host.stop();
    launched.window->setRootViewController(nullptr);
    ui::MainQueue::shared().drain();
    std::cerr << (kept ? "tarnwick: stopped\n" : "tarnwick: stopped; what could not be kept is said above\n");
    return kept ? 0 : 1;
}

}  // namespace tarn
