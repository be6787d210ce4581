// What the history is told about exchanges that fail, with the engine between real peers on loopback: curl as
// the client; Python origins that break off their answers; nginx TLS origins with an expired certificate, one
// for another name and one no authority signed. Every report and log item the delegate hears is kept.

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "EndToEndTesting.h"
#include "ProxyTestSupport.h"
#include "RecordingTesting.h"
#include "net/PeerProcess.h"
#include "support/CommandPeers.h"
#include "support/Nginx.h"
#include "wirepath/CertificateAuthority.h"

namespace wirepath {
namespace {

namespace fs = std::filesystem;
using foundation::Object;
using tarn::test::runCommand;
using test::Report;
using test::RequestReport;
using test::ResponseReport;
using Body = Transaction::Body;

// The delegate's calls come from the engine's loops: kept under a lock.
class Collector final : public ProxyDelegate {
public:
    void didReceiveRequest(const foundation::UUID& uuid, const Target& target, const Transaction::Request& request,
                           const Transaction::Metrics& metrics) override {
        add(RequestReport{uuid, target, request, metrics});
    }
    void didReceiveResponse(const foundation::UUID& uuid, const Transaction::Response& response,
                            const Transaction::Metrics& metrics) override {
        add(ResponseReport{uuid, response, metrics});
    }
    void log(const LogItem& item) override { add(item); }
    void didReachBodyFileLimit(std::int64_t limit) override {
        std::lock_guard lock(lock_);
        limits_.push_back(limit);
    }
    std::vector<std::int64_t> limitsReached() const {
        std::lock_guard lock(lock_);
        return limits_;
    }

    template <class T> std::vector<T> all() const {
        std::lock_guard lock(lock_);
        std::vector<T> found;
        for (const Report& report : reports_)
            if (auto* r = std::get_if<T>(&report)) found.push_back(*r);
        return found;
    }
    std::optional<RequestReport> request(std::string_view uri) const {
        for (const auto& r : all<RequestReport>())
            if (r.request.uri == uri) return r;
        return std::nullopt;
    }
    std::optional<ResponseReport> responseTo(const std::optional<RequestReport>& request) const {
        if (!request) return std::nullopt;
        for (const auto& r : all<ResponseReport>())
            if (r.uuid == request->uuid) return r;
        return std::nullopt;
    }
    std::vector<LogItem> logged(LogEvent event) const {
        std::vector<LogItem> found;
        for (const auto& item : all<LogItem>())
            if (item.event == event) found.push_back(item);
        return found;
    }

private:
    void add(Report report) {
        std::lock_guard lock(lock_);
        reports_.push_back(std::move(report));
    }
    mutable std::mutex lock_;
    std::vector<Report> reports_;
    std::vector<std::int64_t> limits_;
};

std::string address(const LogItem& item) { return item.address.value_or(""); }

bool anyAddress(const std::vector<LogItem>& items, const std::function<bool(const std::string&)>& match) {
    return std::any_of(items.begin(), items.end(), [&](const LogItem& item) { return match(address(item)); });
}

std::string inMemory(const Body& body) {
    auto* data = std::get_if<Body::InMemory>(&body.content);
    return data ? std::string(data->bytes.begin(), data->bytes.end()) : "";
}

class FailedExchangesTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (proxy) proxy->stop();
        ::unsetenv("SSL_CERT_FILE");
    }

    fs::path path(const std::string& name) const { return scratch.path() / name; }
    fs::path bodies() const { return scratch.path() / "bodies"; }

    void startProxy(Object changes = {}) {
        fs::create_directories(bodies());
        changes.set("fileStorageURL", "file://" + bodies().string() + "/");
        proxy = test::makeTestProxy(changes);
        proxy->setDelegate(collector);
        proxy->start();
        port = *proxy->listeningPort();
    }
    std::string proxyArgument() const { return " -x http://127.0.0.1:" + std::to_string(port) + " "; }
    // curl through the proxy: what it printed on standard output.
    std::string curl(const std::string& arguments) {
        return runCommand("curl -s -m 20" + proxyArgument() + arguments + " 2>/dev/null").output;
    }

    // The Python origin that fails on purpose; its connections' events go to "origin-events".
    int startFaultyOrigin() {
        faultyOrigin.emplace(tarn::test::python() + " " + (tarn::test::testDataDir() / "fixtures/faulty_origin.py").string() +
                             " " + path("origin-events").string() + " > " + path("origin-port").string());
        EXPECT_TRUE(test::eventually([&] { return test::contentsOf(path("origin-port")).find('\n') != std::string::npos; }));
        return std::stoi(test::contentsOf(path("origin-port")));
    }

    // A client on a raw socket (fixtures/raw_client.py) sends `request` and then closes, half-closes or reads to
    // the end: what it read.
    std::string rawClient(const std::string& request, const std::string& mode) {
        const fs::path file = path("request-" + std::to_string(++rawRequests));
        tarn::test::writeFile(file, request);
        return runCommand(tarn::test::python() + " " + (tarn::test::testDataDir() / "fixtures/raw_client.py").string() + " " +
                          std::to_string(port) + " " + file.string() + " " + mode)
            .output;
    }
    std::optional<ResponseReport> awaitResponseTo(const std::string& uri) {
        std::optional<ResponseReport> found;
        test::eventually([&] { return (found = collector->responseTo(collector->request(uri))).has_value(); });
        return found;
    }

    tarn::test::ScratchDirectory scratch;
    int rawRequests = 0;
    std::shared_ptr<Collector> collector = std::make_shared<Collector>();
    std::shared_ptr<Proxy> proxy;
    int port = 0;
    std::optional<test::Background> faultyOrigin;
};

// A refused port and an unknown host: the client gets 502 with the reason, the exchange is recorded like a
// locally answered one, and the log item names host, port and reason. They used to leave no row, and a log
// item naming the host alone.
TEST_F(FailedExchangesTest, UnreachableOriginsAreRecordedWithTheProxysAnswer) {
    startProxy();
    const int refused = test::freeLoopbackPort();
    struct Case {
        std::string name;
        std::string url;
        std::string uri;  // as recorded
        std::string origin;
        bool tunnel;
    };
    const Case cases[] = {
        {"a refused port", "http://127.0.0.1:" + std::to_string(refused) + "/refused", "/refused",
         "127.0.0.1:" + std::to_string(refused), false},
        {"an unknown host", "http://no-such-host.invalid/unknown", "/unknown", "no-such-host.invalid:80", false},
        {"a tunnel to a refused port", "https://127.0.0.1:" + std::to_string(refused) + "/page",
         "127.0.0.1:" + std::to_string(refused), "127.0.0.1:" + std::to_string(refused), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = c.tunnel ? runCommand("curl -s -m 20 -o /dev/null -w '%{http_connect}'" + proxyArgument() + c.url).output
                                            : curl("-w ' %{http_code}' " + c.url);
        const std::optional<ResponseReport> response = [&] {
            std::optional<ResponseReport> found;
            test::eventually([&] { return (found = collector->responseTo(collector->request(c.uri))).has_value(); });
            return found;
        }();
        ASSERT_TRUE(response) << answer;
        const RequestReport request = *collector->request(c.uri);
        EXPECT_EQ(request.request.method, c.tunnel ? "CONNECT" : "GET");
        EXPECT_EQ(request.target.port, c.tunnel || c.name == "a refused port" ? refused : 80);
        EXPECT_EQ(response->response.status, 502);
        const std::string reason = inMemory(response->response.body);
        EXPECT_GT(reason.size(), 1u);
        if (c.name == "an unknown host") {
            // The resolver's own words, not an unrelated errno text of the same number.
            EXPECT_TRUE(reason.find("Host not found") != std::string::npos ||
                        reason.find("during database lookup") != std::string::npos) << reason;
            EXPECT_EQ(reason.find("No such file or directory"), std::string::npos) << reason;
        }
        if (c.tunnel) {
            EXPECT_EQ(answer, "502");
        } else {
            EXPECT_EQ(answer, reason + " 502") << "the record holds the answer the client got";
        }
        EXPECT_TRUE(response->metrics.responseEndDate);
        const auto failures = collector->logged(LogEvent::clientConnectionFailed);
        EXPECT_TRUE(anyAddress(failures, [&](const std::string& text) {
            return text.starts_with(c.origin + ": ") && text.size() > c.origin.size() + 3 &&
                   reason.find(text.substr(c.origin.size() + 2)) != std::string::npos;
        })) << (failures.empty() ? "no item" : address(failures.back()));
    }
}

// An origin whose certificate has expired, names another host or has no known issuer: the handshake's
// failure is logged with host, port and the verification error, "Connected TLS client to remote server" only
// ever after a handshake that completed, and the request inside the tunnel is recorded with its 502.
TEST_F(FailedExchangesTest, OriginCertificateFailuresAreLoggedWithTheirReasonAndRecorded) {
    auto run = [&](const std::string& command) { ASSERT_EQ(runCommand(command + " 2>&1").exitStatus, 0) << command; };
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes ";
    run("openssl req -x509" + key + "-days 2 -subj /CN=origin.test -addext subjectAltName=DNS:origin.test -keyout " +
        path("good.key").string() + " -out " + path("good.pem").string());
    run("openssl req" + key + "-subj /CN=expired.test -addext subjectAltName=DNS:expired.test -keyout " +
        path("expired.key").string() + " -out " + path("expired.csr").string());
    run("openssl x509 -req -days -1 -copy_extensions copy -in " + path("expired.csr").string() + " -signkey " +
        path("expired.key").string() + " -out " + path("expired.pem").string());
    run("openssl req -x509" + key + "-days 2 -subj /CN=stranger.test -addext subjectAltName=DNS:stranger.test -keyout " +
        path("stranger.key").string() + " -out " + path("stranger.pem").string());
    // The engine trusts the good and the expired certificate, not the stranger's.
    tarn::test::writeFile(path("trusted.pem"), tarn::test::readFile(path("good.pem")) + tarn::test::readFile(path("expired.pem")));
    ::setenv("SSL_CERT_FILE", path("trusted.pem").c_str(), 1);

    std::map<std::string, std::uint16_t> ports;
    std::string servers;
    for (const char* name : {"good", "expired", "stranger"}) {
        ports[name] = test::freeLoopbackPort();
        servers += " server { listen 127.0.0.1:" + std::to_string(ports[name]) + " ssl; ssl_certificate " +
                   path(std::string(name) + ".pem").string() + "; ssl_certificate_key " + path(std::string(name) + ".key").string() +
                   "; location / { return 200 \"hello\\n\"; } }\n";
    }
    const std::string d = scratch.path().string();
    tarn::test::writeFile(path("nginx.conf"),
                          "worker_processes 1; daemon off; master_process off; pid " + d + "/nginx.pid; error_log " + d +
                              "/error.log;\nevents { worker_connections 64; }\nhttp { access_log off; client_body_temp_path " + d +
                              "/b; proxy_temp_path " + d + "/p; fastcgi_temp_path " + d + "/f; uwsgi_temp_path " + d +
                              "/u; scgi_temp_path " + d + "/s;\n" + servers + "}\n");
    test::PeerProcess nginx({fs::exists("/usr/sbin/nginx") ? "/usr/sbin/nginx" : "nginx", "-c", path("nginx.conf").string(), "-p", d});
    for (const auto& [name, listening] : ports) ASSERT_TRUE(test::waitForListener(listening)) << name;

    startProxy(Object{{"tlsProxyEnabled", true},
                      {"tlsHostsInclude", foundation::Array{Object{{"name", "*"}, {"isEnabled", true}}}},
                      {"hostResolutions", foundation::Array{Object{{"host", "*.test"}, {"resolution", "127.0.0.1"}, {"isEnabled", true}}}}});
    const auto der = CertificateAuthority::caCertificateData();
    tarn::test::writeFile(path("ca.der"), der);
    run("openssl x509 -inform der -in " + path("ca.der").string() + " -out " + path("ca.pem").string());

    struct Case {
        std::string name;
        std::string host;
        std::uint16_t port;
        std::string reason;  // what the verification said
    };
    const Case cases[] = {
        {"an expired certificate", "expired.test", ports["expired"], "certificate has expired"},
        {"a certificate for another name", "other.test", ports["good"], "hostname mismatch"},
        {"an unknown issuer", "stranger.test", ports["stranger"], "self-signed certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string origin = c.host + ":" + std::to_string(c.port);
        const std::string answer = curl("--cacert " + path("ca.pem").string() + " -w ' %{http_code}' https://" + origin + "/page");
        EXPECT_TRUE(answer.ends_with(" 502")) << answer;
        EXPECT_NE(answer.find(c.reason), std::string::npos) << answer;
        std::optional<ResponseReport> response;
        ASSERT_TRUE(test::eventually([&] {
            for (const auto& request : collector->all<RequestReport>())
                if (request.target.host == c.host && (response = collector->responseTo(request))) return true;
            return false;
        }));
        EXPECT_EQ(response->response.status, 502);
        EXPECT_EQ(inMemory(response->response.body) + " 502", answer);
        EXPECT_TRUE(response->metrics.requestEndDate) << "answered once the request came whole, as other 502s are";
        EXPECT_TRUE(collector->logged(LogEvent::requestWhileClosed).empty()) << "the request's end is no new request";
        const auto handshakes = collector->logged(LogEvent::tlsHandshakeFailed);
        EXPECT_TRUE(anyAddress(handshakes, [&](const std::string& text) {
            return text.starts_with(origin + ": ") && text.find(c.reason) != std::string::npos;
        })) << (handshakes.empty() ? "no item" : address(handshakes.back()));
        EXPECT_FALSE(anyAddress(collector->logged(LogEvent::sslClientConnectionSuccess),
                                [&](const std::string& text) { return text == c.host; }))
            << "no handshake completed";
    }

    EXPECT_EQ(curl("--cacert " + path("ca.pem").string() + " https://origin.test:" + std::to_string(ports["good"]) + "/"), "hello\n");
    ASSERT_TRUE(test::eventually([&] {
        return anyAddress(collector->logged(LogEvent::sslClientConnectionSuccess), [](const std::string& text) { return text == "origin.test"; });
    }));
}

// An origin that breaks off its answer: the record holds what the client received (status, headers, the bytes
// that arrived) without an end date, and an error item says why and how many bytes arrived. One that closes
// before answering is recorded with the proxy's 502. They used to stay blank rows that looked pending forever.
// The reason is said once ("Connection reset by peer", not twice, nor after an empty text and a colon).
TEST_F(FailedExchangesTest, OriginsThatBreakOffAreRecordedAsTheClientReceivedThem) {
    const int origin = startFaultyOrigin();
    startProxy();
    struct Case {
        std::string path;
        std::int64_t arrived;
        std::string counted;  // how the item counts them
        bool toFile;
        std::vector<std::string> whys;  // as the connection's end was seen
    };
    const std::string reset = std::make_error_code(std::errc::connection_reset).message();
    const std::string cut = "the input ended inside a message";
    const Case cases[] = {
        {"/reset", 1000, "1000 of 100000 body bytes arrived", true, {reset, cut}},
        {"/chunked-cut", 1000, "1000 body bytes arrived", false, {cut}},
        {"/short", 1234, "1234 of 5000 body bytes arrived", true, {cut}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        curl("-o /dev/null http://127.0.0.1:" + std::to_string(origin) + c.path);
        std::optional<ResponseReport> response;
        ASSERT_TRUE(test::eventually([&] { return (response = collector->responseTo(collector->request(c.path))).has_value(); }));
        EXPECT_EQ(response->response.status, 200);
        EXPECT_TRUE(std::any_of(response->response.headers.begin(), response->response.headers.end(),
                                [](const Header& h) { return h.name == "Content-Type"; }));
        EXPECT_FALSE(response->metrics.responseEndDate) << "it ended early";
        EXPECT_EQ(response->metrics.countOfResponseBodyBytesReceived, c.arrived);
        if (c.toFile) {
            const auto* file = std::get_if<Body::File>(&response->response.body.content);
            ASSERT_TRUE(file);
            EXPECT_EQ(file->size, c.arrived);
            EXPECT_EQ(fs::file_size(bodies() / file->uuid.uuidString()), static_cast<std::uintmax_t>(c.arrived));
        } else {
            EXPECT_EQ(inMemory(response->response.body).size(), static_cast<std::size_t>(c.arrived));
        }
        const std::string prefix = "127.0.0.1:" + std::to_string(origin) + ": the response ended early (";
        EXPECT_TRUE(anyAddress(collector->logged(LogEvent::httpUpgradeFailed), [&](const std::string& text) {
            return std::any_of(c.whys.begin(), c.whys.end(),
                               [&](const std::string& why) { return text == prefix + why + "); " + c.counted; });
        })) << [&] {
            std::string all;
            for (const auto& item : collector->logged(LogEvent::httpUpgradeFailed)) all += address(item) + "\n";
            return all;
        }();
    }

    const std::string answer = curl("-w ' %{http_code}' http://127.0.0.1:" + std::to_string(origin) + "/closes");
    EXPECT_TRUE(answer.ends_with(" 502")) << answer;
    std::optional<ResponseReport> response;
    ASSERT_TRUE(test::eventually([&] { return (response = collector->responseTo(collector->request("/closes"))).has_value(); }));
    EXPECT_EQ(response->response.status, 502);
    EXPECT_EQ(inMemory(response->response.body) + " 502", answer);
    EXPECT_TRUE(anyAddress(collector->logged(LogEvent::httpUpgradeFailed), [&](const std::string& text) {
        return text.starts_with("127.0.0.1:" + std::to_string(origin) + ": no response: ");
    }));
}

// Clients that give up: one waiting for an origin that never answers (curl -m), and downloads cancelled
// mid-body (a size limit the announced length passes, a time limit). Each exchange ends in its record with
// what the client got, and an error item names host:port and why. They used to stay without a response, or
// to end early without a word.
TEST_F(FailedExchangesTest, ExchangesTheClientGivesUpEndAsTheClientHadThem) {
    const int origin = startFaultyOrigin();
    startProxy();
    const std::string authority = "127.0.0.1:" + std::to_string(origin);

    runCommand("curl -s -o /dev/null -m 1" + proxyArgument() + "http://" + authority + "/silent 2>/dev/null");
    std::optional<ResponseReport> none;
    ASSERT_TRUE(test::eventually([&] { return (none = collector->responseTo(collector->request("/silent"))).has_value(); }));
    EXPECT_EQ(none->response.status, 0) << "no answer at all";
    EXPECT_TRUE(none->response.headers.empty());
    EXPECT_EQ(none->response.body, Body{Body::None{}});
    EXPECT_TRUE(none->metrics.requestEndDate);
    EXPECT_FALSE(none->metrics.responseStartDate);
    EXPECT_FALSE(none->metrics.responseEndDate);
    EXPECT_TRUE(anyAddress(collector->logged(LogEvent::httpUpgradeFailed), [&](const std::string& text) {
        return text == authority + ": no response: the client closed its connection before any answer";
    }));

    struct Cancel {
        std::string name;
        std::string curlOptions;
        std::string query;  // tells the downloads apart
    };
    const Cancel cancels[] = {
        {"the announced length passes the client's size limit", "--max-filesize 50000", "?limit"},
        {"the client's time runs out mid-body", "-m 3", "?time"},
    };
    for (const Cancel& cancel : cancels) {
        SCOPED_TRACE(cancel.name);
        const std::string uri = "/slow" + cancel.query;
        runCommand("curl -s -o /dev/null " + cancel.curlOptions + proxyArgument() + "http://" + authority + uri + " 2>/dev/null");
        std::optional<ResponseReport> cut;
        ASSERT_TRUE(test::eventually([&] { return (cut = collector->responseTo(collector->request(uri))).has_value(); }));
        EXPECT_EQ(cut->response.status, 200);
        EXPECT_FALSE(cut->metrics.responseEndDate) << "it ended early";
        const std::int64_t arrived = cut->metrics.countOfResponseBodyBytesReceived;
        EXPECT_LT(arrived, 300000);
        const std::string counted = "; " + std::to_string(arrived) + " of 300000 body bytes arrived";
        EXPECT_TRUE(anyAddress(collector->logged(LogEvent::httpUpgradeFailed), [&](const std::string& text) {
            return text.starts_with(authority + ": the response ended early (the client") && text.ends_with(counted);
        })) << counted;
    }
}

// Stopping the proxy while a download is under way and while a request waits for an origin that never
// answers: when stop() returns both exchanges are reported as their clients had them (the status and the
// bytes that arrived, ended early; the proxy's 502), each with an error item naming host:port and why.
TEST_F(FailedExchangesTest, StoppingTheProxyReportsEveryExchangeUnderWay) {
    const int origin = startFaultyOrigin();
    startProxy();
    const std::string authority = "127.0.0.1:" + std::to_string(origin);
    test::Background download("curl -s -m 60 -o " + path("download").string() + proxyArgument() + "http://" + authority +
                              "/slow 2>/dev/null");
    test::Background waiting("curl -s -m 60 -o " + path("answer").string() + " -w '%{http_code}'" + proxyArgument() +
                             "http://" + authority + "/silent > " + path("status").string() + " 2>/dev/null");
    ASSERT_TRUE(test::eventually([&] {
        return fs::exists(path("download")) && fs::file_size(path("download")) >= 100000 && collector->request("/silent") &&
               test::contentsOf(path("origin-events")).find("open /silent") != std::string::npos;
    }));

    proxy->stop();

    const auto slow = collector->responseTo(collector->request("/slow"));
    ASSERT_TRUE(slow) << "reported before the stop returned";
    EXPECT_EQ(slow->response.status, 200);
    EXPECT_FALSE(slow->metrics.responseEndDate);
    const std::int64_t arrived = slow->metrics.countOfResponseBodyBytesReceived;
    EXPECT_GE(arrived, 100000);
    EXPECT_LT(arrived, 300000);
    const auto* file = std::get_if<Body::File>(&slow->response.body.content);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, arrived);
    EXPECT_EQ(fs::file_size(bodies() / file->uuid.uuidString()), static_cast<std::uintmax_t>(arrived))
        << "the file holds every byte its record claims";
    EXPECT_TRUE(anyAddress(collector->logged(LogEvent::httpUpgradeFailed), [&](const std::string& text) {
        return text == authority + ": the response ended early (the proxy stopped); " + std::to_string(arrived) +
                           " of 300000 body bytes arrived";
    }));

    const auto silent = collector->responseTo(collector->request("/silent"));
    ASSERT_TRUE(silent) << "reported before the stop returned";
    EXPECT_EQ(silent->response.status, 502);
    EXPECT_EQ(inMemory(silent->response.body), "the proxy stopped\n");
    EXPECT_TRUE(anyAddress(collector->logged(LogEvent::httpUpgradeFailed), [&](const std::string& text) {
        return text == authority + ": no response: the proxy stopped";
    }));

    // What the clients got is what was recorded.
    EXPECT_TRUE(test::eventually([&] { return test::contentsOf(path("status")) == "502"; })) << test::contentsOf(path("status"));
    EXPECT_EQ(test::contentsOf(path("answer")), "the proxy stopped\n");
    EXPECT_LE(fs::file_size(path("download")), static_cast<std::uintmax_t>(arrived));
    proxy.reset();
}

// A proxy relays the origin's status line: its own reason phrase reaches the client, an empty one too; only a
// phrase unsafe on the wire is replaced by the standard one.
TEST_F(FailedExchangesTest, TheOriginsReasonPhraseReachesTheClient) {
    const int origin = startFaultyOrigin();
    startProxy();
    auto statusLine = [&](const std::string& path) {
        const std::string head = curl("-i -o - http://127.0.0.1:" + std::to_string(origin) + path);
        return head.substr(0, head.find("\r\n"));
    };
    EXPECT_EQ(statusLine("/reason"), "HTTP/1.1 404 Site Not Found");
    EXPECT_EQ(statusLine("/unsafe-reason"), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(statusLine("/no-reason"), "HTTP/1.1 200 ");
}

// The answer to a HEAD of a large resource has no body: recorded as none, no empty file. A download the
// client gives up is recorded with the bytes it got, its file holding exactly those; an upload given up before
// any answer is recorded as far as it came, its file holding the bytes that arrived. Every file left is one a
// record names.
TEST_F(FailedExchangesTest, BodyFilesAreExactlyThoseTheRecordsName) {
    const int origin = startFaultyOrigin();
    // Larger than what the proxy holds before the origin's connection is in, so it goes on while it arrives.
    tarn::test::writeFile(path("upload.bin"), std::string(8 * 1024 * 1024, 'u'));
    tarn::test::Nginx nginx({{"large.bin", 4 * 1024 * 1024}});
    ASSERT_TRUE(nginx.isRunning());
    startProxy();
    const std::string large = "http://127.0.0.1:" + std::to_string(nginx.port()) + "/large.bin";

    curl("-I " + large);
    std::optional<ResponseReport> head;
    ASSERT_TRUE(test::eventually([&] { return (head = collector->responseTo(collector->request("/large.bin"))).has_value(); }));
    EXPECT_EQ(head->response.body, Body{Body::None{}});

    constexpr int kCancelled = 5;
    for (int i = 0; i < kCancelled; ++i) {
        runCommand("curl -s -o /dev/null --limit-rate 200k -m 0.5" + proxyArgument() + large + " 2>/dev/null");
        runCommand("curl -s -o /dev/null -H 'Expect:' --limit-rate 4M -m 0.8 --data-binary @" + path("upload.bin").string() +
                   proxyArgument() + "http://127.0.0.1:" + std::to_string(origin) + "/silent 2>/dev/null");
    }
    // The HEAD and every download (the uploads given up are reported too, with no response: they do not count).
    ASSERT_TRUE(test::eventually([&] {
        std::size_t answered = 0;
        for (const auto& report : collector->all<ResponseReport>()) answered += report.response.status == 200 ? 1 : 0;
        return answered >= 1 + kCancelled;
    }));
    // The abandoned uploads have let go of their files once the origin saw their connections close.
    ASSERT_TRUE(test::eventually([&] {
        const std::string events = test::contentsOf(path("origin-events"));
        std::size_t closed = 0;
        for (auto at = events.find("closed /silent"); at != std::string::npos; at = events.find("closed /silent", at + 1)) ++closed;
        return closed == kCancelled;
    })) << test::contentsOf(path("origin-events"));

    std::map<std::string, std::int64_t> named;
    for (const auto& report : collector->all<RequestReport>())
        if (auto* file = std::get_if<Body::File>(&report.request.body.content)) named[file->uuid.uuidString()] = file->size;
    for (const auto& report : collector->all<ResponseReport>()) {
        if (auto* file = std::get_if<Body::File>(&report.response.body.content)) named[file->uuid.uuidString()] = file->size;
        if (report.response.status == 200 && !report.metrics.responseEndDate) {
            EXPECT_GT(report.metrics.countOfResponseBodyBytesReceived, 0);
        }
    }
    std::size_t downloads = 0;
    for (const auto& report : collector->all<ResponseReport>())
        downloads += std::holds_alternative<Body::File>(report.response.body.content) ? 1 : 0;
    EXPECT_EQ(downloads, static_cast<std::size_t>(kCancelled)) << "one file per cancelled download";
    // An upload given up keeps the bytes that arrived, in a file of exactly that size.
    for (const auto& report : collector->all<RequestReport>()) {
        if (report.request.uri != "/silent") continue;
        EXPECT_FALSE(report.metrics.requestEndDate);
        const auto* file = std::get_if<Body::File>(&report.request.body.content);
        if (report.metrics.countOfRequestBodyBytesSent == 0) continue;
        ASSERT_TRUE(file);
        EXPECT_EQ(file->size, report.metrics.countOfRequestBodyBytesSent);
    }
    ASSERT_TRUE(test::eventually([&] {
        std::map<std::string, std::int64_t> onDisk;
        for (const auto& entry : fs::directory_iterator(bodies()))
            onDisk[entry.path().filename().string()] = static_cast<std::int64_t>(entry.file_size());
        return onDisk == named;
    })) << "files on disk are exactly those named, with the sizes the records claim";
}

// Requests given up while their origin never answers let go of their upstream connections, also after an
// earlier exchange whose client keeps its connection open: the origin sees each of them closed.
TEST_F(FailedExchangesTest, AbandonedRequestsLetGoOfTheirUpstreamConnections) {
    const int origin = startFaultyOrigin();
    startProxy();
    tarn::test::writeFile(path("earlier.py"),
                          "import socket,sys,time\n"
                          "s=socket.create_connection(('127.0.0.1'," + std::to_string(port) + "))\n"
                          "s.sendall(b'GET http://127.0.0.1:" + std::to_string(origin) + "/ HTTP/1.1\\r\\nHost: 127.0.0.1:" +
                              std::to_string(origin) + "\\r\\n\\r\\n')\n"
                          "print(s.recv(100), flush=True)\n"
                          "time.sleep(30)\n");
    test::Background earlier(tarn::test::python() + " " + path("earlier.py").string() + " > " + path("earlier-out").string());
    ASSERT_TRUE(test::eventually([&] { return test::contentsOf(path("earlier-out")).find("ok") != std::string::npos; }));
    constexpr int kAbandoned = 5;
    std::vector<std::thread> clients;
    for (int i = 0; i < kAbandoned; ++i) {
        clients.emplace_back([&] {
            runCommand("curl -s -o /dev/null -m 1" + proxyArgument() + "http://127.0.0.1:" + std::to_string(origin) + "/silent");
        });
    }
    for (auto& client : clients) client.join();
    auto count = [&](const std::string& event) {
        const std::string events = test::contentsOf(path("origin-events"));
        std::size_t n = 0;
        for (auto at = events.find(event); at != std::string::npos; at = events.find(event, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("open /silent"), static_cast<std::size_t>(kAbandoned));
    EXPECT_TRUE(test::eventually([&] { return count("closed /silent") == kAbandoned; }))
        << test::contentsOf(path("origin-events"));
}

// A body file the disk refuses (here the file-size limit, as a full disk would) is an error item, and the body is
// recorded with the bytes actually kept, never claimed whole: marked as a body cut short (no end date).
TEST_F(FailedExchangesTest, AFailingDiskIsAnErrorItemAndTheBodyKeepsWhatTheDiskHolds) {
    tarn::test::Nginx nginx({{"large.bin", 3 * 1024 * 1024}});
    ASSERT_TRUE(nginx.isRunning());
    startProxy();
    // From here on no file of this process grows past 1 MiB: writes past it fail with EFBIG.
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = 1024 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string fetched = runCommand("curl -s -o /dev/null -w '%{size_download}'" + proxyArgument() + "http://127.0.0.1:" +
                                           std::to_string(nginx.port()) + "/large.bin 2>/dev/null").output;
    std::optional<ResponseReport> response;
    const bool reported = test::eventually([&] { return (response = collector->responseTo(collector->request("/large.bin"))).has_value(); });
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(fetched, std::to_string(3 * 1024 * 1024)) << "the traffic itself is not touched";
    ASSERT_TRUE(reported);
    const auto* file = std::get_if<Body::File>(&response->response.body.content);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, 1024 * 1024);
    EXPECT_EQ(fs::file_size(bodies() / file->uuid.uuidString()), 1024u * 1024u);
    EXPECT_EQ(response->metrics.countOfResponseBodyBytesReceived, 3 * 1024 * 1024);
    EXPECT_TRUE(response->metrics.responseStartDate);
    EXPECT_FALSE(response->metrics.responseEndDate) << "not a complete body";
    EXPECT_TRUE(collector->logged(LogEvent::transactionCoordinatorIncorrectState).empty());
    const auto items = collector->logged(LogEvent::bodyFileNotWritten);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].level, LogLevel::error);
    const std::string text = address(items[0]);
    EXPECT_TRUE(text.starts_with("127.0.0.1: the response body file " + file->uuid.uuidString() + " could not be written ("))
        << text;
    EXPECT_NE(text.find(std::make_error_code(std::errc::file_too_large).message()), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("); 1048576 of 3145728 bytes kept")) << text;
}

// Requests their clients abandon before any answer began: uploads given up half-way (chunked, and announced with
// a length, past what the proxy holds while it connects and below it), and a complete request followed at once
// by a half-close, which the proxy takes as the client's close and does not answer. Each is recorded as it came:
// the body bytes that arrived (in a file of exactly that size when large), no request end date unless it
// ended, a response of status 0, and an error item naming host:port and why. They used to leave no record.
TEST_F(FailedExchangesTest, RequestsAbandonedBeforeAnyAnswerAreRecordedAsFarAsTheyCame) {
    const int origin = startFaultyOrigin();
    startProxy();
    const std::string authority = "127.0.0.1:" + std::to_string(origin);
    auto head = [&](const std::string& method, const std::string& uri, const std::string& fields) {
        return method + " http://" + authority + uri + " HTTP/1.1\r\nHost: " + authority + "\r\n" + fields + "\r\n";
    };
    std::string chunked = head("POST", "/silent?chunked", "Transfer-Encoding: chunked\r\n");
    for (int i = 0; i < 48; ++i) chunked += "10000\r\n" + std::string(65536, 'c') + "\r\n";
    struct Case {
        std::string name;
        std::string uri;
        std::string request;
        std::string mode;
        std::int64_t bodyBytes;
        bool ended;
        bool toFile;
    };
    const Case cases[] = {
        {"a chunked upload given up", "/silent?chunked", chunked, "close", 48 * 65536, false, true},
        {"an upload of announced length given up", "/silent?length",
         head("POST", "/silent?length", "Content-Length: 100000000\r\n") + std::string(3 * 1024 * 1024, 'l'), "close",
         3 * 1024 * 1024, false, true},
        {"a small upload given up while its origin is being reached", "/silent?small",
         head("POST", "/silent?small", "Content-Length: 1000\r\nContent-Type: text/plain\r\n") + std::string(100, 's'),
         "close", 100, false, false},
        // To an origin that never answers: one that answered at once could reach the proxy before the client's
        // half-close does, and that answer would rightly be passed on.
        {"a request followed at once by a half-close", "/silent?half-close", head("GET", "/silent?half-close", ""),
         "half-close", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reply = rawClient(c.request, c.mode);
        EXPECT_EQ(reply, "") << "nothing answers a client that has gone";
        const auto response = awaitResponseTo(c.uri);
        ASSERT_TRUE(response);
        const RequestReport request = *collector->request(c.uri);
        EXPECT_EQ(request.target.host, "127.0.0.1");
        EXPECT_EQ(request.target.port, origin);
        EXPECT_EQ(request.metrics.requestEndDate.has_value(), c.ended);
        EXPECT_EQ(request.metrics.countOfRequestBodyBytesSent, c.bodyBytes);
        if (c.toFile) {
            const auto* file = std::get_if<Body::File>(&request.request.body.content);
            ASSERT_TRUE(file);
            EXPECT_EQ(file->size, c.bodyBytes);
            EXPECT_EQ(fs::file_size(bodies() / file->uuid.uuidString()), static_cast<std::uintmax_t>(c.bodyBytes));
        } else if (c.bodyBytes > 0) {
            EXPECT_EQ(inMemory(request.request.body),
                      std::string(static_cast<std::size_t>(c.bodyBytes), 's'));
        } else {
            EXPECT_EQ(request.request.body, Body{Body::None{}});
        }
        EXPECT_EQ(response->response.status, 0);
        EXPECT_TRUE(response->response.headers.empty());
        EXPECT_FALSE(response->metrics.responseStartDate);
        EXPECT_FALSE(response->metrics.responseEndDate);
        EXPECT_TRUE(anyAddress(collector->logged(LogEvent::httpUpgradeFailed), [&](const std::string& text) {
            return text == authority + ": no response: the client closed its connection before any answer";
        }));
    }
}

// A request body that breaks off in a chunk size the proxy cannot read (letters; one past 2^63 - 1, which used
// to be taken and then waited on for ever) is answered 400 with the connection closed, and recorded with that
// answer and the body bytes that arrived before it.
TEST_F(FailedExchangesTest, ARequestBrokenOffByABadChunkSizeIsRecordedWithItsAnswer) {
    const int origin = startFaultyOrigin();
    startProxy();
    const std::string authority = "127.0.0.1:" + std::to_string(origin);
    struct Case {
        std::string size;
        std::string uri;
    };
    const Case cases[] = {
        {"zz", "/silent?letters"},
        {"ffffffffffffffff", "/silent?overflowing"},
        {"10000000000000000", "/silent?seventeen-digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string reply = rawClient("POST http://" + authority + c.uri + " HTTP/1.1\r\nHost: " + authority +
                                                "\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n" + c.size + "\r\n" +
                                                std::string(100, 'x'),
                                            "read");
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 400 Bad Request\r\n")) << reply;
        EXPECT_FALSE(reply.ends_with("<timed out>")) << "the connection closes";
        const auto response = awaitResponseTo(c.uri);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->response.status, 400);
        const RequestReport request = *collector->request(c.uri);
        EXPECT_FALSE(request.metrics.requestEndDate);
        EXPECT_EQ(request.metrics.countOfRequestBodyBytesSent, 5);
        EXPECT_EQ(inMemory(request.request.body), "hello");
        EXPECT_TRUE(anyAddress(collector->logged(LogEvent::httpUpgradeFailed), [&](const std::string& text) {
            return text.starts_with(authority + ": the request ended early (") &&
                   text.ends_with("); 5 body bytes arrived; answered 400");
        }));
    }
}

// Complete requests ahead of bytes the proxy cannot read, all in one write, are forwarded and answered in turn;
// only then do the bytes after them get the 400, and the connection closes. Each exchange is recorded with the
// answer its client got: a request whose body broke off in those bytes, with the 400. The first request used to
// be held back for its origin, the client got the 400 alone and the record said "no response" with the
// decoder's reason.
TEST_F(FailedExchangesTest, RequestsAheadOfUnreadableBytesAreForwardedAndTheBytesGetThe400) {
    test::Background echo(tarn::test::python() + " " + (tarn::test::testDataDir() / "fixtures/echo_origin.py").string() +
                          " > " + path("echo-port").string());
    ASSERT_TRUE(test::eventually([&] { return test::contentsOf(path("echo-port")).find('\n') != std::string::npos; }));
    const std::string port = test::contentsOf(path("echo-port"));
    const std::string authority = "127.0.0.1:" + port.substr(0, port.find('\n'));
    startProxy();
    auto head = [&](const std::string& method, const std::string& uri, const std::string& fields) {
        return method + " http://" + authority + uri + " HTTP/1.1\r\nHost: " + authority + "\r\n" + fields + "\r\n";
    };
    const std::string refusal = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    struct Case {
        std::string name;
        std::vector<std::string> uris;  // the complete requests, in order (the last one with a body when given)
        std::string body;
        std::string unreadable;
        std::string refused;  // the request those bytes break off, when they begin with one
    };
    const Case cases[] = {
        {"one request, then no method", {"/one?binary"}, "", "\x01\x02\x03 binary\r\n\r\n", ""},
        {"one upload, then a broken header", {"/one?upload"}, "payload", "GET /no HTTP/1.1\r\nNo Colon Here\r\n\r\n", ""},
        {"two requests, then a bad version", {"/two?first", "/two?second"}, "", "GET /no HTTP/9\r\n\r\n", ""},
        {"a request, then an upload broken off by a bad chunk size", {"/three?first"}, "",
         head("POST", "/silent?cut", "Transfer-Encoding: chunked\r\n") + "5\r\nhello\r\nzz\r\n", "/silent?cut"},
    };
    auto awaitExchange = [&](const std::string& uri) {
        std::optional<RequestReport> recorded;
        std::optional<ResponseReport> response;
        test::eventually([&] {
            for (const auto& r : collector->all<RequestReport>())
                if (r.request.uri.ends_with(uri)) recorded = r;
            return (response = collector->responseTo(recorded)).has_value();
        });
        return std::pair{recorded, response};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        for (const std::string& uri : c.uris) {
            const bool upload = uri == c.uris.back() && !c.body.empty();
            bytes += upload ? head("POST", uri, "Content-Length: " + std::to_string(c.body.size()) + "\r\n") + c.body
                            : head("GET", uri, "");
        }
        const std::string reply = rawClient(bytes + c.unreadable, "read");
        EXPECT_FALSE(reply.ends_with("<timed out>")) << "the connection closes";
        EXPECT_TRUE(reply.ends_with(refusal)) << reply;
        // The origin's answers come first, in order: each echoes the request line the origin read.
        std::size_t at = 0;
        for (const std::string& uri : c.uris) {
            at = reply.find("HTTP/1.1 200 OK\r\n", at);
            ASSERT_NE(at, std::string::npos) << uri << " unanswered: " << reply;
            const std::size_t line = reply.find(" " + uri + " HTTP/1.1\n", at);
            EXPECT_NE(line, std::string::npos) << uri << " never reached the origin: " << reply;
            at = line == std::string::npos ? at + 1 : line;
        }
        EXPECT_EQ(reply.find("HTTP/1.1 400"), reply.size() - refusal.size()) << "one 400, after the answers";

        for (const std::string& uri : c.uris) {
            SCOPED_TRACE(uri);
            const auto [recorded, response] = awaitExchange(uri);
            ASSERT_TRUE(response);
            EXPECT_TRUE(recorded->metrics.requestEndDate);
            if (uri == c.uris.back() && !c.body.empty()) {
                EXPECT_EQ(inMemory(recorded->request.body), c.body);
            }
            EXPECT_EQ(response->response.status, 200) << "the origin's answer, as the client got it";
            EXPECT_TRUE(response->metrics.responseEndDate);
            EXPECT_NE(inMemory(response->response.body).find(" " + uri + " HTTP/1.1\n"), std::string::npos);
        }
        if (!c.refused.empty()) {
            const auto [recorded, response] = awaitExchange(c.refused);
            ASSERT_TRUE(response);
            EXPECT_FALSE(recorded->metrics.requestEndDate);
            EXPECT_EQ(inMemory(recorded->request.body), "hello");
            EXPECT_EQ(response->response.status, 400) << "the proxy's answer, as the client got it";
        }
    }
    // Nothing else is recorded as unanswered.
    for (const auto& response : collector->all<ResponseReport>())
        EXPECT_TRUE(response.response.status == 200 || response.response.status == 400) << response.response.status;
    EXPECT_FALSE(anyAddress(collector->logged(LogEvent::httpUpgradeFailed),
                            [](const std::string& text) { return text.find("no response") != std::string::npos; }));
}

// A response that breaks off at a chunk size the proxy cannot read (letters, a negative one, one past 2^63 - 1)
// reaches the client as far as it came, and the connection then closes; the record holds just that. The client
// used to get an empty reply while the record said "200, 5 bytes", and the overflowing size was taken and waited
// on, the exchange never recorded.
TEST_F(FailedExchangesTest, AResponseCutByABadChunkSizeIsRecordedAsTheClientGotIt) {
    const int origin = startFaultyOrigin();
    startProxy();
    const std::string authority = "127.0.0.1:" + std::to_string(origin);
    struct Case {
        std::string path;
        std::string body;
    };
    const Case cases[] = {{"/bad-chunk", "hello"}, {"/negative-chunk", "hello"}, {"/overflowing-chunk", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const fs::path got = path("got" + c.path.substr(1));
        const std::string status =
            runCommand("curl -s -m 20 -o " + got.string() + " -w '%{http_code}'" + proxyArgument() + "http://" + authority + c.path).output;
        EXPECT_EQ(status, "200");
        EXPECT_EQ(test::contentsOf(got), c.body) << "what was relayed before the break";
        const auto response = awaitResponseTo(c.path);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->response.status, 200);
        EXPECT_FALSE(response->metrics.responseEndDate) << "it ended early";
        EXPECT_EQ(response->metrics.countOfResponseBodyBytesReceived, static_cast<std::int64_t>(c.body.size()));
        EXPECT_EQ(inMemory(response->response.body), c.body);
        EXPECT_TRUE(anyAddress(collector->logged(LogEvent::httpUpgradeFailed), [&](const std::string& text) {
            return text.starts_with(authority + ": the response ended early (") &&
                   text.ends_with("); " + std::to_string(c.body.size()) + " body bytes arrived");
        }));
    }
}

// A request with "Connection: close" gets its answer with "Connection: close", and then the proxy closes the
// client's connection, so a client that reads to the end is done; an HTTP/1.0 request without keep-alive the
// same. The connection used to stay open until the idle timeout (or for ever).
TEST_F(FailedExchangesTest, ConnectionCloseClosesTheClientConnectionAfterTheAnswer) {
    const int origin = startFaultyOrigin();
    startProxy();
    const std::string authority = "127.0.0.1:" + std::to_string(origin);
    for (const std::string& request : {"GET http://" + authority + "/ HTTP/1.1\r\nHost: " + authority + "\r\nConnection: close\r\n\r\n",
                                       "GET http://" + authority + "/ HTTP/1.0\r\nHost: " + authority + "\r\n\r\n"}) {
        SCOPED_TRACE(request);
        const std::string reply = rawClient(request, "read");
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 OK\r\n")) << reply;
        EXPECT_NE(reply.find("\r\nConnection: close\r\n"), std::string::npos) << reply;
        EXPECT_TRUE(reply.ends_with("\r\n\r\nok")) << "closed right after the answer: " << reply;
    }
}

// Body files keep bytes only within the recorded bodies' size limit, counted as they arrive: an endless chunked
// download stops filling its file at the limit while it runs on, the host is told at once, and the response,
// once it ends, is recorded cut short with the bytes kept and an error item. The limit used to be checked only
// after an exchange ended, so an endless download filled the disk.
TEST_F(FailedExchangesTest, TheRecordedBodiesSizeLimitHoldsWhileABodyArrives) {
    const int origin = startFaultyOrigin();
    constexpr std::int64_t kLimit = 1024 * 1024;
    startProxy(Object{{"fileStorageMaxSize", kLimit}});
    const std::string authority = "127.0.0.1:" + std::to_string(origin);
    test::Background download("curl -s -m 60 -o " + path("endless").string() + proxyArgument() + "http://" + authority +
                              "/endless 2>/dev/null");
    ASSERT_TRUE(test::eventually([&] { return fs::exists(path("endless")) && fs::file_size(path("endless")) > 8 * kLimit; }))
        << "the download runs on past the limit";
    EXPECT_EQ(collector->limitsReached(), std::vector<std::int64_t>{kLimit}) << "told once, while the body arrives";
    auto kept = [&] {
        std::uintmax_t total = 0;
        for (const auto& entry : fs::directory_iterator(bodies())) total += entry.file_size();
        return total;
    };
    EXPECT_LE(kept(), static_cast<std::uintmax_t>(kLimit));

    proxy->stop();
    const auto response = collector->responseTo(collector->request("/endless"));
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->metrics.responseEndDate) << "cut short";
    EXPECT_GT(response->metrics.countOfResponseBodyBytesReceived, 8 * kLimit);
    const auto* file = std::get_if<Body::File>(&response->response.body.content);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, kLimit);
    EXPECT_EQ(fs::file_size(bodies() / file->uuid.uuidString()), static_cast<std::uintmax_t>(kLimit));
    EXPECT_TRUE(anyAddress(collector->logged(LogEvent::bodyFileNotWritten), [&](const std::string& text) {
        return text.starts_with("127.0.0.1: the response body file " + file->uuid.uuidString() +
                                " stopped at the recorded bodies' size limit of 1048576 bytes; 1048576 of ");
    }));
    proxy.reset();
}

// "Limit Channel Count" with a maximum below 1, from a hand-edited settings file: no limit applies, and a log
// error item says the limit is ignored, once per such value. It used to refuse every connection without a word.
TEST_F(FailedExchangesTest, AChannelLimitBelowOneIsNoLimitAndSaysSo) {
    const int origin = startFaultyOrigin();
    startProxy(Object{{"channelLimitEnabled", true}, {"channelLimit", std::int64_t{0}}});
    EXPECT_EQ(curl("http://127.0.0.1:" + std::to_string(origin) + "/"), "ok");
    auto limitItems = [&] { return collector->logged(LogEvent::channelLimitIgnored); };
    EXPECT_TRUE(collector->logged(LogEvent::channelCountAtLimit).empty());
    ASSERT_EQ(limitItems().size(), 1u);
    EXPECT_EQ(address(limitItems()[0]), "the maximum channel count 0 is below 1, so no limit applies");
    EXPECT_EQ(limitItems()[0].level, LogLevel::error);

    auto options = test::defaultOptions(Object{{"channelLimitEnabled", true},
                                               {"channelLimit", std::int64_t{-3}},
                                               {"fileStorageURL", "file://" + bodies().string() + "/"}});
    proxy->update(options);
    proxy->update(options);
    EXPECT_EQ(curl("http://127.0.0.1:" + std::to_string(origin) + "/"), "ok");
    ASSERT_EQ(limitItems().size(), 2u) << "once for the new value";
    EXPECT_EQ(address(limitItems()[1]), "the maximum channel count -3 is below 1, so no limit applies");
}

// "TLS Certificate Verification" switched on while the proxy runs applies to the next connection: an origin no
// authority vouches for is refused at once, without a restart.
TEST_F(FailedExchangesTest, SwitchingVerificationOnAppliesToTheNextConnection) {
    tarn::test::runCommandChecked("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 "
                                  "-subj /CN=origin.test -addext subjectAltName=DNS:origin.test -keyout " +
                                  path("origin.key").string() + " -out " + path("origin.pem").string() + " 2>&1");
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    ASSERT_EQ(SSL_CTX_use_certificate_file(context.get(), path("origin.pem").c_str(), SSL_FILETYPE_PEM), 1);
    ASSERT_EQ(SSL_CTX_use_PrivateKey_file(context.get(), path("origin.key").c_str(), SSL_FILETYPE_PEM), 1);
    tarn::test::LoopbackTLSServer origin(context.get(), "127.0.0.1");
    const Object intercept{{"tlsProxyEnabled", true},
                           {"tlsHostsInclude", foundation::Array{Object{{"name", "*"}, {"isEnabled", true}}}},
                           {"hostResolutions", foundation::Array{Object{{"host", "origin.test"}, {"resolution", "127.0.0.1"}, {"isEnabled", true}}}},
                           {"fileStorageURL", "file://" + bodies().string() + "/"}};
    Object off = intercept;
    off.set("certificateVerification", false);
    Object on = intercept;
    on.set("certificateVerification", true);
    startProxy(off);
    tarn::test::writeFile(path("ca.der"), CertificateAuthority::caCertificateData());
    tarn::test::runCommandChecked("openssl x509 -inform der -in " + path("ca.der").string() + " -out " + path("ca.pem").string());
    auto fetch = [&] {
        return curl("--cacert " + path("ca.pem").string() + " -o /dev/null -w '%{http_code}' https://origin.test:" +
                    std::to_string(origin.port()) + "/");
    };
    EXPECT_EQ(fetch(), "200");
    proxy->update(test::defaultOptions(on));
    EXPECT_EQ(fetch(), "502") << "verification applies at once";
    proxy->update(test::defaultOptions(off));
    EXPECT_EQ(fetch(), "200");
}

}  // namespace
}  // namespace wirepath
