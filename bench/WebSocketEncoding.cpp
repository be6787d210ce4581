// Encoding "project.plist" with a large WebSocket history, on the file-access queue: two channels of 300,000
// small messages (about 50 bytes each), in the same run,
// - a full encode, nothing kept, against the encoder saves used for the WebSocket history before (a value tree
//   of each channel with all its messages, written at every save);
// - an autosave after 1,000 new messages (500 on each channel), the messages saved before kept from the last
//   list, against that full encode (aim: 0.1 or less);
// - the main thread's share of a save's snapshot after those 1,000 messages: before, a copy of the whole
//   project with every message; now, the project but its WebSocket history, and the messages and channels
//   changed since the last snapshot, which the file-access queue brings its own copy of the history up to date
//   with (timed apart);
// - the memory held for each message: the project's history, the WebSocket store's channels and rows (the app
//   holds both), the file-access queue's copy of the history, what is kept of the last list, and what the
//   encoder used before held while it wrote a channel (the value tree of the channel it wrote, for each of its
//   messages).
// Times are the thread's CPU time (the encoder runs on one thread), which a loaded machine disturbs less than the
// time on the clock. `WebSocketEncoding old` runs only the encoder used before, `new` only the encodes kept,
// `autosave` only the autosaves (for a profiler).

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "App/Capture/ChannelEntryStore.h"
#include "App/Capture/Project.h"
#include "Platform/Foundation/PropertyListBinary.h"

namespace {

using namespace tarn;

constexpr int channelCount = 2;
constexpr int perChannel = 300000;
constexpr int newPerAutosave = 1000;
constexpr int rounds = 5;

WebSocket::Entry message(std::int64_t number) {
    WebSocket::Entry entry;
    entry.number = number;
    std::string text = "{\"seq\":" + std::to_string(number) + ",\"text\":\"hello from the live feed\"}";
    text.resize(50, ' ');
    entry.message = {number % 2 ? Direction::incoming : Direction::outgoing, foundation::Data(text.begin(), text.end()),
                     static_cast<std::int64_t>(text.size()), foundation::Date{1e8 + static_cast<double>(number) / 100}};
    return entry;
}

WebSocket::Channel channel(int i) {
    WebSocket::Channel c;
    c.number = i + 1;
    c.target = {"socket" + std::to_string(i) + ".example", 443, true};
    c.uri = "/live?room=" + std::to_string(i);
    c.metrics.localAddress = "10.0.0.2";
    c.metrics.localPort = 50000 + i;
    c.metrics.remoteAddress = "10.0.0.9";
    c.metrics.remotePort = 443;
    c.metrics.openDate = foundation::Date{1e8};
    return c;
}

// The encoder saves used before for the WebSocket history: a value tree of each channel, written whole.
std::uint32_t previousChannels(foundation::binary_plist::Writer& writer, const UUIDMap<WebSocket::Channel>& channels) {
    std::vector<std::uint32_t> list;
    list.reserve(channels.size() * 2);
    for (const auto& [uuid, record] : channels) {
        list.push_back(writer.addString(uuid.uuidString()));
        list.push_back(writer.add(foundation::encode(record)));
    }
    const std::uint32_t keys[] = {writer.addString("channels")};
    const std::uint32_t values[] = {writer.addArray(list)};
    return writer.addDictionary(keys, values);
}

std::size_t previousEncoder(const Project& project) {
    foundation::binary_plist::Writer writer;
    std::vector<std::uint32_t> values;
    {
        const std::uint32_t keys[] = {writer.addString("entries")};
        const std::uint32_t entries[] = {writer.addArray({})};
        values.push_back(writer.addDictionary(keys, entries));
    }
    values.push_back(previousChannels(writer, project.websocketHistory().channels));
    values.push_back(writer.add(foundation::encode(project.editors)));
    values.push_back(writer.add(foundation::encode(project.testGroups())));
    values.push_back(writer.add(foundation::encode(project.rewrites())));
    values.push_back(writer.addString(project.appVersion));
    std::vector<std::uint32_t> keys;
    for (const auto key : {"history", "websocketHistory", "editors", "testGroups", "rewrites", "appVersion"})
        keys.push_back(writer.addString(key));
    return writer.finish(writer.addDictionary(keys, values)).size();
}

double cpuMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The heap's bytes in use.
double heapBytes() {
    ::malloc_trim(0);
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view only = argc > 1 ? argv[1] : "";
    constexpr double messages = double{channelCount} * perChannel;
    std::int64_t number = 0;

    double heap = heapBytes();
    Project project = Project::makeDefault();
    std::vector<foundation::UUID> channelUUIDs;
    for (int i = 0; i < channelCount; ++i) {
        WebSocket::Channel c = channel(i);
        channelUUIDs.push_back(c.uuid);
        for (int m = 0; m < perChannel; ++m) {
            WebSocket::Entry entry = message(++number);
            const auto uuid = entry.uuid;
            c.entries.emplace(uuid, std::move(entry));
        }
        project.putWebsocketChannel(std::move(c));
    }
    const double projectBytes = heapBytes() - heap;
    heap = heapBytes();
    double storeBytes = 0;
    {
        ChannelEntryStore store(project.websocketHistory().channels, Filter{}, {});
        storeBytes = heapBytes() - heap;
    }
    heap = heapBytes();
    double treeBytes = 0;
    if (only != "new" && only != "autosave") {
        const foundation::Value tree = foundation::encode(project.websocketHistory().channels.begin()->second);
        treeBytes = heapBytes() - heap;
    }

    std::size_t fileSize = 0;
    const auto discard = [](std::span<const std::uint8_t>) {};
    std::vector<double> previous, full, autosave, snapshotCopy, snapshotMain, snapshotQueue;
    const bool onlyAutosave = only == "autosave";
    for (int round = 0; round < rounds && only != "new" && !onlyAutosave; ++round) {
        const auto start = cpuMilliseconds();
        fileSize = previousEncoder(project);
        previous.push_back(cpuMilliseconds() - start);
    }
    for (int round = 0; round < rounds && only != "old" && !onlyAutosave; ++round) {
        Project fresh = project;
        fresh.forgetEncodings();
        const auto start = cpuMilliseconds();
        fileSize = std::max(fileSize, fresh.writeBinaryPropertyList(discard));
        full.push_back(cpuMilliseconds() - start);
    }
    double keptBytes = 0;
    // The file-access queue's copy of the WebSocket history, taken whole at the first save.
    Project::WebsocketFollows follows;
    Project::WebsocketPart copy;
    double copyBytes = 0;
    if (only != "old") {
        heap = heapBytes();
        project.takeWebsocketChanges(follows).applyTo(copy);
        copyBytes = heapBytes() - heap;
    }
    if (only != "old") {
        heap = heapBytes();
        project.writeBinaryPropertyList(discard);  // the last save, whose messages the autosaves keep
        keptBytes = heapBytes() - heap;
    }
    // The first saves after the queue's copy was taken whole grow the heap into fresh pages for their pieces, as
    // the first saves of an opened project do: not timed, so that the rounds give the autosaves that follow.
    constexpr int warmUp = 3;
    for (int round = 0; round < warmUp + (onlyAutosave ? 4 * rounds : rounds) && only != "old"; ++round) {
        for (int m = 0; m < newPerAutosave; ++m)
            project.recordWebsocketMessage(channelUUIDs[static_cast<std::size_t>(m % channelCount)], message(++number));
        // The snapshot now: the project but its WebSocket history, and the messages and channels changed since
        // the last snapshot; the file-access queue brings its copy of the history up to date with them.
        auto start = cpuMilliseconds();
        Project snapshot = project.copyApartFromWebsocket();
        auto changes = project.takeWebsocketChanges(follows);
        if (round >= warmUp) snapshotMain.push_back(cpuMilliseconds() - start);
        start = cpuMilliseconds();
        changes.applyTo(copy);
        snapshot.lendWebsocket(std::move(copy));
        if (round >= warmUp) snapshotQueue.push_back(cpuMilliseconds() - start);
        start = cpuMilliseconds();
        fileSize = snapshot.writeBinaryPropertyList(discard);  // shares what is kept with the project
        if (round >= warmUp) autosave.push_back(cpuMilliseconds() - start);
        copy = snapshot.takeWebsocket();
    }
    // The snapshot a save took before, after as many new messages: the whole project copied on the main thread,
    // every message with it. Timed after the others: the heap pays for letting such a copy go at its next large
    // allocation, which would have been the next snapshot's.
    for (int round = 0; round < rounds && only != "old" && !onlyAutosave; ++round) {
        for (int m = 0; m < newPerAutosave; ++m)
            project.recordWebsocketMessage(channelUUIDs[static_cast<std::size_t>(m % channelCount)], message(++number));
        const auto start = cpuMilliseconds();
        const Project whole = project;
        snapshotCopy.push_back(cpuMilliseconds() - start);
    }

    std::printf("Encoding project.plist, %d channels of %d messages of 50 bytes (%.1f MB): ms of CPU (medians of %d)\n",
                channelCount, perChannel, static_cast<double>(fileSize) / 1e6, rounds);
    std::printf("  encoder used before (value tree per channel, every save):   %8.1f\n", median(previous));
    if (only != "old") {
        std::printf("  full encode, nothing kept:                                  %8.1f  ratio to before %.3f\n", median(full),
                    median(previous) > 0 ? median(full) / median(previous) : 0.0);
        std::printf("  autosave after %d new messages, the rest kept:            %8.1f  ratio to full   %.3f (aim <= 0.1)\n",
                    newPerAutosave, median(autosave), median(autosave) / median(full));
        std::printf("                                                     ratio to the encoder before   %.3f\n",
                    median(previous) > 0 ? median(autosave) / median(previous) : 0.0);
        std::printf("  the save's snapshot, main thread, before (a whole copy):   %8.1f\n", median(snapshotCopy));
        std::printf("  the save's snapshot, main thread, now (what changed):      %8.2f  ratio to before %.4f\n",
                    median(snapshotMain), median(snapshotCopy) > 0 ? median(snapshotMain) / median(snapshotCopy) : 0.0);
        std::printf("    and the queue's copy brought up to date with it:         %8.2f\n", median(snapshotQueue));
    }
    std::printf("Memory held for each message, bytes (payload 50):\n");
    std::printf("  the project's history:                                      %8.0f\n", projectBytes / messages);
    std::printf("  the WebSocket store (channels and rows):                    %8.0f\n", storeBytes / messages);
    if (only != "old")
        std::printf("  the file-access queue's copy of the WebSocket history:      %8.0f\n", copyBytes / messages);
    if (only != "old")
        std::printf("  kept of the last list (%.1f MB in all):                     %8.0f\n", keptBytes / 1e6,
                    keptBytes / messages);
    if (treeBytes > 0)
        std::printf("  value tree the encoder used before held while it wrote a channel: %8.0f\n", treeBytes / perChannel);
    return 0;
}
