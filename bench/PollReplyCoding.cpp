// The poll reply's coding on the capture road: a reply of captured-like exchanges (a request and a response
// event each, small inline bodies, the engine's metrics) written and read straight from the records, beside the
// same reply written and read through the property list's value tree and the keyed coding, in the same run.
//
//   PollReplyCoding [--exchanges N] [--repeat N]   (defaults: 1000 exchanges a reply, as 5000 a second bring in
//   one 0.2 s poll; the best of 20 runs of each figure)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "App/Model/Events.h"
#include "Platform/Foundation/PropertyList.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace Events = tarn::Events;
namespace Event = tarn::Event;

std::vector<Events::Proxy> capturedLike(int exchanges) {
    std::vector<Events::Proxy> events;
    const foundation::Date start{787000000};
    for (int i = 0; i < exchanges; ++i) {
        const foundation::UUID uuid;
        tarn::HTTP::Metrics metrics;
        metrics.requestStartDate = start.addingTimeInterval(i * 0.0002);
        metrics.requestEndDate = start.addingTimeInterval(i * 0.0002 + 0.00001);
        metrics.localAddress = "127.0.0.1";
        metrics.localPort = 40000 + i % 16;
        metrics.remoteAddress = "127.0.0.1";
        metrics.remotePort = 38211;
        metrics.networkProtocolName = "http/1.1";
        Event::Request request;
        request.uuid = uuid;
        request.target = {"127.0.0.1", 38211, false};
        request.request.uri = "/small?n=" + std::to_string(i);
        request.request.method = "GET";
        request.request.headers = {{"Host", "127.0.0.1:38211"}, {"User-Agent", "tarnwick-bench/1.0"}, {"Accept", "*/*"}};
        events.push_back({request});
        Event::Response response;
        response.uuid = uuid;
        response.response.status = 200;
        response.response.headers = {{"Server", "nginx/1.22.1"},
                                     {"Date", "Tue, 15 Dec 2026 14:00:00 GMT"},
                                     {"Content-Type", "text/plain"},
                                     {"Content-Length", "5"},
                                     {"Connection", "keep-alive"}};
        response.response.body = tarn::HTTP::Body::inlineData({'h', 'e', 'l', 'l', 'o'}, tarn::Family::text);
        response.response.family = tarn::Family::text;
        metrics.responseStartDate = start.addingTimeInterval(i * 0.0002 + 0.0001);
        metrics.responseEndDate = start.addingTimeInterval(i * 0.0002 + 0.00011);
        metrics.countOfResponseBodyBytesReceived = 5;
        metrics.responseInterval = 0.0001;
        response.metrics = metrics;
        events.push_back({response});
    }
    return events;
}

// The best time of `repeat` runs, in seconds.
double best(int repeat, const std::function<void()>& run) {
    double fastest = 1e9;
    for (int r = 0; r < repeat; ++r) {
        const auto start = Clock::now();
        run();
        fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return fastest;
}

}  // namespace

int main(int argc, char** argv) {
    int exchanges = 1000, repeat = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--exchanges") == 0) exchanges = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::atoi(argv[i + 1]);
    }
    const auto events = capturedLike(exchanges);
    const foundation::Data bytes = Events::encodePollReply(events);
    if (bytes != foundation::toBinaryPropertyList(foundation::encode(events))) {
        std::fprintf(stderr, "the direct writer's bytes differ from the tree's\n");
        return 1;
    }
    std::size_t sink = 0;
    const double directWrite = best(repeat, [&] { sink += Events::encodePollReply(events).size(); });
    const double treeWrite = best(repeat, [&] { sink += foundation::toBinaryPropertyList(foundation::encode(events)).size(); });
    const double directRead = best(repeat, [&] { sink += Events::decodePollReply(bytes).events.size(); });
    const double treeRead = best(repeat, [&] { sink += Events::decodePollReplyFromTree(bytes).events.size(); });
    const double perEvent = 1e6 / double(events.size());
    std::printf("poll reply of %zu events (%zu bytes), best of %d (sink %zu)\n", events.size(), bytes.size(), repeat, sink);
    std::printf("  write: direct %.3f us/event, through the tree %.3f us/event: %.2fx\n", directWrite * perEvent,
                treeWrite * perEvent, treeWrite / directWrite);
    std::printf("  read:  direct %.3f us/event, through the tree %.3f us/event: %.2fx\n", directRead * perEvent,
                treeRead * perEvent, treeRead / directRead);
    std::printf("  both:  direct %.3f us/event, through the tree %.3f us/event: %.2fx\n",
                (directWrite + directRead) * perEvent, (treeWrite + treeRead) * perEvent,
                (treeWrite + treeRead) / (directWrite + directRead));
    return 0;
}
