#include "tools/TarnwickApp.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "App/Capture/CaptureSession.h"
#include "App/Capture/Directories.h"
#include "App/Capture/Document.h"
#include "Platform/Documents/DocumentViewController.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Window.h"
#include "Platform/WebUI/Host.h"
#include "TunnelHost/TunnelHost.h"

extern char** environ;

namespace tarn {

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

int usage(const std::string& problem) {
    std::cerr << "tarnwick: " << problem << "\nusage: tarnwick [--ui-port N] [--no-browser]\n       tarnwick capture [PATH.tarn]\n";
    return 2;
}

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

// Until the app's own start-up screens are here: the document launch screen over the user's documents,
// creating new projects.
class LaunchDelegate : public ui::Node, public documents::DocumentBrowserDelegate {
public:
    std::string kind() const override { return "LaunchDelegate"; }
    void didRequestDocumentCreation(documents::DocumentBrowserViewController&, documents::ImportHandler importHandler) override {
        std::error_code error;
        std::filesystem::create_directories(cachesDirectoryURL(), error);
        const auto url = CaptureSession::newProjectPath(cachesDirectoryURL());
        try {
            Document::createEmpty(url);
        } catch (const std::exception&) {
            importHandler(std::nullopt, documents::ImportMode::none);
            return;
        }
        importHandler(url, documents::ImportMode::move);
    }
};

struct Launched {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::Node> keepAlive;
};

Launched launchInterface() {
    documents::setDeclaredDocumentTypes({"tarn"});
    auto delegate = std::make_shared<LaunchDelegate>();
    auto launch = std::make_shared<documents::DocumentViewController>();
    launch->launchOptions().title = "Tarnwick";
    launch->launchOptions().primaryAction = launch->launchOptions().createDocumentAction(documents::defaultCreationIntent);
    launch->launchOptions().primaryAction->title = "New Document";
    launch->launchOptions().browserViewController()->delegate = delegate.get();
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds);
    window->setRootViewController(std::make_shared<ui::NavigationController>(launch));
    window->makeKeyAndVisible();
    return {window, delegate};
}

}  // namespace

int runApp(int argc, char** argv) {
    webui::Host::Options options;
    bool openBrowser = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--ui-port" && i + 1 < argc) {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (!end || *end || port < 1 || port > 65535) return usage("--ui-port takes a port number (1-65535)");
            options.server.port = static_cast<std::uint16_t>(port);
        } else if (argument == "--no-browser") {
            openBrowser = false;
        } else {
            return usage("unknown argument " + argument);
        }
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGPIPE, SIG_IGN);
    TunnelHost::registerAsProvider();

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
    if (openBrowser) openInBrowser(host.url());
    host.runMainLoop([] { return stopRequested != 0; });
    host.stop();
    launched.window->setRootViewController(nullptr);
    ui::MainQueue::shared().drain();
    std::cerr << "tarnwick: stopped\n";
    return 0;
}

}  // namespace tarn
