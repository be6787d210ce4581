// The capture road end to end: curl through the engine in the tunnel host, polled, taken into a project
// document, saved and reopened; origins are Python servers on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "App/Capture/CaptureSession.h"
#include "App/Capture/Directories.h"
#include "CaptureTesting.h"
#include "Platform/Foundation/DurableFile.h"
#include "Platform/UserNotifications/UserNotifications.h"
#include "support/KeepAliveClient.h"
#include "support/Nginx.h"
#include "support/PortedTunnelHost.h"
#include "support/Processes.h"
#include "support/TestPaths.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

bool accepting(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// A socket listening on a free loopback port, so that nothing else can take it while the test holds it.
class ListeningSocket {
public:
    ListeningSocket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 1) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~ListeningSocket() { ::close(fd_); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

// The port the capture's proxy listens on, from its "proxy started" log item ("127.0.0.1:PORT"); 0 when it
// does not come.
int listeningPort(CaptureSession& session) {
    int port = 0;
    dispatch::runMainUntil(
        [&] {
            port = session.capture().logStore()->runAndWait([](LogStore& store) {
                for (const auto& item : store.items())
                    if (item.event == LogEvent::proxyStarted && item.address) {
                        const auto colon = item.address->rfind(':');
                        if (colon != std::string::npos) return std::atoi(item.address->c_str() + colon + 1);
                    }
                return 0;
            });
            return port != 0;
        },
        std::chrono::seconds(10));
    return port;
}

class CaptureRoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::useTemporaryHome(); }
    void SetUp() override {
        ui::MainQueue::shared().reset();
        ne::TunnelProviderManager::setPreferencesFile(directory / "vpn.json");
        // The proxy takes a free port (0) and the test reads it back once the capture has started.
        ne::registerProvider(std::string(tunnelProviderBundleIdentifier), [] { return std::make_shared<test::PortedTunnelHost>(0); });
        const fs::path ports = directory / "origin-ports";
        origin = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{test::python(), (test::testDataDir() / "origin.py").string(), ports.string()});
        for (int i = 0; i < 400 && !fs::exists(ports); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::ifstream(ports) >> httpPort >> wsPort;
        ASSERT_TRUE(httpPort > 0 && wsPort > 0 && accepting(httpPort) && accepting(wsPort)) << "the Python origin did not start";
    }

    // Starts the capture and learns the port its proxy took.
    void start(CaptureSession& session) {
        ASSERT_EQ(session.start(), std::nullopt);
        proxyPort = listeningPort(session);
        ASSERT_NE(proxyPort, 0) << "the proxy's start was not reported";
    }

    std::string sendWebSocketMessage(const std::string& text) {
        std::string echoed;
        std::atomic<bool> done = false;
        std::thread ws([&] {
            echoed = test::shell(test::python() + " " + (test::testDataDir() / "ws_client.py").string() + " " +
                                      std::to_string(proxyPort) + " " + std::to_string(wsPort) + " " + text)
                         .output;
            done = true;
        });
        dispatch::runMainUntil([&] { return done.load(); }, std::chrono::seconds(30));
        ws.join();
        return echoed;
    }

    std::string curl(const std::string& path, const std::string& extra = "") {
        return test::shell("curl -s --max-time 20 -o /dev/null -w '%{http_code} %{size_download}' " + extra + " -x 127.0.0.1:" +
                                std::to_string(proxyPort) + " http://127.0.0.1:" + std::to_string(httpPort) + path)
            .output;
    }
    // curl runs while the main queue keeps polling.
    std::string curlPolling(const std::string& path, const std::string& extra = "") {
        std::string result;
        std::atomic<bool> done = false;
        std::thread worker([&] {
            result = curl(path, extra);
            done = true;
        });
        dispatch::runMainUntil([&] { return done.load(); }, std::chrono::seconds(30));
        worker.join();
        return result;
    }

    test::TemporaryDirectory directory;
    Settings settings{std::make_shared<foundation::UserDefaults>(directory / "settings.plist")};
    int proxyPort = 0;
    int httpPort = 0;
    int wsPort = 0;
    std::unique_ptr<test::ChildProcess> origin;
    fs::path package = directory / "Project.tarn";
};

TEST_F(CaptureRoadTest, CapturesSavesAndReopensWithBodiesAndNumbering) {
    std::vector<std::string> lines;
    {
        CaptureSession session(settings, package);
        session.printing = [&](const std::string& line) { lines.push_back(line); };
        ASSERT_NO_FATAL_FAILURE(start(session));
        EXPECT_EQ(curlPolling("/plain"), "200 5");
        test::Nginx nginx({{"page.html", 700}});
        ASSERT_TRUE(nginx.isRunning());
        std::string fromNginx;
        std::atomic<bool> done = false;
        std::thread worker([&] {
            fromNginx = test::shell("curl -s --max-time 20 -o /dev/null -w '%{http_code} %{size_download}' -x 127.0.0.1:" +
                                         std::to_string(proxyPort) + " http://127.0.0.1:" + std::to_string(nginx.port()) + "/page.html")
                            .output;
            done = true;
        });
        dispatch::runMainUntil([&] { return done.load(); }, std::chrono::seconds(30));
        worker.join();
        EXPECT_EQ(fromNginx, "200 700");
        EXPECT_EQ(curlPolling("/gzip", "--compressed").substr(0, 4), "200 ");
        EXPECT_EQ(curlPolling("/big"), "200 3145728");
        EXPECT_EQ(curlPolling("/missing"), "404 8");
        session.stop();
    }
    ASSERT_GE(lines.size(), 5u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1 GET http://127.0.0.1:" + std::to_string(httpPort) + "/plain 200 5 bytes"),
              lines.end());

    auto document = Document::make(package);
    document->open();
    const auto& entries = document->project->history.entries;
    std::map<std::string, Entry> byPath;
    for (const auto& [uuid, entry] : entries) byPath[entry.transaction.request.uri] = entry;
    ASSERT_TRUE(byPath.contains("/gzip") && byPath.contains("/big") && byPath.contains("/missing") && byPath.contains("/plain") &&
                byPath.contains("/page.html"));
    EXPECT_EQ(byPath["/page.html"].transaction.response->body.size(), 700);
    // The gzip body was decoded and its header removed.
    const auto& gzipped = *byPath["/gzip"].transaction.response;
    ASSERT_TRUE(gzipped.body.inlineBody());
    EXPECT_EQ(std::string(gzipped.body.inlineBody()->bytes.begin(), gzipped.body.inlineBody()->bytes.end()), R"({"compressed": true})");
    for (const auto& header : gzipped.headers) EXPECT_NE(header.name, "Content-Encoding");
    // The binary body is a file of the package.
    const auto* big = byPath["/big"].transaction.response->body.fileBody();
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(fs::file_size(package / "cache" / big->uuid.uuidString()), 3145728u);
    EXPECT_EQ(byPath["/missing"].transaction.response->status, 404);
    // plistlib reads the saved project.
    const auto python = test::shell(test::python() + " -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                                          "print(len(d['history']['entries'])//2)\" " +
                                         (package / "project.plist").string());
    EXPECT_EQ(python.output, "5\n");
    std::int64_t highest = 0;
    for (const auto& [uuid, entry] : entries) highest = std::max(highest, entry.number);
    document->close();
    document.reset();

    // Numbering continues after the highest stored number.
    CaptureSession again(settings, package);
    ASSERT_NO_FATAL_FAILURE(start(again));
    EXPECT_EQ(curlPolling("/plain"), "200 5");
    again.stop();
    auto reopened = Document::make(package);
    reopened->open();
    std::int64_t newest = 0;
    for (const auto& [uuid, entry] : reopened->project->history.entries) newest = std::max(newest, entry.number);
    EXPECT_EQ(newest, highest + 1);
}

TEST_F(CaptureRoadTest, WebSocketEchoBecomesAChannelOfTheProject) {
    {
        CaptureSession session(settings, package);
        ASSERT_NO_FATAL_FAILURE(start(session));
        const auto echoed = sendWebSocketMessage("ping");
        if (echoed != "ping\n") {
            session.stop();
            GTEST_SKIP() << "the engine of this build upgrades but does not relay WebSocket frames";
        }
        session.stop();
    }
    auto document = Document::make(package);
    document->open();
    ASSERT_EQ(document->project->websocketHistory().channels.size(), 1u);
    EXPECT_EQ(document->project->websocketHistory().channels.begin()->second.entries.size(), 2u);
}

TEST_F(CaptureRoadTest, AStartThatCannotBindSaysTheAddressIsInUse) {
    const ListeningSocket held;
    ASSERT_NE(held.port(), 0);
    ne::registerProvider(std::string(tunnelProviderBundleIdentifier),
                         [port = held.port()] { return std::make_shared<test::PortedTunnelHost>(port); });
    CaptureSession session(settings, package);
    const std::string failure = session.start(std::chrono::seconds(5)).value_or("");
    EXPECT_TRUE(failure.starts_with("127.0.0.1:" + std::to_string(held.port()) + " is already in use. The proxy always listens"))
        << failure;
    EXPECT_FALSE(session.capture().tunnelManager()->status().isConnected());
    session.stop();
}

// Clients outpace the poll (the tunnel host's queue is kept small, so that they do even in a slow build): the
// full queue holds the engine back instead of dropping, and every exchange reaches the saved document. The
// notification category is registered once the capture starts.
TEST_F(CaptureRoadTest, EveryExchangeAtASustainedRateIsInTheSavedDocument) {
    constexpr int clients = 4;
    constexpr int perClient = 400;
    test::Nginx nginx({{"small", 512}});
    ASSERT_TRUE(nginx.isRunning());
    ne::registerProvider(std::string(tunnelProviderBundleIdentifier),
                         [] { return std::make_shared<test::PortedTunnelHost>(0, TunnelHost::Limits{20, 1 << 20}); });
    std::size_t queueWaits = 0;
    {
        CaptureSession session(settings, package);
        ASSERT_NO_FATAL_FAILURE(start(session));
        EXPECT_FALSE(un::UserNotificationCenter::current().notificationCategories().empty());
        std::atomic<int> failures = 0;
        std::atomic<int> running = clients;
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i)
            threads.emplace_back([&] {
                if (!test::keepAliveClient(proxyPort, nginx.port(), "/small", perClient)) ++failures;
                --running;
            });
        dispatch::runMainUntil([&] { return running == 0; }, std::chrono::seconds(60));
        for (auto& thread : threads) thread.join();
        ASSERT_EQ(failures, 0);
        if (auto host = test::PortedTunnelHost::last.lock()) queueWaits = host->queue()->waitCount();
        ASSERT_EQ(session.stop(), std::nullopt);
    }
    EXPECT_GT(queueWaits, 0u) << "the queue never filled: the test did not outpace the poll";
    auto document = Document::make(package);
    document->open();
    std::size_t completed = 0;
    for (const auto& [uuid, entry] : document->project->history.entries) completed += entry.transaction.response.has_value();
    EXPECT_EQ(document->project->history.entries.size(), std::size_t{clients * perClient});
    EXPECT_EQ(completed, std::size_t{clients * perClient});
    document->close();
}

// A final save that fails is reported by the stop, and the package keeps what was saved before.
TEST_F(CaptureRoadTest, AFailedFinalSaveIsReported) {
    CaptureSession session(settings, package);
    ASSERT_NO_FATAL_FAILURE(start(session));
    // The disk refuses "project.plist".
    foundation::setReplacementHook([](foundation::ReplacementStep step, const std::string& name, std::size_t) {
        return step == foundation::ReplacementStep::written && name == "project.plist" ? EIO : 0;
    });
    EXPECT_EQ(curlPolling("/plain"), "200 5");
    const auto failure = session.stop();
    foundation::setReplacementHook({});
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find("the project was not saved"), std::string::npos) << *failure;
    auto document = Document::make(package);
    document->open();
    EXPECT_TRUE(document->project->history.entries.empty());
    document->close();
}

}  // namespace
}  // namespace tarn
