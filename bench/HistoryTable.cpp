// The regular-width HTTP history over a large store: how long it takes to open the screen, to take in a batch
// of 100 new exchanges (requests and responses, through the capture's intake to the table), to change the
// filter (host patterns, and a search text) and to sort by another column, on 100,000 stored entries against
// 1,000 in the same run. The history should cost about the batch, not the history: a batch stays under 5 ms,
// a filter or sort change over 100,000 entries under 200 ms.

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
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Window.h"

namespace {

using namespace bench;

struct Figures {
    double open = 0, intake = 0, batch = 0, hostFilter = 0, searchFilter = 0, sort = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures measure(int stored, const std::filesystem::path& home) {
    auto document = projectWithHistory(home, stored);
    Settings settings(std::make_shared<foundation::UserDefaults>(home / "settings.plist"));
    auto capture = DocumentCapture::make(document, settings, FileCache(home / "data"));
    auto window = std::make_shared<ui::Window>(ui::CGRect::make(0, 0, 1366, 1024));
    window->makeKeyAndVisible();

    Figures figures;
    // Open: the screen appears and shows the store's rows.
    auto start = Clock::now();
    auto screen = std::make_shared<HistoryStackController>(document, capture->tunnelManager(), capture->entryStore(),
                                                           capture->cookieJar(), capture->logStore(), settings);
    bool shown = false;
    window->setRootViewController(std::make_shared<ui::NavigationController>(screen));
    screen->reloadData(false, [&] { shown = true; });
    waitFor([&] { return shown; });
    figures.open = millisecondsSince(start);

    // Batches: 100 requests and their responses in one poll reply, taken in (the capture's intake, event by
    // event through the store) and shown (the screen's refresh: the new rows, then the completed ones redrawn).
    int refreshed = 0;
    Clock::time_point refreshStart;
    capture->listener.reloadHistory = [&] {
        refreshStart = Clock::now();
        screen->reloadData(true, [&] { ++refreshed; });
    };
    capture->listener.reconfigure = [&](const std::vector<std::shared_ptr<const Entry>>& entries) { screen->reconfigure(entries, [&] { ++refreshed; }); };
    std::vector<double> intakes, batches;
    for (int round = 0; round < 21; ++round) {
        std::vector<Events::Proxy> events;
        std::vector<foundation::UUID> uuids(100);
        for (int i = 0; i < 100; ++i) {
            const int n = stored + round * 100 + i;
            events.push_back({Event::Request{uuids[static_cast<std::size_t>(i)], target(n), request(n), metrics(n)}});
        }
        for (int i = 0; i < 100; ++i) {
            const int n = stored + round * 100 + i;
            events.push_back({Event::Response{uuids[static_cast<std::size_t>(i)], response(n), metrics(n)}});
        }
        refreshed = 0;
        start = Clock::now();
        capture->handle(std::move(events));
        waitFor([&] { return refreshed == 2 && capture->isIdle(); });
        if (round == 0) continue;  // the first warms up
        intakes.push_back(millisecondsSince(start));
        batches.push_back(millisecondsSince(refreshStart));
    }
    figures.intake = median(intakes);
    figures.batch = median(batches);

    // A change refreshes the table itself; a refresh asked for after it comes back after it (reads are
    // answered in order), and adds one read of unchanged rows to the figure.
    auto timed = [&](const std::function<void()>& change) {
        bool done = false;
        const auto began = Clock::now();
        change();
        screen->reloadData(false, [&] { done = true; });
        waitFor([&] { return done; });
        return millisecondsSince(began);
    };
    Filter hosts = Filter::defaultFilter();
    hosts.hosts = {{"api1*.example.test", true}};
    figures.hostFilter = timed([&] { screen->applyFilter(hosts); });
    Filter search = Filter::defaultFilter();
    search.searchText = "items/77";
    figures.searchFilter = timed([&] { screen->applyFilter(search); });
    timed([&] { screen->applyFilter(Filter::defaultFilter()); });
    figures.sort = timed([&] { screen->sort({Column::Kind::host, Sorting::Order::ascending}); });

    window->setRootViewController(nullptr);
    screen.reset();
    capture->tunnelManager()->stopTunnel();
    document.reset();
    capture.reset();
    dispatch::pumpMain();
    return figures;
}

}  // namespace

int main() {
    const auto home = std::filesystem::temp_directory_path() / ("history-bench-" + std::to_string(::getpid()));
    measure(1000, home);  // warms up allocators and caches
    const Figures small = measure(1000, home), large = measure(100000, home);
    std::filesystem::remove_all(home);
    std::printf("HTTP history: milliseconds, 100,000 stored entries against 1,000\n");
    std::printf("%-36s %12s %14s %8s\n", "operation", "1,000", "100,000", "ratio");
    const struct {
        const char* name;
        double small, large;
    } lines[] = {{"open the screen", small.open, large.open},
                 {"batch of 100: intake and refresh", small.intake, large.intake},
                 {"batch of 100: the screen's refresh", small.batch, large.batch},
                 {"filter by host pattern", small.hostFilter, large.hostFilter},
                 {"filter by search text", small.searchFilter, large.searchFilter},
                 {"sort by another column", small.sort, large.sort}};
    for (const auto& line : lines)
        std::printf("%-36s %12.2f %14.2f %8.2f\n", line.name, line.small, line.large, line.large / line.small);
    return 0;
}
