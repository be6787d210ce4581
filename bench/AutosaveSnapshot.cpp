// The main thread's part of a save (an autosave) with a large history: the snapshot `Document::save` takes
// before the file-access queue encodes and writes it. Against, in the same run, the copy a save used to take:
// the project with every entry of its history copied (across the cores). At 10,000 and 100,000 stored
// entries, with the entries a capture changes between two autosaves (4,000: two seconds at 2,000 exchanges a
// second, each added and then completed). The snapshot should cost what changed, not the history: well under
// a few milliseconds at 100,000 entries. Also shown: the snapshot that hands over the whole history (after the
// history was put in place whole), and a save from the call to its answer.
//
// `AutosaveSnapshot --growth [EXCHANGES [RATE]]` instead grows a capture to 1,000,000 exchanges at 5,000 a second
// (a batch every 0.2 s, as the tunnel's poll brings them: each exchange added, then completed in the next batch)
// with the document's own autosave, and shows: the autosaves' CPU (every thread but the main one) an exchange
// captured, over the second half of the way to 100,000 and to the end; the main queue's longest turn (the
// intake's batches and everything else apart); what the kept encodings cost in memory against the file.

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "App/Model/UUIDMap.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/Foundation/Concurrent.h"
#include "Platform/UI/MainQueue.h"
#include "bench/SyntheticHistory.h"

namespace {

using namespace bench;

constexpr int changedPerSave = 4000;
constexpr int rounds = 7;

// How a save copied the history before: every entry, across the cores.
UUIDMap<Entry> copyAcrossCores(const UUIDMap<Entry>& map) {
    constexpr std::size_t chunk = 1024;
    if (map.size() < 8 * chunk) return map;
    std::vector<const std::pair<const foundation::UUID, Entry>*> sources;
    sources.reserve(map.size());
    for (const auto& pair : map) sources.push_back(&pair);
    std::vector<std::vector<std::pair<foundation::UUID, Entry>>> copies((sources.size() + chunk - 1) / chunk);
    foundation::concurrentPerform(copies.size(), [&](std::size_t index) {
        const std::size_t first = index * chunk, end = std::min(sources.size(), first + chunk);
        copies[index].reserve(end - first);
        for (std::size_t i = first; i < end; ++i) copies[index].emplace_back(sources[i]->first, sources[i]->second);
    });
    UUIDMap<Entry> copy;
    for (auto& part : copies) {
        for (auto& [key, value] : part) copy.emplace_hint(copy.end(), key, std::move(value));
    }
    return copy;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double fullCopy = 0, snapshot = 0, wholeHandover = 0, saveAnswered = 0;
};

// Saves and answers how long the call took on the main thread; waits for the save's answer.
double timedSave(Document& document, double* answeredAfter = nullptr) {
    bool answered = false;
    const auto start = Clock::now();
    document.save([&](std::optional<std::string> failure) {
        if (failure) {
            std::fprintf(stderr, "the save failed: %s\n", failure->c_str());
            std::exit(1);
        }
        answered = true;
    });
    const double call = millisecondsSince(start);
    waitFor([&] { return answered; });
    if (answeredAfter) *answeredAfter = millisecondsSince(start);
    return call;
}

Figures measure(int stored, const std::filesystem::path& home) {
    auto document = projectWithHistory(home, stored);
    Project& project = *document->project;
    timedSave(*document);
    Figures figures;

    // Before: the rest of the project copied, and every entry of the history.
    UUIDMap<Entry> plain;
    for (const auto& [uuid, entry] : project.history.entries) plain.emplace_hint(plain.end(), uuid, entry);
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        auto entries = std::move(project.history.entries);
        const auto start = Clock::now();
        auto rest = std::make_shared<Project>(project);
        auto copy = copyAcrossCores(plain);
        times.push_back(millisecondsSince(start));
        project.history.entries = std::move(entries);
    }
    figures.fullCopy = median(times);
    plain.clear();

    // Now: a capture's worth of changes, then the save's snapshot.
    times.clear();
    std::vector<double> answered;
    int number = stored;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < changedPerSave; ++i) {
            ++number;
            Entry entry;
            entry.number = number;
            entry.transaction = {request(number), std::nullopt, target(number), metrics(number)};
            const auto uuid = entry.uuid;
            project.history.entries.insert_or_assign(uuid, entry);
            entry.transaction.response = response(number);
            project.history.entries.insert_or_assign(uuid, std::move(entry));
        }
        double total = 0;
        times.push_back(timedSave(*document, &total));
        answered.push_back(total);
    }
    figures.snapshot = median(times);
    figures.saveAnswered = median(answered);

    // The whole history handed over: a history put in place whole is followed from scratch.
    times.clear();
    for (int round = 0; round < 3; ++round) {
        project.history.entries = EntryMap(project.history.entries);
        times.push_back(timedSave(*document));
    }
    figures.wholeHandover = median(times);

    document->close(false);
    document.reset();
    dispatch::pumpMain();
    return figures;
}

double seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9; }

// CPU seconds of the whole process, and of the calling (main) thread.
double processCPU() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(usage.ru_utime) + s(usage.ru_stime);
}
double threadCPU() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return seconds(now);
}

int growth(int total, int rate) {
    const auto home = std::filesystem::temp_directory_path() / ("autosave-growth-" + std::to_string(::getpid()));
    auto document = projectWithHistory(home, 0);
    document->autosaveDelay = 2.0;
    Project& project = *document->project;
    const int batch = std::max(1, rate / 5);
    const auto period = std::chrono::microseconds(1000000 * batch / rate);
    struct Mark {
        int exchanges;
        double background;
    };
    std::vector<Mark> marks;  // the CPU of all but the main thread, at each batch
    double longestIntake = 0, longestOther = 0, longestOtherAtEnd = 0;
    int longestIntakeAt = 0, slowIntakes = 0;
    std::vector<foundation::UUID> open;  // added last batch, completed in the next
    int number = 0;
    const auto start = Clock::now();
    auto lastTurn = start;
    for (int turn = 0; number < total; ++turn) {
        const auto began = Clock::now();
        for (const auto& uuid : open) {
            Entry entry = project.history.entries.at(uuid);
            entry.transaction.response = response(static_cast<int>(entry.number));
            project.history.entries.insert_or_assign(uuid, std::move(entry));
        }
        open.clear();
        for (int i = 0; i < batch && number < total; ++i) {
            ++number;
            Entry entry;
            entry.number = number;
            entry.transaction = {request(number), std::nullopt, target(number), metrics(number)};
            open.push_back(entry.uuid);
            project.history.entries.insert_or_assign(entry.uuid, std::move(entry));
        }
        document->updateChangeCount();
        const double intake = millisecondsSince(began);
        if (intake > longestIntake) longestIntake = intake, longestIntakeAt = number;
        if (intake > 50) ++slowIntakes;
        marks.push_back({number, processCPU() - threadCPU()});
        // The rest of the period: the main queue's other work (what other threads hand it, and its timers, the
        // autosave's among them, on the wall clock), turn by turn.
        const auto next = start + period * (turn + 1);
        const auto measured = [&](auto&& work) {
            const auto turnStart = Clock::now();
            work();
            const double took = millisecondsSince(turnStart);
            longestOther = std::max(longestOther, took);
            if (number > total / 2) longestOtherAtEnd = std::max(longestOtherAtEnd, took);
        };
        do {
            measured([] { dispatch::pumpMain(); });
            const auto now = Clock::now();
            measured([&] { ui::MainQueue::shared().advance(std::chrono::duration<double>(now - lastTurn).count()); });
            lastTurn = now;
            if (Clock::now() < next) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (Clock::now() < next);
    }
    const double wall = millisecondsSince(start) / 1e3;
    // Cost an exchange over the second half of the way to `to` (autosaves come seconds apart).
    const auto costAt = [&](int to) {
        const int from = to / 2;
        const Mark* a = nullptr;
        const Mark* b = nullptr;
        for (const Mark& mark : marks) {
            if (!a && mark.exchanges >= from) a = &mark;
            if (!b && mark.exchanges >= to) b = &mark;
        }
        return (b->background - a->background) / (b->exchanges - a->exchanges) * 1e6;
    };
    const int early = std::min(100000, total / 10);
    const double atEarly = costAt(early), atEnd = costAt(total);
    const std::size_t kept = project.encodingMemory();
    bool saved = false;
    document->save([&](std::optional<std::string>) { saved = true; });
    waitFor([&] { return saved; });
    const auto fileSize = std::filesystem::file_size(home / "Project.tarn" / "project.plist");
    const std::size_t keptAfter = project.encodingMemory();
    std::printf("A capture grown to %d exchanges at %d a second (%.0f s), the document autosaving itself:\n", total, rate, wall);
    std::printf("  autosave CPU an exchange: %.1f us at %d, %.1f us at %d: %.2f times (aim <= 1.3)\n", atEarly, early,
                atEnd, total, atEnd / atEarly);
    std::printf("  main queue's longest turn: %.1f ms, in the second half %.1f ms (aim <= 50); the intake's batches of %d "
                "apart: the longest %.1f ms at %d exchanges, %d of %d over 50 ms\n",
                longestOther, longestOtherAtEnd, batch, longestIntake, longestIntakeAt, slowIntakes, static_cast<int>(marks.size()));
    std::printf("  memory of the kept encodings: %.1f MB (%.1f MB after the last save), project.plist %.1f MB: %.2f times the file\n",
                static_cast<double>(kept) / 1e6, static_cast<double>(keptAfter) / 1e6, static_cast<double>(fileSize) / 1e6,
                static_cast<double>(keptAfter) / static_cast<double>(fileSize));
    document->close(false);
    document.reset();
    dispatch::pumpMain();
    std::filesystem::remove_all(home);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--growth")
        return growth(argc > 2 ? std::atoi(argv[2]) : 1000000, argc > 3 ? std::atoi(argv[3]) : 5000);
    const auto home = std::filesystem::temp_directory_path() / ("autosave-bench-" + std::to_string(::getpid()));
    measure(10000, home);  // warms up allocators and caches
    const Figures small = measure(10000, home), large = measure(100000, home);
    std::filesystem::remove_all(home);
    std::printf("Autosave, the main thread's part: milliseconds (medians), %d entries changed since the last save\n",
                changedPerSave);
    std::printf("%-52s %12s %14s\n", "operation", "10,000", "100,000");
    const struct {
        const char* name;
        double small, large;
    } lines[] = {{"before: the project copied with every entry", small.fullCopy, large.fullCopy},
                 {"now: the snapshot (changed entries shared)", small.snapshot, large.snapshot},
                 {"now: the snapshot handing over the whole history", small.wholeHandover, large.wholeHandover},
                 {"now: a save, from the call to its answer", small.saveAnswered, large.saveAnswered}};
    for (const auto& line : lines) std::printf("%-52s %12.2f %14.2f\n", line.name, line.small, line.large);
    std::printf("%-52s %12.1f %14.1f\n", "ratio: before / now (the snapshot)", small.fullCopy / small.snapshot,
                large.fullCopy / large.snapshot);
    return 0;
}
