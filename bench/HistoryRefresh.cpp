// One refresh of the HTTP history during a capture: an exchange arrives, then the screen reads the store's rows
// and applies them to its table. Measured for the regular-width screen (columns) and the compact one, on a
// history of 170,000 rows against one of 10 in the same run, as the wall time from the refresh asked to the
// table updated and as the main thread's CPU time for it. A refresh should cost what changed (one row), not the
// size of the history.

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "App/Capture/DocumentCapture.h"
#include "App/History/HistoryController.h"
#include "App/History/HistoryStackController.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Window.h"
#include "bench/SyntheticHistory.h"

namespace {

using namespace bench;

double threadMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double wall = 0, mainCPU = 0;
};

template <class Screen>
Figures measure(int stored, const std::filesystem::path& home, ui::CGFloat width) {
    auto document = projectWithHistory(home, stored);
    Settings settings(std::make_shared<foundation::UserDefaults>(home / "settings.plist"));
    auto capture = DocumentCapture::make(document, settings, FileCache(home / "data"));
    auto window = std::make_shared<ui::Window>(ui::CGRect::make(0, 0, width, 1024));
    window->makeKeyAndVisible();
    auto screen = std::make_shared<Screen>(document, capture->tunnelManager(), capture->entryStore(),
                                                           capture->cookieJar(), capture->logStore(), settings);
    bool shown = false;
    window->setRootViewController(std::make_shared<ui::NavigationController>(screen));
    screen->reloadData(false, [&] { shown = true; });
    waitFor([&] { return shown; });
    // The capture's own refreshes are left out: each round asks for exactly one.
    capture->listener.reloadHistory = [] {};
    capture->listener.reconfigure = [](const std::vector<std::shared_ptr<const Entry>>&) {};

    std::vector<double> walls, cpus;
    for (int round = 0; round < 41; ++round) {
        const int n = stored + round + 1;
        const foundation::UUID uuid;
        std::vector<Events::Proxy> events;
        events.push_back({Event::Request{uuid, target(n), request(n), metrics(n)}});
        events.push_back({Event::Response{uuid, response(n), metrics(n)}});
        capture->handle(std::move(events));
        waitFor([&] { return capture->isIdle(); });

        bool done = false;
        const auto start = Clock::now();
        const double cpu = threadMilliseconds();
        screen->reloadData(true, [&] { done = true; });
        waitFor([&] { return done; });
        if (round < 5) continue;  // warms up
        walls.push_back(millisecondsSince(start));
        cpus.push_back(threadMilliseconds() - cpu);
    }

    window->setRootViewController(nullptr);
    screen.reset();
    capture->tunnelManager()->stopTunnel();
    document.reset();
    capture.reset();
    dispatch::pumpMain();
    return {median(walls), median(cpus)};
}

}  // namespace

int main() {
    const auto home = std::filesystem::temp_directory_path() / ("history-refresh-" + std::to_string(::getpid()));
    measure<HistoryStackController>(10, home, 1366);  // warms up allocators and caches
    const Figures small = measure<HistoryStackController>(10, home, 1366);
    const Figures large = measure<HistoryStackController>(170000, home, 1366);
    const Figures compactSmall = measure<HistoryController>(10, home, 390);
    const Figures compactLarge = measure<HistoryController>(170000, home, 390);
    std::filesystem::remove_all(home);
    std::printf("HTTP history: one refresh after 1 new exchange, median milliseconds, 170,000 rows against 10\n");
    std::printf("%-44s %10s %12s %8s\n", "figure", "10 rows", "170,000 rows", "ratio");
    const struct {
        const char* name;
        double small, large;
    } lines[] = {{"columns: refresh, wall time", small.wall, large.wall},
                 {"columns: refresh, main thread's CPU", small.mainCPU, large.mainCPU},
                 {"compact: refresh, wall time", compactSmall.wall, compactLarge.wall},
                 {"compact: refresh, main thread's CPU", compactSmall.mainCPU, compactLarge.mainCPU}};
    for (const auto& line : lines)
        std::printf("%-44s %10.3f %12.3f %8.1f\n", line.name, line.small, line.large, line.large / line.small);
    return 0;
}
