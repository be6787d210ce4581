// The capture road at scale, each figure beside a peer measured in the same run.
//
// Capture: the same load through `wirepath-host` (the engine alone) and through the capture road (the engine in
// the tunnel host, its queue, the 0.2 s poll, the intake, the stores and the project document, as `tarnwick
// capture` runs them) to nginx: first paced at a fixed rate for a while, then as fast as the clients go. After
// the capture road's stop the saved document is opened and every exchange sent is looked for in it. Beside each
// rate: the CPU time an exchange cost the side under test while the load ran (wirepath-host's process from its
// own counters; for the capture road this process's, less the client threads' own).
//
// Documents: projects of 20,000 and 100,000 captured-like entries are saved and reopened (the document's open,
// then the stores a document window builds), and Python's plistlib loads and writes the same project.plist.
//
//   CaptureThroughput [--rate N] [--seconds N] [--burst N] [--entries N,N] [--repeat N] [--rounds N] [--no-capture] [--no-documents]
//   (defaults: 5000 exchanges/s for 60 s, a burst of 20000, entries 20000,100000, the best of 3 runs of each
//   document figure, ours and plistlib's alike). With --rounds N the paced load runs N times through each side,
//   alternating, and the CPU ratio is given for each round and as their median: on a shared machine
//   wirepath-host's own figure moves by a tenth between runs.

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <sstream>
#include <thread>

#include "App/Capture/CaptureSession.h"
#include "Platform/Foundation/JSON.h"
#include "support/KeepAliveClient.h"
#include "support/Nginx.h"
#include "support/PortedTunnelHost.h"
#include "support/Processes.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string python() { return TARN_PYTHON; }

double processCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Another process's counters: its CPU time (user and system) and its minor page faults.
struct ChildCounters {
    double cpuSeconds = 0;
    double minorFaults = 0;
};

ChildCounters childCounters(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    ChildCounters counters;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 10) counters.minorFaults = std::stod(field);
        if (i == 14 || i == 15) ticks += std::stod(field);
    }
    counters.cpuSeconds = ticks / double(::sysconf(_SC_CLK_TCK));
    return counters;
}

// This process's minor page faults so far: the first touches of memory it was given.
double minorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

struct Load {
    int exchanges = 0;
    double seconds = 0;
    bool failed = false;
    // The CPU time the side under test spent while the load ran: the host's process, or this process less
    // the clients' own threads.
    double serverCpu = 0;
    // The minor page faults of the side under test while the load ran (for the capture road, the clients'
    // own included: they reuse their buffers and take few).
    double faults = 0;
    double rate() const { return seconds > 0 ? exchanges / seconds : 0; }
    double cpuMicrosPerExchange() const { return exchanges > 0 ? 1e6 * serverCpu / exchanges : 0; }
    double faultsPerExchange() const { return exchanges > 0 ? faults / exchanges : 0; }
};

// `clients` keep-alive connections through the proxy; with a rate, each request waits for its turn on a fixed
// schedule (a client that falls behind sends at once), without one they go as fast as the answers come.
Load runLoad(int proxyPort, int originPort, int clients, int total, double rate, const std::function<void()>& whileRunning) {
    std::atomic<int> done = 0;
    std::atomic<bool> failed = false;
    std::atomic<int> running = clients;
    std::mutex clientCpuLock;
    double clientCpu = 0;
    const double processCpuBefore = processCpuSeconds();
    const double faultsBefore = minorFaults();
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            const int count = total / clients + (c < total % clients ? 1 : 0);
            tarn::test::KeepAliveConnection connection(proxyPort, originPort, "/small");
            for (int k = 0; k < count && !failed; ++k) {
                if (rate > 0) {
                    const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>((double(k) * clients + c) / rate));
                    std::this_thread::sleep_until(due);
                }
                if (!connection.exchange()) failed = true;
                else ++done;
            }
            {
                std::lock_guard lock(clientCpuLock);
                clientCpu += threadCpuSeconds();
            }
            --running;
        });
    while (running > 0) whileRunning();
    for (auto& thread : threads) thread.join();
    const double elapsed = seconds(start);
    return {done.load(), elapsed, failed.load(), processCpuSeconds() - processCpuBefore - clientCpu, minorFaults() - faultsBefore};
}

long peakMemoryMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The resident memory now.
long memoryMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6) / 1024;
    return 0;
}

// ---- capture ----

Load throughWirepathHost(const fs::path& home, const fs::path& hostProgram, int originPort, int total, double rate) {
    std::ifstream defaults(fs::path(TARN_SOURCE_DIR) / "tools" / "default-options.json");
    std::stringstream text;
    text << defaults.rdbuf();
    foundation::Value options = foundation::parseJSON(text.str());
    const int port = tarn::test::freeLoopbackPort();
    options.get<foundation::Object>()->set("listenerPort", std::int64_t{port});
    options.get<foundation::Object>()->set("fileStorageURL", "file://" + (home / "host-data").string() + "/");
    std::ofstream(home / "host-options.json") << foundation::toJSON(options);
    tarn::test::ChildProcess host({hostProgram.string(), "--options", (home / "host-options.json").string(), "--ca-dir",
                                   (home / "ca").string(), "--quiet"});
    if (!tarn::test::waitForListener(static_cast<std::uint16_t>(port))) return {0, 0, true};
    const ChildCounters hostBefore = childCounters(host.pid());
    Load load = runLoad(port, originPort, 16, total, rate, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
    const ChildCounters hostAfter = childCounters(host.pid());
    load.serverCpu = hostAfter.cpuSeconds - hostBefore.cpuSeconds;
    load.faults = hostAfter.minorFaults - hostBefore.minorFaults;
    return load;
}

struct CaptureFigures {
    Load load;
    std::size_t inDocument = 0;
    std::size_t queueWaits = 0;
    std::size_t dropped = 0;
    double stop = 0;
    long memoryBeforeStop = 0;
    long peakMemory = 0;
};

CaptureFigures throughCaptureRoad(const fs::path& package, tarn::Settings& settings, int originPort, int total, double rate) {
    const int port = tarn::test::freeLoopbackPort();
    ne::registerProvider(std::string(tarn::tunnelProviderBundleIdentifier), [port] { return std::make_shared<tarn::test::PortedTunnelHost>(port); });
    CaptureFigures figures;
    {
        tarn::CaptureSession session(settings, package);
        if (auto failure = session.start()) {
            std::fprintf(stderr, "the tunnel did not start: %s\n", failure->c_str());
            figures.load.failed = true;
            return figures;
        }
        figures.load = runLoad(port, originPort, 16, total, rate,
                               [] { dispatch::runMainUntil([] { return false; }, std::chrono::milliseconds(5)); });
        if (auto host = tarn::test::PortedTunnelHost::last.lock()) {
            figures.queueWaits = host->queue()->waitCount();
            figures.dropped = host->queue()->droppedCount();
        }
        figures.memoryBeforeStop = memoryMiB();
        const auto stopping = Clock::now();
        if (auto failure = session.stop()) std::fprintf(stderr, "the final save failed: %s\n", failure->c_str());
        figures.stop = seconds(stopping);
        figures.peakMemory = peakMemoryMiB();
    }
    auto document = tarn::Document::make(package);
    document->open();
    for (const auto& [uuid, entry] : document->project->history.entries) figures.inDocument += entry.transaction.response.has_value();
    document->close();
    return figures;
}

// ---- documents ----

tarn::Entry capturedLike(std::int64_t number, const foundation::Data& body) {
    tarn::Entry entry;
    entry.number = number;
    auto& t = entry.transaction;
    t.target = {"127.0.0.1", 8081, false};
    t.request.uri = "http://127.0.0.1:8081/small?n=" + std::to_string(number);
    t.request.method = "GET";
    t.request.headers = {{"Host", "127.0.0.1:8081"}, {"User-Agent", "curl/7.88.1"}, {"Accept", "*/*"}};
    t.request.body = tarn::HTTP::Body::none();
    tarn::HTTP::Response response;
    response.status = 200;
    response.headers = {{"Server", "nginx/1.22.1"},
                        {"Date", "Tue, 04 Mar 2025 10:00:00 GMT"},
                        {"Content-Type", "text/plain"},
                        {"Content-Length", "512"},
                        {"Last-Modified", "Tue, 04 Mar 2025 09:59:00 GMT"},
                        {"Connection", "keep-alive"},
                        {"ETag", "\"67c6cf14-200\""},
                        {"Accept-Ranges", "bytes"}};
    response.family = tarn::Family::text;
    response.body = tarn::HTTP::Body::inlineData(body, tarn::Family::text, 512);
    t.response = response;
    const double at = 762775200.0 + double(number) / 1000;
    t.metrics.requestStartDate = foundation::Date{at};
    t.metrics.requestEndDate = foundation::Date{at + 0.0001};
    t.metrics.responseStartDate = foundation::Date{at + 0.0004};
    t.metrics.responseEndDate = foundation::Date{at + 0.0005};
    t.metrics.countOfResponseBodyBytesReceived = 512;
    t.metrics.localAddress = "127.0.0.1";
    t.metrics.localPort = 40000 + number % 20000;
    t.metrics.remoteAddress = "127.0.0.1";
    t.metrics.remotePort = 8081;
    t.metrics.networkProtocolName = "http/1.1";
    t.metrics.responseInterval = 0.0005;
    return entry;
}

struct DocumentFigures {
    double save = 0, open = 0, stores = 0, plistlibLoad = 0, plistlibWrite = 0;
    std::uintmax_t bytes = 0;
    // The process's resident memory before the project was made, and with the reopened project and its stores.
    long residentBefore = 0, residentOpen = 0;
};

// Each figure is the best of `repeats` runs, ours and plistlib's alike: the machine is shared.
DocumentFigures measureDocument(const fs::path& directory, tarn::Settings& settings, int entries, int repeats) {
    DocumentFigures figures;
    figures.residentBefore = memoryMiB();
    const fs::path package = directory / ("Project " + std::to_string(entries) + ".tarn");
    const auto best = [](double& figure, double value) { figure = figure == 0 ? value : std::min(figure, value); };
    tarn::Document::createEmpty(package);
    // A closed document goes with the last of its tasks on the main queue: the reopen is measured after that, as
    // in the app, whose main loop runs them at once.
    std::weak_ptr<tarn::Document> closed;
    const auto letGo = [&closed] { dispatch::runMainUntil([&closed] { return closed.expired(); }, std::chrono::minutes(1)); };
    {
        auto document = tarn::Document::make(package);
        closed = document;
        document->open();
        foundation::Data body(512);
        for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>('a' + i % 26);
        for (int i = 1; i <= entries; ++i) {
            auto entry = capturedLike(i, body);
            document->project->history.entries.emplace(entry.uuid, std::move(entry));
        }
        for (int r = 0; r < repeats; ++r) {
            document->updateChangeCount();
            bool saved = false;
            const auto start = Clock::now();
            document->save([&](std::optional<std::string> failure) {
                saved = true;
                if (failure) std::fprintf(stderr, "save failed: %s\n", failure->c_str());
            });
            dispatch::runMainUntil([&] { return saved; }, std::chrono::minutes(10));
            best(figures.save, seconds(start));
        }
        document->close();
    }
    letGo();
    figures.bytes = fs::file_size(package / "project.plist");
    for (int r = 0; r < repeats; ++r) {
        auto start = Clock::now();
        auto document = tarn::Document::make(package);
        document->open();
        const double open = seconds(start);
        start = Clock::now();
        auto capture = tarn::DocumentCapture::make(document, settings, tarn::FileCache(directory / "data"));
        // The first row in the history's order: the filter and the sort a history window starts with.
        capture->entryStore()->runAndWait([](tarn::EntryStore& store) { return store.entry(std::int64_t{0}).has_value(); });
        const double stores = seconds(start);
        if (figures.open == 0 || open + stores < figures.open + figures.stores) figures.open = open, figures.stores = stores;
        figures.residentOpen = std::max(figures.residentOpen, memoryMiB());
        capture->close();
        closed = document;
        document.reset();
        capture.reset();
        letGo();
    }
    // plistlib on the same file, timed inside Python.
    const fs::path script = directory / "plistlib-times.py";
    std::ofstream(script) << "import plistlib, sys, time\n"
                             "loads, writes = [], []\n"
                             "for _ in range(int(sys.argv[3])):\n"
                             "    t = time.perf_counter(); d = plistlib.load(open(sys.argv[1], 'rb')); loads.append(time.perf_counter() - t)\n"
                             "    t = time.perf_counter(); plistlib.dump(d, open(sys.argv[2], 'wb'), fmt=plistlib.FMT_BINARY, sort_keys=False)\n"
                             "    writes.append(time.perf_counter() - t)\n"
                             "    del d\n"
                             "print(min(loads), min(writes))\n";
    const std::string command = python() + " " + script.string() + " '" + (package / "project.plist").string() + "' " +
                                (directory / "python.plist").string() + " " + std::to_string(repeats);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe) {
        if (std::fscanf(pipe, "%lf %lf", &figures.plistlibLoad, &figures.plistlibWrite) != 2)
            std::fprintf(stderr, "plistlib did not answer\n");
        ::pclose(pipe);
    }
    fs::remove_all(package);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    double rate = 5000;
    int duration = 60;
    int burst = 20000;
    int repeats = 3;
    int rounds = 1;
    std::vector<int> sizes = {20000, 100000};
    bool capture = true, documents = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--rate") rate = std::atof(next().c_str());
        else if (arg == "--seconds") duration = std::atoi(next().c_str());
        else if (arg == "--burst") burst = std::atoi(next().c_str());
        else if (arg == "--repeat") repeats = std::max(1, std::atoi(next().c_str()));
        else if (arg == "--rounds") rounds = std::max(1, std::atoi(next().c_str()));
        else if (arg == "--entries") {
            sizes.clear();
            std::stringstream list(next());
            for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::atoi(item.c_str()));
        } else if (arg == "--no-capture") capture = false;
        else if (arg == "--no-documents") documents = false;
        else {
            std::fprintf(stderr, "usage: CaptureThroughput [--rate N] [--seconds N] [--burst N] [--entries N,N] [--repeat N] [--rounds N] [--no-capture] [--no-documents]\n");
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    tarn::test::TemporaryDirectory home;
    tarn::test::useTemporaryHome();
    ne::TunnelProviderManager::setPreferencesFile(home / "vpn.json");
    tarn::Settings settings(std::make_shared<foundation::UserDefaults>(home / "settings.plist"));
    int result = 0;

    if (capture) {
        tarn::test::Nginx nginx({{"small", 512}});
        if (!nginx.isRunning()) {
            std::fprintf(stderr, "nginx did not start\n");
            return 1;
        }
        const fs::path hostProgram = fs::canonical("/proc/self/exe").parent_path().parent_path() / "tools" / "wirepath-host";
        const int paced = static_cast<int>(rate * duration);
        std::printf("capture, paced at %.0f exchanges/s for %d s (%d exchanges), 16 keep-alive clients, nginx origin:\n", rate,
                    duration, paced);
        std::vector<double> ratios;
        for (int round = 1; round <= rounds; ++round) {
            if (rounds > 1) std::printf(" round %d of %d:\n", round, rounds);
            const Load engine = throughWirepathHost(home.path(), hostProgram, nginx.port(), paced, rate);
            std::printf("  wirepath-host:  %d exchanges in %.2f s: %.0f exchanges/s, %.0f us of CPU an exchange, %.2f page faults an "
                        "exchange%s\n",
                        engine.exchanges, engine.seconds, engine.rate(), engine.cpuMicrosPerExchange(), engine.faultsPerExchange(),
                        engine.failed ? " (a client failed)" : "");
            const fs::path document = home / ("Paced-" + std::to_string(round) + ".tarn");
            const CaptureFigures road = throughCaptureRoad(document, settings, nginx.port(), paced, rate);
            const double ratio = road.load.cpuMicrosPerExchange() / std::max(engine.cpuMicrosPerExchange(), 1.0);
            ratios.push_back(ratio);
            std::printf("  capture road:   %d exchanges in %.2f s: %.0f exchanges/s (%.2f of wirepath-host), %.0f us of CPU an "
                        "exchange (%.2f times wirepath-host's, aim at most 1.5), %.2f page faults an exchange; %zu of %d in the "
                        "saved document; %zu queue waits, %zu dropped; stop and save %.2f s; memory %ld MiB before the stop, "
                        "%ld MiB at its peak\n",
                        road.load.exchanges, road.load.seconds, road.load.rate(), road.load.rate() / std::max(engine.rate(), 1.0),
                        road.load.cpuMicrosPerExchange(), ratio, road.load.faultsPerExchange(), road.inDocument,
                        road.load.exchanges, road.queueWaits, road.dropped, road.stop, road.memoryBeforeStop, road.peakMemory);
            if (road.load.failed || road.inDocument != static_cast<std::size_t>(road.load.exchanges)) result = 1;
            std::error_code ignored;
            fs::remove_all(document, ignored);
        }
        if (rounds > 1) {
            std::vector<double> sorted = ratios;
            std::sort(sorted.begin(), sorted.end());
            const std::size_t n = sorted.size();
            const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
            std::printf("  the capture road's CPU an exchange against wirepath-host's, %d alternated rounds: median %.2f (aim at "
                        "most 1.5), from %.2f to %.2f\n",
                        rounds, median, sorted.front(), sorted.back());
        }

        std::printf("capture, unpaced, %d exchanges:\n", burst);
        const Load engineBurst = throughWirepathHost(home.path(), hostProgram, nginx.port(), burst, 0);
        std::printf("  wirepath-host:  %.0f exchanges/s, %.0f us of CPU an exchange\n", engineBurst.rate(),
                    engineBurst.cpuMicrosPerExchange());
        const CaptureFigures roadBurst = throughCaptureRoad(home / "Burst.tarn", settings, nginx.port(), burst, 0);
        std::printf("  capture road:   %.0f exchanges/s (%.2f of wirepath-host), %.0f us of CPU an exchange (%.2f times "
                    "wirepath-host's); %zu of %d in the saved document; %zu queue waits, %zu dropped\n",
                    roadBurst.load.rate(), roadBurst.load.rate() / std::max(engineBurst.rate(), 1.0),
                    roadBurst.load.cpuMicrosPerExchange(),
                    roadBurst.load.cpuMicrosPerExchange() / std::max(engineBurst.cpuMicrosPerExchange(), 1.0),
                    roadBurst.inDocument,
                    roadBurst.load.exchanges, roadBurst.queueWaits, roadBurst.dropped);
        if (roadBurst.load.failed || roadBurst.inDocument != static_cast<std::size_t>(roadBurst.load.exchanges)) result = 1;
    }

    if (documents) {
        std::printf("documents, best of %d runs (save: snapshot, encode, write and sync; reopen: open, then the stores):\n",
                    repeats);
        std::optional<DocumentFigures> first;
        for (const int size : sizes) {
            const auto f = measureDocument(home.path(), settings, size, repeats);
            std::printf("  %6d entries, %.1f MB: save %.3f s, plistlib write %.3f s (%.2f); reopen %.3f s (open %.3f, "
                        "stores %.3f), plistlib load %.3f s (%.2f)\n",
                        size, double(f.bytes) / 1e6, f.save, f.plistlibWrite, f.save / f.plistlibWrite, f.open + f.stores,
                        f.open, f.stores, f.plistlibLoad, (f.open + f.stores) / f.plistlibLoad);
            std::printf("         resident with the reopened project and its stores: %ld MiB, %ld MiB more than before it was "
                        "made: %.2f times project.plist (aim at most 2.5)\n",
                        f.residentOpen, f.residentOpen - f.residentBefore,
                        double(f.residentOpen - f.residentBefore) * 1048576.0 / double(f.bytes));
            if (first)
                std::printf("         growth against %d entries (x%.1f): save x%.2f, reopen x%.2f\n", sizes.front(),
                            double(size) / sizes.front(), f.save / first->save,
                            (f.open + f.stores) / (first->open + first->stores));
            else first = f;
        }
    }
    return result;
}
