// The whole capture road under load: 10,000 exchanges from 4 keep-alive clients through the engine in the
// tunnel host to nginx, the host's queue, the 0.2 s poll, the intake, the stores and the project document;
// then the time to save the document and to reopen it.
//   CaptureThroughput [exchanges, default 10000]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "App/Capture/CaptureSession.h"
#include "support/Nginx.h"
#include "support/PortedTunnelHost.h"
#include "wirepath/CertificateAuthority.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sends `count` requests one after another on one connection through the proxy; false on any failure.
bool client(int proxyPort, int originPort, int count) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(proxyPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    const std::string origin = "127.0.0.1:" + std::to_string(originPort);
    const std::string request = "GET http://" + origin + "/small HTTP/1.1\r\nHost: " + origin + "\r\n\r\n";
    std::string buffer;
    char chunk[65536];
    for (int i = 0; i < count; ++i) {
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return false;
        while (true) {
            const auto end = buffer.find("\r\n\r\n");
            if (end != std::string::npos) {
                const auto at = buffer.find("Content-Length: ");
                const std::size_t length = at < end ? std::stoul(buffer.substr(at + 16)) : 0;
                if (buffer.size() >= end + 4 + length) {
                    buffer.erase(0, end + 4 + length);
                    break;
                }
            }
            const auto n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int exchanges = argc > 1 ? std::atoi(argv[1]) : 10000;
    constexpr int clients = 4;
    char pattern[] = "/tmp/tarn-capture-bench-XXXXXX";
    const std::filesystem::path home = ::mkdtemp(pattern);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    wirepath::CertificateAuthority::setDataDirectory(home / "ca");
    ne::TunnelProviderManager::setPreferencesFile(home / "vpn.json");

    tarn::test::Nginx nginx({{"small", 512}});
    if (!nginx.isRunning()) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    const int proxyPort = tarn::test::freeLoopbackPort();
    ne::registerProvider(std::string(tarn::tunnelProviderBundleIdentifier), [proxyPort] { return std::make_shared<tarn::test::PortedTunnelHost>(proxyPort); });
    tarn::Settings settings(std::make_shared<foundation::UserDefaults>(home / "settings.plist"));
    int result = 0;
    {
        tarn::CaptureSession session(settings, home / "Project.tarn");
        std::size_t completed = 0;
        session.capture().listener.reconfigure = [&](const std::vector<tarn::Entry>& entries) { completed += entries.size(); };
        if (auto failure = session.start()) {
            std::fprintf(stderr, "the tunnel did not start: %s\n", failure->c_str());
            return 1;
        }
        const auto start = Clock::now();
        std::atomic<int> failures = 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i)
            threads.emplace_back([&, i] {
                if (!client(proxyPort, nginx.port(), exchanges / clients + (i < exchanges % clients ? 1 : 0))) ++failures;
            });
        dispatch::runMainUntil([&] { return completed >= static_cast<std::size_t>(exchanges) || failures > 0; }, std::chrono::minutes(5));
        const double captured = std::chrono::duration<double>(Clock::now() - start).count();
        for (auto& thread : threads) thread.join();
        if (failures > 0 || completed < static_cast<std::size_t>(exchanges)) {
            std::fprintf(stderr, "only %zu of %d exchanges were captured\n", completed, exchanges);
            result = 1;
        }
        std::printf("capture: %zu exchanges in %.2f s: %.0f exchanges/s (through engine, queue, poll, intake, store)\n",
                    completed, captured, static_cast<double>(completed) / captured);

        const auto saveStart = Clock::now();
        bool saved = false;
        session.document()->save([&](auto) { saved = true; });
        dispatch::runMainUntil([&] { return saved; }, std::chrono::minutes(2));
        std::printf("save: %.3f s for %zu entries\n", std::chrono::duration<double>(Clock::now() - saveStart).count(),
                    session.document()->project->history.entries.size());
        session.stop();
    }
    const auto reopenStart = Clock::now();
    auto document = tarn::Document::make(home / "Project.tarn");
    document->open();
    std::printf("reopen: %.3f s for %zu entries\n", std::chrono::duration<double>(Clock::now() - reopenStart).count(),
                document->project->history.entries.size());
    document->close();
    document.reset();
    std::filesystem::remove_all(home);
    return result;
}
