// The regular-width WebSocket history on one channel of 1,000 and of 100,000 messages in the same run: opening
// the screen (its first reload: the store's rows, sorted, into the table), a batch of 100 new messages taken in
// by the document's intake, and the screen's reload that shows them. The ratio says how each grows with the
// history; the table's cells are made only near its viewport, so what grows is the store and the snapshot.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "App/Capture/DocumentCapture.h"
#include "App/Sockets/SocketsStackController.h"
#include "Platform/UI/Node.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Window.h"

namespace {

using namespace tarn;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void runUntil(const std::function<bool()>& done) {
    if (!dispatch::runMainUntil(done, std::chrono::minutes(10))) {
        std::fprintf(stderr, "the screen did not finish\n");
        std::exit(1);
    }
}

struct Figures {
    double open, intake, reload;
};

Figures measure(int messages, const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ne::TunnelProviderManager::setPreferencesFile(folder / "vpn.json");
    Settings settings(std::make_shared<foundation::UserDefaults>(folder / "settings.plist"));
    Document::createEmpty(folder / "Project.tarn");
    auto document = Document::make(folder / "Project.tarn");
    document->open();
    // Saving 100,000 messages is the document's own cost, measured elsewhere: no autosave while this runs.
    document->autosaveDelay = 1e9;

    WebSocket::Channel channel;
    channel.number = 1;
    channel.target = {"socket.example", 443, true};
    channel.uri = "/live?room=1";
    channel.metrics.remoteAddress = "10.0.0.9";
    for (int i = 1; i <= messages; ++i) {
        WebSocket::Entry entry;
        entry.number = i;
        const std::string text = "{\"seq\":" + std::to_string(i) + ",\"text\":\"hello\"}";
        entry.message = {i % 2 ? Direction::incoming : Direction::outgoing, foundation::Data(text.begin(), text.end()),
                         static_cast<std::int64_t>(text.size()), foundation::Date{static_cast<double>(i)}};
        channel.entries.emplace(entry.uuid, std::move(entry));
    }
    document->project->mutableWebsocketHistory().channels = {{channel.uuid, channel}};
    auto capture = DocumentCapture::make(document, settings, FileCache(folder / "data"));
    runUntil([&] { return capture->isIdle(); });

    auto window = std::make_shared<ui::Window>(ui::CGRect::make(0, 0, 1024, 768));
    window->makeKeyAndVisible();
    auto screen = std::make_shared<SocketsStackController>(document, capture->tunnelManager(), capture->channelEntryStore(),
                                                           capture->logStore(), settings);
    Figures figures{};
    auto start = Clock::now();
    window->setRootViewController(std::make_shared<ui::NavigationController>(screen));
    runUntil([&] { return screen->tableController->tableView().numberOfRowsInSection(0) == messages; });
    figures.open = millisecondsSince(start);

    std::vector<Events::Proxy> batch;
    for (int i = 0; i < 100; ++i) {
        const std::string text = "{\"seq\":\"new\"}";
        batch.push_back({Event::WebSocketMessage{channel.uuid, Direction::incoming, foundation::Data(text.begin(), text.end()),
                                                 foundation::Date{static_cast<double>(messages + i)}}});
    }
    start = Clock::now();
    capture->handle(std::move(batch));
    runUntil([&] { return capture->isIdle(); });
    figures.intake = millisecondsSince(start);

    bool reloaded = false;
    start = Clock::now();
    screen->reloadEntries(true, [&] { reloaded = true; });
    runUntil([&] { return reloaded; });
    figures.reload = millisecondsSince(start);

    window->setRootViewController(nullptr);
    screen.reset();
    capture.reset();
    ui::MainQueue::shared().reset();
    return figures;
}

}  // namespace

int main() {
    const auto folder = std::filesystem::temp_directory_path() / ("tarn-websocket-bench-" + std::to_string(getpid()));
    measure(1000, folder);  // warms up allocators and caches
    const Figures small = measure(1000, folder), large = measure(100000, folder);
    std::filesystem::remove_all(folder);
    std::printf("WebSocket history: milliseconds, one channel of 100,000 messages against 1,000\n");
    std::printf("%-36s %12s %14s %8s\n", "step", "1,000", "100,000", "ratio");
    const struct {
        const char* name;
        double small, large;
    } lines[] = {{"open the screen (first reload)", small.open, large.open},
                 {"intake of 100 new messages", small.intake, large.intake},
                 {"reload showing the 100", small.reload, large.reload}};
    for (const auto& line : lines)
        std::printf("%-36s %12.1f %14.1f %8.1f\n", line.name, line.small, line.large, line.large / line.small);
    return 0;
}
