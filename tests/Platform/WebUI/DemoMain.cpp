// webui-demo: the demo window served on loopback, for the browser tests and the browser benchmark.
//
//   webui-demo [--rows N] [--port P] [--append R] [--screen gallery]
//
// With --screen gallery it serves the gallery instead (every kind of node, and key commands that change them
// all; Gallery.h). Prints the page's address on a line of its own, then one line per thing the person did ("event switch on")
// and, with --append, adds R rows a second in batches of a tenth of that, printing the host's figures after
// each batch ("stats {...}"). Runs until SIGINT or SIGTERM.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "DemoWindow.h"
#include "Gallery.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/WebUI/Host.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }

int serveGallery(const webui::Host::Options& hostOptions) {
    auto gallery = demo::makeGallery();
    webui::Host host(hostOptions);
    host.setWindow(gallery.window);
    host.start();
    std::cout << host.url() << std::endl;
    std::size_t printed = 0;
    host.runMainLoop([&] {
        for (; printed < gallery.events().size(); ++printed) std::cout << "event " << gallery.events()[printed] << std::endl;
        return stopRequested != 0;
    });
    host.stop();
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    demo::Options options;
    webui::Host::Options hostOptions;
    int appendRate = 0;
    std::string screen = "demo";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--screen") {
            screen = argv[i + 1];
            continue;
        }
        const int value = std::stoi(argv[i + 1]);
        if (flag == "--rows") options.rows = value;
        else if (flag == "--port") hostOptions.server.port = static_cast<std::uint16_t>(value);
        else if (flag == "--append") appendRate = value;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGPIPE, SIG_IGN);
    if (screen == "gallery") return serveGallery(hostOptions);
    auto demo = demo::makeDemo(options);
    webui::Host host(hostOptions);
    host.setWindow(demo.window);
    host.start();
    std::cout << host.url() << std::endl;
    std::size_t printed = 0;
    auto& queue = ui::MainQueue::shared();
    std::shared_ptr<ui::Timer> feeder;
    if (appendRate > 0) {
        const int batch = std::max(1, appendRate / 10);
        feeder = ui::Timer::scheduledTimer(0.1, true, [&demo, &host, batch](ui::Timer&) {
            if (host.clientCount() == 0) return;
            demo.appendRows(batch);
            const auto& s = host.statistics();
            const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count();
            std::cout << "stats {\"time\":" << now << ",\"rows\":" << demo.rowCount() << ",\"patches\":" << s.patches << ",\"patchBytes\":" << s.patchBytes
                      << ",\"snapshotSeconds\":" << s.snapshotSeconds << "}" << std::endl;
        });
    }
    (void)queue;
    host.runMainLoop([&] {
        for (; printed < demo.events().size(); ++printed) std::cout << "event " << demo.events()[printed] << std::endl;
        return stopRequested != 0;
    });
    if (feeder) feeder->invalidate();
    host.stop();
    return 0;
}
