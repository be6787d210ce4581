// Resizing the window over the regular-width HTTP history (1,000 stored entries, the message pane open): the
// cost of one layout pass per width, with the solvers of the screen's islands kept across passes (a size
// that changes only moves constants of a kept solver) against every pass building its solvers anew, in the
// same run. A pass should stay under 5 ms.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/Capture/DocumentCapture.h"
#include "bench/SyntheticHistory.h"
#include "App/History/HistoryStackController.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Layout.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Window.h"

namespace {

using namespace bench;

struct Passes {
    double median = 0, p95 = 0, max = 0;
};

Passes summarize(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values[values.size() * 95 / 100], values.back()};
}

}  // namespace

// `LayoutPass --kept` measures only the passes that keep their solvers (for a profiler).
int main(int argc, char** argv) {
    const bool keptOnly = argc > 1 && std::string(argv[1]) == "--kept";
    const auto home = std::filesystem::temp_directory_path() / ("layout-bench-" + std::to_string(::getpid()));
    auto document = projectWithHistory(home, 1000);
    Settings settings(std::make_shared<foundation::UserDefaults>(home / "settings.plist"));
    auto capture = DocumentCapture::make(document, settings, FileCache(home / "data"));
    auto window = std::make_shared<ui::Window>(ui::CGRect::make(0, 0, 1280, 800));
    window->makeKeyAndVisible();
    auto screen = std::make_shared<HistoryStackController>(document, capture->tunnelManager(), capture->entryStore(),
                                                           capture->cookieJar(), capture->logStore(), settings);
    bool shown = false;
    window->setRootViewController(std::make_shared<ui::NavigationController>(screen));
    screen->reloadData(false, [&] { shown = true; });
    waitFor([&] { return shown; });
    dispatch::pumpMain();

    // Dragging the window's edge: widths from 1280 down to 900 and back, a few points at a time.
    std::vector<ui::CGFloat> widths;
    for (ui::CGFloat w = 1280; w >= 900; w -= 4) widths.push_back(w);
    for (ui::CGFloat w = 900; w <= 1280; w += 4) widths.push_back(w);
    auto drag = [&](bool reuse) {
        ui::layout::setSolverReuse(reuse);
        std::vector<double> passes;
        for (int round = 0; round < 3; ++round) {
            for (ui::CGFloat w : widths) {
                const auto start = Clock::now();
                window->resize({w, 800});
                if (round > 0) passes.push_back(millisecondsSince(start));
            }
        }
        return summarize(passes);
    };
    const Passes fresh = keptOnly ? Passes{1, 1, 1} : drag(false), kept = drag(true);
    ui::layout::setSolverReuse(true);

    std::printf("Resizing the window over the HTTP history: milliseconds per layout pass (%zu widths)\n", widths.size());
    std::printf("%-30s %10s %10s %10s\n", "solvers", "median", "p95", "max");
    std::printf("%-30s %10.2f %10.2f %10.2f\n", "built anew every pass", fresh.median, fresh.p95, fresh.max);
    std::printf("%-30s %10.2f %10.2f %10.2f\n", "kept across passes", kept.median, kept.p95, kept.max);
    std::printf("%-30s %10.2f %10.2f %10.2f\n", "ratio (kept / anew)", kept.median / fresh.median, kept.p95 / fresh.p95,
                kept.max / fresh.max);

    window->setRootViewController(nullptr);
    screen.reset();
    capture->tunnelManager()->stopTunnel();
    document.reset();
    capture.reset();
    dispatch::pumpMain();
    std::filesystem::remove_all(home);
    return 0;
}
