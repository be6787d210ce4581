// The main thread's part of a save (an autosave) with a large history: the snapshot `Document::save` takes
// before the file-access queue encodes and writes it. Against, in the same run, the copy a save used to take:
// the project with every entry of its history copied (across the cores). At 10,000 and 100,000 stored
// entries, with the entries a capture changes between two autosaves (4,000: two seconds at 2,000 exchanges a
// second, each added and then completed). The snapshot should cost what changed, not the history: well under
// a few milliseconds at 100,000 entries. Also shown: the snapshot that hands over the whole history (after the
// history was put in place whole), and a save from the call to its answer.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "App/Model/UUIDMap.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/Foundation/Concurrent.h"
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

}  // namespace

int main() {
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
