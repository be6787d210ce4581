#pragma once
// The traffic the history benchmarks fill a project with (entries of 40 hosts, JSON answers with every status
// class), and the clock and main-loop helpers they share.

#include <chrono>
#include <filesystem>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "App/Capture/Document.h"
#include "App/Model/HTTP.h"
#include "Platform/NetworkExtension/NetworkExtension.h"
#include "Platform/Dispatch/Dispatch.h"

namespace bench {

using namespace tarn;

using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the main loop until the condition holds.
inline void waitFor(const std::function<bool()>& done) {
    if (!dispatch::runMainUntil(done, std::chrono::seconds(120))) {
        std::fprintf(stderr, "timed out\n");
        std::exit(1);
    }
}

inline HTTP::Target target(int i) { return {"api" + std::to_string(i % 40) + ".example.test", 443, true}; }

inline HTTP::Request request(int i) {
    HTTP::Request r;
    r.method = i % 5 ? "GET" : "POST";
    r.uri = "/v1/items/" + std::to_string(i) + "?page=" + std::to_string(i % 7);
    r.headers = {{"Host", target(i).host}, {"User-Agent", "bench/1.0"}, {"Accept", "application/json"},
                 {"Accept-Encoding", "gzip, br"}};
    return r;
}

inline HTTP::Response response(int i) {
    HTTP::Response r;
    r.status = 200 + (i % 4) * 100;
    r.headers = {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}, {"Server", "origin"}};
    r.body = HTTP::Body::inlineData(foundation::Data(180, 'x'), Family::json);
    r.family = Family::json;
    return r;
}

inline HTTP::Metrics metrics(int i) {
    HTTP::Metrics m;
    m.requestStartDate = foundation::Date{700000000.0 + i};
    m.remoteAddress = "10.0." + std::to_string(i % 200) + "." + std::to_string(i % 250);
    m.networkProtocolName = "http/1.1";
    m.responseInterval = 0.001 * (i % 900);
    return m;
}

// Entries 1 to `count` of the traffic above in an open project.
inline void fillHistory(Document& document, int count) {
    for (int i = 1; i <= count; ++i) {
        Entry entry;
        entry.number = i;
        entry.transaction = {request(i), response(i), target(i), metrics(i)};
        document.project->history.entries.insert_or_assign(entry.uuid, std::move(entry));
    }
}

// A fresh folder `home` (the tunnel's saved configurations in it) with an open project of `stored` entries of
// the traffic above, which never saves itself while measured.
inline std::shared_ptr<Document> projectWithHistory(const std::filesystem::path& home, int stored) {
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    ne::TunnelProviderManager::setPreferencesFile(home / "vpn.json");
    Document::createEmpty(home / "Project.tarn");
    auto document = Document::make(home / "Project.tarn");
    document->open();
    document->autosaveDelay = 1e9;
    fillHistory(*document, stored);
    return document;
}

}  // namespace bench
