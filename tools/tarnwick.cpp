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
// fails quietly; the save goes on. Every write that fails (an autosave, a body's copy into the project, a body
// file the disk refused) is said on standard error as it happens. A project that cannot be written is refused
// before the tunnel starts, and a start that fails leaves no project it made.
// Exit status: 0 after a clean stop that kept everything captured, 1 when the settings cannot be read, the
// project does not open or cannot be written, the tunnel does not start (with why: "127.0.0.1:8080 is already in
// use"), the final save fails or something captured was not kept (said on standard error), 2 for bad arguments:
// an unknown option, or a path that starts with "-" (write "./-name.tarn" for such a name), with the usage on
// standard error.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>

#include "App/Capture/CaptureSession.h"
#include "App/Capture/Directories.h"
#include "TunnelHost/TunnelHost.h"
#include "tools/TarnwickApp.h"

namespace {

// Counted, never reset: a request during the stop is heard as a second one.
volatile std::sig_atomic_t stopRequests = 0;

void requestStop(int) { stopRequests = stopRequests + 1; }

// Removes a project this run made and never captured into: a start that failed leaves nothing behind.
void removeMadeProject(const std::filesystem::path& package, bool made) {
    if (!made) return;
    std::error_code ignored;
    std::filesystem::remove_all(package, ignored);
}

int capture(const std::filesystem::path& package) {
    // From the start: a stop asked for while the project opens or the tunnel starts is taken once it runs.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGHUP, requestStop);
    std::signal(SIGPIPE, SIG_IGN);
    if (!tarn::readSettings()) return 1;
    tarn::registerTunnelProvider();
    std::error_code ignored;
    const bool made = !std::filesystem::exists(std::filesystem::symlink_status(package, ignored));
    std::unique_ptr<tarn::CaptureSession> session;
    try {
        session = std::make_unique<tarn::CaptureSession>(tarn::Settings::shared(), package);
    } catch (const std::exception& error) {
        std::cerr << "tarnwick: " << package.string() << ": " << error.what() << "\n";
        session.reset();
        removeMadeProject(package, made);
        return 1;
    }
    if (const auto missing = session->document()->missingBodiesDescription(); !missing.empty())
        std::cerr << "tarnwick: " << package.string() << ": " << missing << "\n";
    session->printing = [](const std::string& line) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    };
    session->telling = [](const std::string& line) { std::cerr << "tarnwick: " << line << "\n"; };
    if (!stopRequests) {
        const auto failure = session->start(std::chrono::seconds(20), [] { return stopRequests != 0; });
        if (failure && !stopRequests) {
            std::cerr << "tarnwick: the tunnel did not start: " << *failure << "\n";
            session->stop();
            session.reset();
            removeMadeProject(package, made);
            return 1;
        }
        if (!failure) {
            std::cerr << "tarnwick: capturing into " << package.string() << " through 127.0.0.1:8080; Ctrl-C stops\n";
            dispatch::runMainUntil([] { return stopRequests != 0; }, std::chrono::hours(24 * 365));
        }
    }
    // A further request while the stop takes in what the tunnel held closes without waiting for the rest.
    const std::sig_atomic_t stopsBefore = stopRequests;
    const auto failure = session->stop([stopsBefore] { return stopRequests != stopsBefore; });
    if (failure) std::cerr << "tarnwick: " << package.string() << ": " << *failure << "\n";
    // A project made for this run that nothing was captured into goes, as after a start that failed.
    if (made && session->projectIsEmpty()) {
        // Where the package is now: it may have been renamed while open.
        const auto now = session->document()->fileURL();
        session.reset();
        removeMadeProject(now, made);
        std::cerr << "tarnwick: nothing was captured; the new project " << now.string() << " was removed\n";
        return failure ? 1 : 0;
    }
    if (failure && !session->document()->lastSaveWrote()) return 1;
    // Where the data went: a project renamed or moved while capturing is saved where it is now.
    std::cerr << "tarnwick: saved " << session->document()->fileURL().string() << "\n";
    if (const auto refused = session->refusedBodies()) {
        std::cerr << "tarnwick: " << refused << (refused == 1 ? " body was" : " bodies were")
                  << " not kept whole: the disk refused " << (refused == 1 ? "it" : "them")
                  << "; the project marks them as cut short\n";
    }
    return failure || session->refusedBodies() ? 1 : 0;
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
