// Encoding "project.plist" for a save, on the file-access queue: a project of 100,000 entries of the synthetic
// traffic, in the same run,
// - an autosave after 1,000 new exchanges (each added, then completed), the entries saved before kept from the
//   last list, against a full encode of the same project with nothing kept (aim: 0.1 or less);
// - that full encode against the encoder saves used before: a value tree per entry, into a writer that grows
//   its buffer as it goes (aim: 0.6 or less);
// - what the kept objects cost in memory against the size of the file.
// Times are the encoding thread's CPU time (the encoder runs on one thread), which a loaded machine disturbs less
// than the time on the clock.

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "App/Capture/Project.h"
#include "Platform/Foundation/PropertyListBinary.h"
#include "bench/SyntheticHistory.h"

namespace {

using namespace bench;

constexpr int stored = 100000;
constexpr int newPerAutosave = 1000;
constexpr int rounds = 5;

// The encoder saves used before: every entry's record made a value tree, written into a writer with no room
// made beforehand.
foundation::Data previousEncoder(const Project& project) {
    foundation::binary_plist::Writer writer;
    const auto wrapped = [&writer](std::string_view key, const auto& map) {
        std::vector<std::uint32_t> list;
        list.reserve(map.size() * 2);
        for (const auto& [uuid, record] : map) {
            list.push_back(writer.addString(uuid.uuidString()));
            list.push_back(writer.add(foundation::encode(record)));
        }
        const std::uint32_t keys[] = {writer.addString(key)};
        const std::uint32_t values[] = {writer.addArray(list)};
        return writer.addDictionary(keys, values);
    };
    std::vector<std::uint32_t> values;
    values.push_back(wrapped("entries", project.history.entries));
    values.push_back(wrapped("channels", project.websocketHistory().channels));
    values.push_back(writer.add(foundation::encode(project.editors)));
    values.push_back(writer.add(foundation::encode(project.testGroups())));
    values.push_back(writer.add(foundation::encode(project.rewrites())));
    values.push_back(writer.addString(project.appVersion));
    std::vector<std::uint32_t> keys;
    for (const auto key : {"history", "websocketHistory", "editors", "testGroups", "rewrites", "appVersion"})
        keys.push_back(writer.addString(key));
    return writer.finish(writer.addDictionary(keys, values));
}

void addExchanges(Project& project, int& number, int count) {
    for (int i = 0; i < count; ++i) {
        ++number;
        Entry entry;
        entry.number = number;
        entry.transaction = {request(number), std::nullopt, target(number), metrics(number)};
        const auto uuid = entry.uuid;
        project.history.entries.insert_or_assign(uuid, entry);
        entry.transaction.response = response(number);
        project.history.entries.insert_or_assign(uuid, std::move(entry));
    }
}

// The calling thread's CPU time, in milliseconds.
double cpuMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    Project project = Project::makeDefault();
    int number = 0;
    addExchanges(project, number, stored);
    std::size_t fileSize = 0;

    std::vector<double> previous, full, autosave;
    for (int round = 0; round < rounds; ++round) {
        auto start = cpuMilliseconds();
        fileSize = previousEncoder(project).size();
        previous.push_back(cpuMilliseconds() - start);

        Project fresh = project;
        fresh.forgetEncodings();
        start = cpuMilliseconds();
        fileSize = std::max(fileSize, fresh.binaryPropertyList().size());
        full.push_back(cpuMilliseconds() - start);
    }
    project.binaryPropertyList();  // the last save, whose entries the autosaves keep
    for (int round = 0; round < rounds; ++round) {
        addExchanges(project, number, newPerAutosave);
        const Project snapshot = project;  // a save encodes its snapshot, which shares what is kept
        const auto start = cpuMilliseconds();
        fileSize = snapshot.binaryPropertyList().size();
        autosave.push_back(cpuMilliseconds() - start);
    }
    const double kept = static_cast<double>(project.encodingMemory());

    std::printf("Encoding project.plist, %d entries (%.1f MB): milliseconds of CPU (medians of %d)\n", stored,
                static_cast<double>(fileSize) / 1e6, rounds);
    std::printf("  encoder used before (value tree per entry, growing buffer): %8.1f\n", median(previous));
    std::printf("  full encode, nothing kept:                                  %8.1f  ratio to before %.3f (aim <= 0.6)\n",
                median(full), median(full) / median(previous));
    std::printf("  autosave after %d new exchanges, the rest kept:           %8.1f  ratio to full   %.3f (aim <= 0.1)\n",
                newPerAutosave, median(autosave), median(autosave) / median(full));
    std::printf("  memory of what is kept: %.1f MB, %.2f times the file\n", kept / 1e6, kept / static_cast<double>(fileSize));
    return 0;
}
