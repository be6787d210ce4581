// The tunnel host with the real engine on loopback: how a start fails, which notifications it posts, which body
// files it leaves alone, and how it switches the proxy off at the size limit.
#include "TunnelHost/TunnelHost.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "App/Capture/CaptureTesting.h"
#include "App/Capture/TunnelManager.h"
#include "App/Capture/TunnelMessage.h"
#include "Platform/UserNotifications/UserNotifications.h"
#include "support/CommandPeers.h"
#include "support/HeldPort.h"
#include "support/Nginx.h"
#include "support/PortedTunnelHost.h"
#include "support/Processes.h"
#include "support/TestPaths.h"
#include "wirepath/CertificateAuthority.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

class TunnelHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::useTemporaryHome();
        // The loopback origin writes to connections a refused client closed, as the capture tool would.
        std::signal(SIGPIPE, SIG_IGN);
    }
    void SetUp() override { un::UserNotificationCenter::current().removeAllDeliveredNotifications(); }

    TunnelOptions options(const std::function<void(TunnelOptions&)>& edit = {}) {
        TunnelOptionsSources sources;
        sources.dataDirectory = data;
        TunnelOptions made = makeTunnelOptions(settings, sources);
        made.proxyOptions.listenerPort = port;
        if (edit) edit(made);
        return made;
    }
    // Starts the host and answers the start's failure, if any.
    std::optional<std::string> start(const TunnelOptions& with) {
        std::promise<std::optional<std::string>> result;
        host->startTunnel(with.startOptions(), [&](std::optional<std::string> failure) { result.set_value(failure); });
        return result.get_future().get();
    }
    void stop() {
        std::promise<void> stopped;
        host->stopTunnel([&] { stopped.set_value(); });
        stopped.get_future().wait();
    }
    std::vector<Events::Proxy> poll() {
        std::promise<std::optional<foundation::Data>> reply;
        host->handleAppMessage(TunnelMessage::events().encoded(), [&](std::optional<foundation::Data> data) { reply.set_value(data); });
        return Events::decodePollReply(*reply.get_future().get()).events;
    }
    static std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const auto& delivered : un::UserNotificationCenter::current().deliveredNotifications()) {
            EXPECT_EQ(delivered.notification.categoryIdentifier, "proxy");
            out.push_back(delivered.notification.title);
        }
        return out;
    }

    test::TemporaryDirectory directory;
    fs::path data = directory / "data";
    Settings settings{std::make_shared<foundation::UserDefaults>(directory / "settings.plist")};
    int port = test::freeLoopbackPort();
    std::shared_ptr<TunnelHost> host = std::make_shared<TunnelHost>();
};

TEST_F(TunnelHostTest, AStartOnAnAddressInUseSaysSo) {
    test::HeldPort held(port);
    ASSERT_TRUE(held.isHeld());
    const std::string address = "127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(start(options()), address + " is already in use. The proxy always listens on " + address +
                                    ": stop the program that holds it (ss -ltnp 'sport = :" + std::to_string(port) +
                                    "' names it), then turn the proxy on again.");
    held.release();
    EXPECT_EQ(start(options()), std::nullopt) << "a failed start leaves the host able to start";
    stop();
}

struct NotificationCase {
    const char* kind;
    bool TunnelOptions::*enabled;
    std::optional<LogItem> item;  // none: the start itself is the event
    const char* title;
};

LogItem item(LogLevel level, LogEvent event) {
    LogItem made;
    made.level = level;
    made.event = event;
    made.address = "example.test";
    return made;
}

// Each switch posts its kind, in the category "proxy"; with every switch off nothing is posted.
TEST_F(TunnelHostTest, NotificationsFollowTheirSwitches) {
    const std::vector<NotificationCase> cases = {
        {"proxy status", &TunnelOptions::notificationProxyStatus, std::nullopt, "Proxy Status"},
        {"errors", &TunnelOptions::notificationErrors, item(LogLevel::error, LogEvent::tlsHandshakeFailed), "Error"},
        {"match and replace", &TunnelOptions::notificationMatchReplace, item(LogLevel::info, LogEvent::matchedRequestEdited),
         "Match and Replace"},
        {"channel limit", &TunnelOptions::notificationChannelLimit, item(LogLevel::error, LogEvent::channelCountAtLimit),
         "Channel Limit"},
        {"receiver status", &TunnelOptions::notificationReceiverStatus, std::nullopt, "Send to Mac"},
    };
    for (const auto& c : cases) {
        for (const bool on : {true, false}) {
            un::UserNotificationCenter::current().removeAllDeliveredNotifications();
            host = std::make_shared<TunnelHost>();
            ASSERT_EQ(start(options([&](TunnelOptions& o) {
                          o.*c.enabled = on;
                          o.receiver = Receiver{"Studio Mac", foundation::Data(65, 4)};
                      })),
                      std::nullopt);
            if (c.item) host->notify(*c.item);
            const auto posted = titles();
            if (on) EXPECT_EQ(posted, std::vector<std::string>{c.title}) << c.kind;
            else EXPECT_TRUE(posted.empty()) << c.kind;
            stop();
        }
    }
}

// The folders the start makes for body files under the data home ("tarnwick", the app group's, "data") are the
// user's alone, whatever the umask; a folder already there is left as it is.
TEST_F(TunnelHostTest, TheBodyFoldersTheStartMakesAreOwnerOnly) {
    const fs::path share = directory / "share";
    fs::create_directory(share);
    ::chmod(share.c_str(), 0755);
    data = share / "tarnwick" / "group.quillmoor.Tarnwick" / "data";
    const mode_t umask = ::umask(022);
    const auto failure = start(options());
    ::umask(umask);
    ASSERT_EQ(failure, std::nullopt);
    stop();
    const auto mode = [](const fs::path& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode(share / "tarnwick"), 0700u);
    EXPECT_EQ(mode(share / "tarnwick" / "group.quillmoor.Tarnwick"), 0700u);
    EXPECT_EQ(mode(data), 0700u);
    EXPECT_EQ(mode(share), 0755u) << "a folder already there is the person's";
}

// Body files leave the data folder only into a document, or at a clean stop when no poll took their event: the
// files of earlier runs, which a saved project may name, and those a poll handed over stay.
TEST_F(TunnelHostTest, ACleanStopRemovesOnlyTheBodyFilesNoPollTook) {
    fs::create_directories(data);
    const foundation::UUID earlier, polled, undelivered;
    for (const auto& uuid : {earlier, polled, undelivered}) std::ofstream(data / uuid.uuidString()) << "body";
    ASSERT_EQ(start(options()), std::nullopt);
    EXPECT_TRUE(fs::exists(data / earlier.uuidString())) << "the start removed a file of an earlier run";
    host->enqueue(test::responseEvent(foundation::UUID(), test::okResponse(HTTP::Body::file(polled, Family::media, 4))));
    poll();
    host->enqueue(test::responseEvent(foundation::UUID(), test::okResponse(HTTP::Body::file(undelivered, Family::media, 4))));
    stop();
    EXPECT_TRUE(fs::exists(data / earlier.uuidString()));
    EXPECT_TRUE(fs::exists(data / polled.uuidString())) << "the document may still take it in";
    EXPECT_FALSE(fs::exists(data / undelivered.uuidString()));
}

// Past the size limit of the recorded bodies the proxy stops, and the next poll carries an error item saying why.
TEST_F(TunnelHostTest, TheSizeLimitSwitchesTheProxyOffWithAnErrorItem) {
    test::Nginx nginx({{"large.bin", 6000}});
    ASSERT_TRUE(nginx.isRunning());
    ASSERT_EQ(start(options([](TunnelOptions& o) {
                  o.proxyOptions.fileStorageMaxSize = 5000;
                  o.notificationProxyStatus = true;
              })),
              std::nullopt);
    un::UserNotificationCenter::current().removeAllDeliveredNotifications();
    const auto curl = test::shell("curl -s --max-time 10 -o /dev/null -w '%{http_code}' -x 127.0.0.1:" + std::to_string(port) +
                                  " http://127.0.0.1:" + std::to_string(nginx.port()) + "/large.bin");
    EXPECT_EQ(curl.output, "200");
    std::optional<LogItem> stopped;
    for (int i = 0; i < 200 && !stopped; ++i) {
        for (const auto& event : poll()) {
            const auto* log = std::get_if<Event::Log>(&event.value);
            if (log && log->item.level == LogLevel::error && log->item.event == LogEvent::proxyStopped) stopped = log->item;
        }
        if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(stopped) << "no error item about the stop";
    EXPECT_EQ(stopped->address, "because the recorded bodies reached their size limit of 5000 bytes");
    const auto delivered = un::UserNotificationCenter::current().deliveredNotifications();
    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(delivered.front().notification.title, "Proxy Status");
    EXPECT_EQ(delivered.front().notification.body,
              "Proxy disabled because the recorded bodies reached their size limit of 5000 bytes");
    const auto refused = test::shell("curl -s --max-time 5 -o /dev/null -w '%{http_code}' -x 127.0.0.1:" + std::to_string(port) +
                                     " http://127.0.0.1:" + std::to_string(nginx.port()) + "/large.bin");
    EXPECT_EQ(refused.output, "000") << "the proxy still answers";
    stop();
}

// An endless chunked download: the body files stop at the size limit while it runs, and the proxy is switched off
// then, which ends the download; the host's data folder never holds more than the limit. The limit used to be
// checked only once an exchange ended, so such a download filled the disk.
TEST_F(TunnelHostTest, TheSizeLimitHoldsWhileAnEndlessDownloadRuns) {
    const fs::path script = directory / "endless.py";
    const fs::path portFile = directory / "origin-port";
    {
        std::ofstream out(script);
        out << "import socket\n"
               "s = socket.socket()\n"
               "s.bind(('127.0.0.1', 0))\n"
               "s.listen()\n"
               "print(s.getsockname()[1], flush=True)\n"
               "c, _ = s.accept()\n"
               "data = b''\n"
               "while b'\\r\\n\\r\\n' not in data:\n"
               "    data += c.recv(65536)\n"
               "c.sendall(b'HTTP/1.1 200 OK\\r\\nTransfer-Encoding: chunked\\r\\n\\r\\n')\n"
               "chunk = b'10000\\r\\n' + b'e' * 65536 + b'\\r\\n'\n"
               "try:\n"
               "    while True:\n"
               "        c.sendall(chunk)\n"
               "except OSError:\n"
               "    pass\n";
    }
    test::ChildProcess origin(std::vector<std::string>{
        "/bin/sh", "-c", "exec " + test::python() + " " + script.string() + " > " + portFile.string()});
    std::string originPort;
    for (int i = 0; i < 1000 && originPort.find('\n') == std::string::npos; ++i) {
        std::ifstream in(portFile);
        originPort.assign(std::istreambuf_iterator<char>(in), {});
        if (originPort.find('\n') == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(originPort.find('\n'), std::string::npos) << "the origin did not start";
    originPort.pop_back();
    constexpr std::int64_t kLimit = 1024 * 1024;
    ASSERT_EQ(start(options([](TunnelOptions& o) { o.proxyOptions.fileStorageMaxSize = kLimit; })), std::nullopt);
    const auto curl = test::shell("curl -s --max-time 30 -o /dev/null -w '%{http_code} %{size_download}' -x 127.0.0.1:" +
                                  std::to_string(port) + " http://127.0.0.1:" + originPort + "/endless");
    std::uintmax_t kept = 0;
    for (const auto& entry : fs::directory_iterator(data)) kept += entry.file_size();
    EXPECT_LE(kept, static_cast<std::uintmax_t>(kLimit)) << curl.output;
    std::optional<Event::Response> response;
    bool stopped = false;
    for (int i = 0; i < 200 && !(response && stopped); ++i) {
        for (const auto& event : poll()) {
            if (const auto* r = std::get_if<Event::Response>(&event.value)) response = *r;
            const auto* log = std::get_if<Event::Log>(&event.value);
            stopped = stopped || (log && log->item.event == LogEvent::proxyStopped && log->item.level == LogLevel::error);
        }
        if (!(response && stopped)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(stopped) << "the proxy switched itself off";
    ASSERT_TRUE(response) << "the download is recorded";
    const auto* file = response->response.body.fileBody();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, kLimit);
    EXPECT_FALSE(response->metrics.responseEndDate) << "cut short";
    stop();
}

// The check is an HTTPS request through the proxy, which intercepts it with a certificate of its own authority:
// it succeeds only when the trust store holds that authority, whatever the origin's own certificate.
TEST_F(TunnelHostTest, TheNetworkAccessCheckSucceedsOnlyWhenTheProxysAuthorityIsTrusted) {
    const auto path = [&](const char* name) { return (directory / name).string(); };
    test::runCommandChecked("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2"
                            " -subj /CN=origin.test -addext subjectAltName=DNS:origin.test -keyout " + path("origin.key") +
                            " -out " + path("origin.pem") + " 2>&1");
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> originContext(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    ASSERT_EQ(SSL_CTX_use_certificate_file(originContext.get(), path("origin.pem").c_str(), SSL_FILETYPE_PEM), 1);
    ASSERT_EQ(SSL_CTX_use_PrivateKey_file(originContext.get(), path("origin.key").c_str(), SSL_FILETYPE_PEM), 1);
    test::LoopbackTLSServer origin(originContext.get(), "127.0.0.1");
    ASSERT_EQ(start(options([](TunnelOptions& o) {
                  o.proxyOptions.tlsProxyEnabled = true;
                  o.proxyOptions.certificateVerification = false;
                  o.proxyOptions.hostResolutions = {HostResolution{"origin.test", "127.0.0.1", true}};
              })),
              std::nullopt);
    const auto authority = wirepath::CertificateAuthority::caCertificateData();
    const unsigned char* der = authority.data();
    std::unique_ptr<X509, decltype(&X509_free)> certificate(d2i_X509(nullptr, &der, static_cast<long>(authority.size())), X509_free);
    ASSERT_TRUE(certificate);
    FILE* pem = std::fopen(path("authority.pem").c_str(), "w");
    ASSERT_NE(pem, nullptr);
    PEM_write_X509(pem, certificate.get());
    std::fclose(pem);

    auto& check = TunnelManager::networkAccessCheck();
    check.url = "https://origin.test:" + std::to_string(origin.port()) + "/";
    check.proxyPort = static_cast<std::uint16_t>(port);
    check.timeout = std::chrono::seconds(10);
    const auto run = [] {
        std::promise<NetworkAccessCheck::Result> result;
        TunnelManager::checkNetworkAccess([&](const NetworkAccessCheck::Result& r) { result.set_value(r); });
        return result.get_future().get();
    };
    // A trust store of the origin's own certificate: the proxy's is not in it.
    ::setenv("SSL_CERT_FILE", path("origin.pem").c_str(), 1);
    const auto untrusted = run();
    ASSERT_TRUE(std::holds_alternative<std::string>(untrusted));
    EXPECT_NE(std::get<std::string>(untrusted).find("certificate"), std::string::npos) << std::get<std::string>(untrusted);

    ::setenv("SSL_CERT_FILE", path("authority.pem").c_str(), 1);
    const auto trusted = run();
    ::unsetenv("SSL_CERT_FILE");
    ASSERT_TRUE(std::holds_alternative<NetworkAccessCheck::Response>(trusted)) << std::get<std::string>(trusted);
    EXPECT_EQ(std::get<NetworkAccessCheck::Response>(trusted).status, 200);
    EXPECT_EQ(std::get<NetworkAccessCheck::Response>(trusted).data, test::bytes("ok"));
    stop();

    check.proxyPort = static_cast<std::uint16_t>(test::freeLoopbackPort());
    EXPECT_TRUE(std::holds_alternative<std::string>(run())) << "no proxy listens";
    check = NetworkAccessCheck{};
}

}  // namespace
}  // namespace tarn
