// Throughput of a relay of two glued channels against a direct connection to nginx, measured
// with wrk in one run, for small responses and for 1 MiB responses.
//   RelayThroughput [seconds per measurement, default 5]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/GluedRelay.h"
#include "support/Nginx.h"

namespace {

std::string outputOf(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    ::pclose(pipe);
    return output;
}

struct Figures {
    double requestsPerSecond = 0;
    double bytesPerSecond = 0;
};

double scaled(double value, const std::string& unit) {
    if (unit == "KB") return value * 1024;
    if (unit == "MB") return value * 1024 * 1024;
    if (unit == "GB") return value * 1024 * 1024 * 1024;
    return value;
}

std::optional<Figures> runWrk(std::uint16_t port, const std::string& path, int seconds) {
    std::string output = outputOf("wrk -t2 -c32 -d" + std::to_string(seconds) + "s http://127.0.0.1:" + std::to_string(port) + path +
                                  " 2>&1");
    std::smatch match;
    Figures figures;
    static const std::regex requests(R"(Requests/sec:\s+([0-9.]+))");
    static const std::regex transfer(R"(Transfer/sec:\s+([0-9.]+)([KMG]?B))");
    if (!std::regex_search(output, match, requests)) {
        std::fprintf(stderr, "wrk failed:\n%s\n", output.c_str());
        return std::nullopt;
    }
    figures.requestsPerSecond = std::stod(match[1]);
    if (std::regex_search(output, match, transfer)) figures.bytesPerSecond = scaled(std::stod(match[1]), match[2]);
    if (output.find("Non-2xx") != std::string::npos || output.find("Socket errors") != std::string::npos) {
        std::fprintf(stderr, "wrk saw errors:\n%s\n", output.c_str());
    }
    return figures;
}

Figures median(std::vector<Figures> rounds) {
    std::sort(rounds.begin(), rounds.end(),
              [](const Figures& a, const Figures& b) { return a.requestsPerSecond < b.requestsPerSecond; });
    return rounds[rounds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (!tarn::test::haveProgram("wrk") || !tarn::test::haveProgram("nginx")) {
        std::puts("RelayThroughput: needs wrk and nginx (make setup)");
        return 0;
    }
    tarn::test::Nginx nginx({{"small.txt", 128}, {"large.bin", 1 << 20}});
    if (!nginx.isRunning()) {
        std::puts("RelayThroughput: nginx did not start");
        return 1;
    }
    wirepath::test::GluedRelay relay("127.0.0.1", nginx.port(), 2);
    std::printf("%-18s %14s %14s %14s %14s %8s\n", "response", "direct req/s", "relay req/s", "direct MiB/s", "relay MiB/s",
                "ratio");
    // The machine is shared: rounds alternate between direct and relayed, and the medians are compared.
    constexpr int kRounds = 3;
    for (const auto& [name, path] : {std::pair{"128 B", "/small.txt"}, std::pair{"1 MiB", "/large.bin"}}) {
        std::vector<Figures> directRounds, relayRounds;
        for (int round = 0; round < kRounds; ++round) {
            auto d = runWrk(nginx.port(), path, seconds);
            auto r = runWrk(relay.port(), path, seconds);
            if (!d || !r) return 1;
            directRounds.push_back(*d);
            relayRounds.push_back(*r);
        }
        auto direct = median(directRounds);
        auto relayed = median(relayRounds);
        std::printf("%-18s %14.0f %14.0f %14.1f %14.1f %8.2f\n", name, direct.requestsPerSecond, relayed.requestsPerSecond,
                    direct.bytesPerSecond / (1 << 20), relayed.bytesPerSecond / (1 << 20),
                    relayed.requestsPerSecond / direct.requestsPerSecond);
    }
    return 0;
}
