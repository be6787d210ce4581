// A stop of the tunnel from the app takes in everything the engine reported before and while it stops:
// curl's requests through the engine in the tunnel host, the stop asked for right after they are answered (well
// before the reader's next poll), the document saved and reopened. And a proxy that switched itself off (its
// recorded bodies reached their size limit) ends the tunnel, so the switch no longer reads "Enabled".
#include <atomic>
#include <map>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "App/Capture/DocumentCapture.h"
#include "CaptureTesting.h"
#include "support/Nginx.h"
#include "support/PortedTunnelHost.h"
#include "support/TestPaths.h"
#include "Wirepath/EndToEndTesting.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// The tunnel host on a port of the test's own, with the recorded bodies' size limit the test sets.
class LimitedTunnelHost final : public ne::PacketTunnelProvider {
public:
    LimitedTunnelHost(int port, std::optional<std::int64_t> sizeLimit, TunnelHost::Limits limits = {})
        : port_(port), sizeLimit_(sizeLimit), host_(std::make_shared<TunnelHost>(limits)) {}
    void startTunnel(const foundation::Object& options, std::function<void(std::optional<std::string>)> completion) override {
        foundation::Object moved = options;
        foundation::Object proxyOptions = *moved.find("proxyOptions")->get<foundation::Object>();
        proxyOptions.set("listenerPort", std::int64_t{port_});
        if (sizeLimit_) proxyOptions.set("fileStorageMaxSize", *sizeLimit_);
        moved.set("proxyOptions", proxyOptions);
        host_->startTunnel(moved, std::move(completion));
    }
    void stopTunnel(std::function<void()> completion) override { host_->stopTunnel(std::move(completion)); }
    void handleAppMessage(const foundation::Data& message, std::function<void(std::optional<foundation::Data>)> reply) override {
        host_->handleAppMessage(message, std::move(reply));
    }

private:
    int port_;
    std::optional<std::int64_t> sizeLimit_;
    std::shared_ptr<TunnelHost> host_;
};

class StopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::useTemporaryHome(); }
    void SetUp() override {
        ui::MainQueue::shared().reset();
        ne::TunnelProviderManager::setPreferencesFile(directory / "vpn.json");
        ASSERT_TRUE(nginx.isRunning());
    }
    void TearDown() override {
        DocumentCapture::flushLimit = std::chrono::seconds(12);
        if (capture) capture->close();
        ne::unregisterProvider(std::string(tunnelProviderBundleIdentifier));
    }

    // Opens the document's capture and starts its tunnel; the reader's own timer is set not to poll during the
    // test, so only a stop's flush can take the events in.
    void startCapture(std::optional<std::int64_t> sizeLimit = std::nullopt, double pollInterval = 3600,
                      TunnelHost::Limits limits = {}) {
        ne::registerProvider(std::string(tunnelProviderBundleIdentifier), [port = proxyPort, sizeLimit, limits] {
            return std::make_shared<LimitedTunnelHost>(port, sizeLimit, limits);
        });
        Document::createEmpty(package);
        document = Document::make(package);
        document->open();
        capture = DocumentCapture::make(document, settings);
        capture->tunnelReader()->timerInterval = pollInterval;
        auto manager = capture->tunnelManager();
        std::optional<std::string> failure;
        bool answered = false;
        manager->install([&](const TunnelManager::Result& installed) {
            if (const auto* text = std::get_if<std::string>(&installed)) {
                failure = *text;
                answered = true;
                return;
            }
            manager->start([&](const TunnelManager::Result& started) {
                if (const auto* text = std::get_if<std::string>(&started)) failure = *text;
                answered = true;
            });
        });
        ASSERT_TRUE(test::waitFor([&] { return answered && (failure || capture->tunnelReader()->isReading()); },
                                  std::chrono::seconds(20)));
        ASSERT_EQ(failure, std::nullopt);
    }

    // One curl for the URLs, on a thread of its own while the main loop turns; returns the statuses it printed.
    std::string curlAndThen(const std::vector<std::string>& urls, const std::function<void()>& atOnce) {
        std::string arguments;
        for (const auto& each : urls) arguments += " -o /dev/null " + url(each);
        std::string output;
        std::atomic<bool> done = false;
        std::thread worker([&] {
            output = test::shell("curl -s --max-time 20 -w '%{http_code} ' -x 127.0.0.1:" + std::to_string(proxyPort) + arguments)
                         .output;
            done = true;
        });
        dispatch::runMainUntil([&] { return done.load(); }, std::chrono::seconds(30));
        // The very next turn of the main loop, within a few milliseconds of the last answer.
        if (done) atOnce();
        worker.join();
        return output;
    }

    std::string url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(nginx.port()) + "/" + name; }

    // Lets go of the capture and its document, then opens the saved package again.
    std::shared_ptr<Document> closeAndReopen() {
        capture.reset();
        document.reset();
        auto reopened = Document::make(package);
        reopened->open();
        return reopened;
    }

    static std::map<std::string, Entry> entriesByPath(const Document& saved) {
        std::map<std::string, Entry> byPath;
        for (const auto& [uuid, entry] : saved.project->history.entries) byPath[entry.transaction.request.uri] = entry;
        return byPath;
    }

    bool disconnected() const {
        const auto& status = capture->tunnelManager()->status();
        return status.installed && status.installed->vpnStatus == ne::VPNStatus::disconnected;
    }

    test::TemporaryDirectory directory;
    Settings settings{std::make_shared<foundation::UserDefaults>(directory / "settings.plist")};
    int proxyPort = test::freeLoopbackPort();
    test::Nginx nginx{{{"a.html", 300}, {"b.json", 40}, {"c.txt", 20}, {"large.bin", 3 * 1024 * 1024}}};
    fs::path package = directory / "Project.tarn";
    std::shared_ptr<Document> document;
    std::shared_ptr<DocumentCapture> capture;
};

// Every path that stops the tunnel (the proxy switch and the install guide call the manager's stop; Close and
// Ctrl-C close the document's capture) takes the exchanges in first: all of them are in the saved document.
TEST_F(StopTest, ExchangesAnsweredJustBeforeAStopAreAllInTheSavedDocument) {
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "Close" : "the switch or the guide");
        startCapture();
        const std::string answered = curlAndThen({"a.html", "b.json", "c.txt", "large.bin"}, [&] {
            if (byClose) capture->close();
            else capture->tunnelManager()->stopTunnel();
        });
        EXPECT_EQ(answered, "200 200 200 200 ");
        ASSERT_TRUE(test::waitFor([&] { return disconnected(); }));
        if (!byClose) capture->close();
        auto reopened = closeAndReopen();
        std::map<std::string, Entry> byPath = entriesByPath(*reopened);
        ASSERT_EQ(byPath.size(), 4u);
        for (const auto& [path, entry] : byPath) {
            SCOPED_TRACE(path);
            ASSERT_TRUE(entry.transaction.response) << "every exchange is complete";
            EXPECT_EQ(entry.transaction.response->status, 200);
        }
        const auto* large = byPath["/large.bin"].transaction.response->body.fileBody();
        ASSERT_NE(large, nullptr);
        EXPECT_EQ(fs::file_size(package / "cache" / large->uuid.uuidString()), 3u * 1024 * 1024);
        reopened->close();
        fs::remove_all(package);
    }
}

// Exchanges still under way when the document closes (Ctrl-C, Close): the proxy ends them as it stops and they
// are saved with what their clients got: a download with the status and the bytes that arrived, without an end
// (it ended early), and an unanswered request with the proxy's 502. They used to be saved pending for ever.
TEST_F(StopTest, ExchangesUnderWayAtAStopAreSavedWithWhatTheirClientsGot) {
    const fs::path events = directory / "origin-events", portFile = directory / "origin-port";
    wirepath::test::Background origin(test::python() + " " + (test::sourceDir() / "tests/Wirepath/fixtures/faulty_origin.py").string() +
                            " " + events.string() + " > " + portFile.string());
    ASSERT_TRUE(test::waitFor([&] { return wirepath::test::contentsOf(portFile).find('\n') != std::string::npos; }));
    const int originPort = std::stoi(wirepath::test::contentsOf(portFile));
    startCapture();
    std::vector<std::thread> clients;
    std::vector<std::string> answers(2);
    const std::vector<std::string> paths{"/slow", "/silent"};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        clients.emplace_back([&, i] {
            answers[i] = test::shell("curl -s --max-time 30 -o /dev/null -w '%{http_code} %{size_download}' -x 127.0.0.1:" +
                                     std::to_string(proxyPort) + " http://127.0.0.1:" + std::to_string(originPort) + paths[i])
                             .output;
        });
    }
    // Both requests reached the origin, and the download's first 100,000 bytes had time to pass.
    dispatch::runMainUntil([&] {
        const std::string noted = wirepath::test::contentsOf(events);
        return noted.find("open /slow") != std::string::npos && noted.find("open /silent") != std::string::npos;
    }, std::chrono::seconds(20));
    dispatch::runMainUntil([] { return false; }, std::chrono::milliseconds(500));
    capture->close();
    for (auto& client : clients) client.join();
    auto reopened = closeAndReopen();
    std::map<std::string, Entry> byPath = entriesByPath(*reopened);
    ASSERT_EQ(byPath.size(), 2u) << answers[0] << " / " << answers[1];

    const HTTP::Transaction& download = byPath["/slow"].transaction;
    ASSERT_TRUE(download.response) << "the download is not pending";
    EXPECT_EQ(download.response->status, 200);
    EXPECT_FALSE(download.metrics.responseEndDate) << "it ended early";
    const std::int64_t arrived = download.response->body.size().value_or(0);
    EXPECT_GE(arrived, 100000);
    EXPECT_LT(arrived, 300000);
    EXPECT_EQ(answers[0], "200 " + std::to_string(arrived)) << "the record holds what the client got";

    const HTTP::Transaction& unanswered = byPath["/silent"].transaction;
    ASSERT_TRUE(unanswered.response) << "the unanswered request is not pending";
    EXPECT_EQ(unanswered.response->status, 502);
    EXPECT_EQ(answers[1].substr(0, 4), "502 ");
    reopened->close();
}

// A burst far larger than the tunnel's queue, over 200 connections, while the intake is slower than the proxy
// (as it is with the page drawing every batch): the engine waits for the polls, the app's own backlog grows,
// and a stop right after the last answer still takes every answered exchange into the saved document, however
// long the intake needs for its backlog, and says nothing was lost. The stop used to give the tunnel and the
// backlog together a fixed time, then closed the document without the batches still queued, saying nothing.
TEST_F(StopTest, ABurstFarLargerThanTheQueuesIsAllInTheSavedDocumentAfterAStop) {
    if (test::shell("command -v hey").exitStatus != 0) GTEST_FAIL() << "this machine lacks hey (make setup installs it)";
    // A tunnel that neither answers nor hands over anything for this long is given up; one that does is not.
    DocumentCapture::flushLimit = std::chrono::milliseconds(800);
    startCapture(std::nullopt, 0.2, TunnelHost::Limits{400, std::size_t{4} << 20});
    // What the screens cost per batch: a few hundred exchanges a second are drawn.
    capture->listener.tookIn = [](std::size_t count) { std::this_thread::sleep_for(std::chrono::microseconds(1500) * count); };
    const int requests = 6000;
    std::string output;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        output = test::shell("hey -n " + std::to_string(requests) + " -c 200 -t 60 -x http://127.0.0.1:" +
                             std::to_string(proxyPort) + " " + url("c.txt"))
                     .output;
        done = true;
    });
    dispatch::runMainUntil([&] { return done.load(); }, std::chrono::minutes(5));
    worker.join();
    std::smatch found;
    ASSERT_TRUE(std::regex_search(output, found, std::regex(R"(\[200\]\s+(\d+) responses)"))) << output;
    const std::size_t answered = std::stoul(found[1]);
    EXPECT_GT(answered, static_cast<std::size_t>(requests) * 9 / 10) << output;
    ASSERT_TRUE(capture->tunnelManager()->isTunnelConnected());
    EXPECT_FALSE(capture->isIdle()) << "the intake still had a backlog at the stop";

    const auto failure = capture->close();
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_EQ(capture->eventsNotKept(), 0u);
    auto reopened = closeAndReopen();
    std::size_t complete = 0;
    for (const auto& [uuid, entry] : reopened->project->history.entries)
        complete += entry.transaction.response && entry.transaction.response->status == 200;
    EXPECT_EQ(complete, answered) << "every answered exchange is in the saved project";
    reopened->close();
}

// A proxy that switched itself off because its recorded bodies reached their size limit leaves the tunnel
// connected; the capture ends the tunnel as every stop does, and the switch reads "Disabled" again.
TEST_F(StopTest, AProxyThatSwitchedItselfOffEndsTheTunnel) {
    startCapture(std::int64_t{1024 * 1024}, 0.2);
    EXPECT_EQ(curlAndThen({"large.bin"}, [] {}), "200 ");
    ASSERT_TRUE(test::waitFor([&] { return disconnected(); }));
    EXPECT_EQ(TunnelManager::statusTitle(capture->tunnelManager()->status()), "Disabled");
    // The log items of the batches taken so far (the reader keeps polling until the status changed).
    const std::deque<LogItem> items = capture->logStore()->runAndWait([](LogStore& store) { return std::deque<LogItem>(store.items()); });
    const bool told = std::any_of(items.begin(), items.end(), [](const LogItem& item) {
        return item.event == LogEvent::proxyStopped && item.level == LogLevel::error;
    });
    EXPECT_TRUE(told) << "the console says why";
    bool hasLarge = false;
    for (const auto& [uuid, entry] : document->project->history.entries)
        hasLarge = hasLarge || (entry.transaction.request.uri == "/large.bin" && entry.transaction.response);
    EXPECT_TRUE(hasLarge) << "the exchange that reached the limit is kept";
}

// The proxy switched on again at once after it was switched off: a start asked for while the stop is under way,
// in its flush or while the tunnel ends, starts the tunnel once the stop has ended; it is neither taken for the
// running tunnel nor ignored.
TEST_F(StopTest, AStartAskedForWhileTheTunnelStopsStartsItOnceItHasStopped) {
    startCapture();
    auto manager = capture->tunnelManager();
    for (const bool inTheFlush : {true, false}) {
        SCOPED_TRACE(inTheFlush ? "during the flush" : "while the tunnel ends");
        std::optional<TunnelManager::Result> started;
        const auto start = [&] { manager->start([&](const TunnelManager::Result& result) { started = result; }); };
        if (inTheFlush) {
            manager->stopTunnel();
            start();
        } else {
            manager->stopTunnel(start);
        }
        ASSERT_TRUE(test::waitFor([&] { return started.has_value(); }, std::chrono::seconds(20)));
        if (const auto* failure = std::get_if<std::string>(&*started)) FAIL() << *failure;
        ASSERT_TRUE(test::waitFor([&] { return manager->status().isConnected() && capture->tunnelReader()->isReading(); },
                                  std::chrono::seconds(20)));
        EXPECT_EQ(curlAndThen({"c.txt"}, [] {}), "200 ");
    }
}

}  // namespace
}  // namespace tarn
