// tarnwick: the app, and its capture road without its screens.
//
//   tarnwick [--ui-port N] [--no-browser]     the app, drawn in a browser (tools/TarnwickApp.h)
//   tarnwick capture [PATH.tarn]
//   tarnwick --help                            (also `tarnwick capture --help`)
//
// Opens the project at PATH (or creates it; default: a new project in the user's documents directory), starts
// the tunnel with the settings' options (the proxy listens on 127.0.0.1:8080; an edit of the settings file
// while it runs sends the new options, a file that does not read keeps them), prints one line per captured
// exchange and per log item, and on Ctrl-C, SIGTERM or a hang-up (SIGHUP: the terminal closed, the ssh session
// dropped) takes the last events, stops the tunnel and saves the project. Printing to a terminal that is gone
// fails quietly; the save goes on.
// Exit status: 0 after a clean stop and save, 1 when the settings cannot be read, the project does not open,
// the tunnel does not start (with why: "127.0.0.1:8080 is already in use") or the final save fails, 2 for bad
// arguments: an unknown option, or a path that starts with "-" (write "./-name.tarn" for such a name), with the
// usage on standard error.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>

#include "App/Capture/CaptureSession.h"
#include "App/Capture/Directories.h"
#include "TunnelHost/TunnelHost.h"
#include "tools/TarnwickApp.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

int capture(const std::filesystem::path& package) {
    // From the start: a stop asked for while the project opens or the tunnel starts is taken once it runs.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGHUP, requestStop);
    std::signal(SIGPIPE, SIG_IGN);
    if (!tarn::readSettings()) return 1;
    tarn::TunnelHost::registerAsProvider();
    std::unique_ptr<tarn::CaptureSession> session;
    try {
        session = std::make_unique<tarn::CaptureSession>(tarn::Settings::shared(), package);
    } catch (const std::exception& error) {
        std::cerr << "tarnwick: " << package.string() << ": " << error.what() << "\n";
        return 1;
    }
    if (const auto missing = session->document()->missingBodiesDescription(); !missing.empty())
        std::cerr << "tarnwick: " << package.string() << ": " << missing << "\n";
    session->printing = [](const std::string& line) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    };
    session->telling = [](const std::string& line) { std::cerr << "tarnwick: " << line << "\n"; };
    if (!stopRequested) {
        if (auto failure = session->start()) {
            std::cerr << "tarnwick: the tunnel did not start: " << *failure << "\n";
            session->stop();
            return 1;
        }
        std::cerr << "tarnwick: capturing into " << package.string() << " through 127.0.0.1:8080; Ctrl-C stops\n";
        dispatch::runMainUntil([] { return stopRequested != 0; }, std::chrono::hours(24 * 365));
    }
    if (auto failure = session->stop()) {
        std::cerr << "tarnwick: " << package.string() << " was not saved: " << *failure << "\n";
        return 1;
    }
    std::cerr << "tarnwick: saved " << package.string() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]).starts_with("-")) return tarn::runApp(argc, argv);
    if (std::string(argv[1]) != "capture") return tarn::usage("unknown command " + std::string(argv[1]));
    std::optional<std::filesystem::path> given;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") return tarn::help();
        // Nothing that looks like an option becomes a project's name.
        if (argument.empty() || argument.starts_with("-")) return tarn::usage("unknown option " + argument);
        if (given) return tarn::usage("too many arguments");
        given = argument;
    }
    std::filesystem::path package;
    try {
        package = given ? *given : tarn::CaptureSession::newProjectPath(tarn::documentsDirectoryURL());
        if (!given) std::filesystem::create_directories(package.parent_path());
    } catch (const std::exception& error) {
        std::cerr << "tarnwick: " << error.what() << "\n";
        return 1;
    }
    return capture(package);
}
