// wirepath-host on loopback between curl or openssl and an nginx origin, all started and stopped
// here. Origin names are mapped with hostResolutions, so no test needs DNS.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Platform/Foundation/JSON.h"
#include "Wirepath/net/PeerProcess.h"
#include "support/CommandPeers.h"
#include "support/Processes.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using foundation::Object;
using foundation::Value;
using tarn::test::runCommand;
using wirepath::test::PeerProcess;
using wirepath::test::freeLoopbackPort;
using wirepath::test::waitForListener;

constexpr std::string_view kBadRequest = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

void writeText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A connected loopback socket for requests curl will not send.
class RawClient {
public:
    explicit RawClient(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval timeout{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~RawClient() { ::close(fd_); }
    bool connected() const { return connected_; }
    void send(std::string_view bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }
    // Reads until `count` bytes are in, the peer closes, or 10 seconds pass.
    std::string receive(std::size_t count) {
        std::string bytes;
        char chunk[4096];
        while (bytes.size() < count) {
            ssize_t n = ::recv(fd_, chunk, std::min(sizeof chunk, count - bytes.size()), 0);
            if (n <= 0) break;
            bytes.append(chunk, static_cast<std::size_t>(n));
        }
        return bytes;
    }
    std::string receiveUntilClosed() { return receive(SIZE_MAX); }

private:
    int fd_ = -1;
    bool connected_ = false;
};

class WirepathHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"curl", "openssl", "nginx"}) {
            if (!tarn::test::haveProgram(program) && !fs::exists(std::string("/usr/sbin/") + program))
                GTEST_SKIP() << program << " is not installed";
        }
        directory_ = fs::temp_directory_path() / ("wirepath-host-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory_);
        fs::create_directories(directory_ / "www");
        writeText(directory_ / "www" / "index.html", "hello\n");
        writeText(directory_ / "www" / "text.txt", std::string(5000, 'x'));
        startOrigin();
    }
    void TearDown() override {
        host_.reset();
        origin_.reset();
        if (!directory_.empty()) fs::remove_all(directory_);
    }

    void startOrigin() {
        auto run = [&](const std::string& command) { ASSERT_EQ(runCommand(command + " 2>/dev/null").exitStatus, 0) << command; };
        run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=origin.test"
            " -addext subjectAltName=DNS:origin.test -keyout " + path("origin.key") + " -out " + path("origin.pem"));
        plainPort_ = freeLoopbackPort();
        tlsPort_ = freeLoopbackPort();
        std::string d = directory_.string();
        writeText(directory_ / "nginx.conf",
                  "worker_processes 1; daemon off; master_process off; pid " + d + "/nginx.pid; error_log " + d + "/error.log;\n"
                  "events { worker_connections 256; }\n"
                  "http { access_log off; client_body_temp_path " + d + "/b; proxy_temp_path " + d + "/p;\n"
                  " fastcgi_temp_path " + d + "/f; uwsgi_temp_path " + d + "/u; scgi_temp_path " + d + "/s;\n"
                  " gzip on; gzip_min_length 1; gzip_types text/plain;\n"
                  " server { listen 127.0.0.1:" + std::to_string(plainPort_) + "; root " + d + "/www;\n"
                  "   location = /post { return 200 \"posted\\n\"; } }\n"
                  " server { listen 127.0.0.1:" + std::to_string(tlsPort_) + " ssl; root " + d + "/www;\n"
                  "   ssl_certificate " + d + "/origin.pem; ssl_certificate_key " + d + "/origin.key; } }\n");
        origin_ = std::make_unique<PeerProcess>(std::vector<std::string>{
            fs::exists("/usr/sbin/nginx") ? "/usr/sbin/nginx" : "nginx", "-c", path("nginx.conf"), "-p", d, "-e", path("error.log")});
        ASSERT_TRUE(waitForListener(plainPort_) && waitForListener(tlsPort_)) << origin_->outputWithin(std::chrono::seconds(1));
    }

    // The shipped defaults with a free listener port, "origin.test" resolved to 127.0.0.1, and `changes`.
    // `environment` is shell text run before the host, e.g. "export SSL_CERT_FILE=...; ".
    void startHost(Object changes = {}, const std::string& environment = "") {
        std::ifstream defaults(tarn::test::sourceDir() / "tools" / "default-options.json");
        std::stringstream text;
        text << defaults.rdbuf();
        Value options = foundation::parseJSON(text.str());
        auto& object = *options.get<Object>();
        proxyPort_ = freeLoopbackPort();
        object.set("listenerPort", std::int64_t{proxyPort_});
        object.set("hostResolutions", foundation::Array{Object{{"host", "origin.test"}, {"resolution", "127.0.0.1"}, {"isEnabled", true}}});
        object.set("fileStorageURL", "file://" + path("bodies") + "/");
        for (const auto& [key, value] : changes) object.set(key, value);
        writeText(directory_ / "options.json", foundation::toJSON(options));
        fs::remove(directory_ / "host.log");
        // Its output goes to a file: a pipe nobody drains would stall the proxy's event loops.
        host_ = std::make_unique<PeerProcess>(std::vector<std::string>{
            "/bin/sh", "-c",
            environment + "exec " + WIREPATH_HOST + " --options " + path("options.json") + " --ca-dir " + path("ca") +
                " >" + path("host.log") + " 2>&1"});
        auto started = hostOutputWith("\"name\":\"proxyStarted\"");
        ASSERT_NE(started.find("proxyStarted"), std::string::npos) << started;
    }

    std::string path(const std::string& name) const { return (directory_ / name).string(); }
    std::string proxy() const { return " -x http://127.0.0.1:" + std::to_string(proxyPort_) + " "; }
    std::string plainURL(const std::string& path) const { return "http://origin.test:" + std::to_string(plainPort_) + path; }
    std::string tlsURL(const std::string& path) const { return "https://origin.test:" + std::to_string(tlsPort_) + path; }
    // Waits for the host to print `text`, and returns everything it printed so far.
    std::string hostOutputWith(const std::string& text) {
        std::string output;
        for (int attempt = 0; attempt < 200; ++attempt) {
            std::ifstream file(path("host.log"));
            std::stringstream content;
            content << file.rdbuf();
            output = content.str();
            if (output.find(text) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return output;
    }
    std::string curl(const std::string& arguments) { return runCommand("curl -sS -m 20" + proxy() + arguments).output; }

    fs::path directory_;
    std::uint16_t plainPort_ = 0;
    std::uint16_t tlsPort_ = 0;
    std::uint16_t proxyPort_ = 0;
    std::unique_ptr<PeerProcess> origin_;
    std::unique_ptr<PeerProcess> host_;
};

TEST_F(WirepathHostTest, PlainRequestsReachTheOriginAndTheDelegateHearsEveryExchange) {
    startHost();
    // Two requests on one kept-alive connection: classified once, served twice.
    EXPECT_EQ(curl(plainURL("/index.html") + " " + plainURL("/index.html")), "hello\nhello\n");
    EXPECT_EQ(curl("-d abc " + plainURL("/post")), "posted\n");
    EXPECT_EQ(curl("-I " + plainURL("/index.html")).substr(0, 15), "HTTP/1.1 200 OK");
    // A chunked upload, and a gzip response that nginx sends chunked.
    writeText(directory_ / "upload.txt", std::string(100000, 'u'));
    EXPECT_EQ(curl("-H 'Transfer-Encoding: chunked' --data-binary @" + path("upload.txt") + " " + plainURL("/post")), "posted\n");
    EXPECT_TRUE(curl("--compressed " + plainURL("/text.txt")) == std::string(5000, 'x'));

    auto output = hostOutputWith("\"name\":\"httpUpgradeComplete\"");
    output = hostOutputWith("gzip");
    EXPECT_NE(output.find("\"name\":\"resolvedHost\",\"text\""), std::string::npos);
    EXPECT_NE(output.find("\"_0\":\"YWJj\""), std::string::npos) << "the POST body as recorded";
    EXPECT_NE(output.find("\"target\":{\"host\":\"origin.test\",\"port\":" + std::to_string(plainPort_) + ",\"isSSL\":false}"),
              std::string::npos);
    EXPECT_NE(output.find("\"call\":\"didReceiveResponse\""), std::string::npos);
    std::size_t initialRequests = 0;
    for (std::size_t at = 0; (at = output.find("\"name\":\"receivedInitialRequest\"", at)) != std::string::npos; ++at) ++initialRequests;
    EXPECT_EQ(initialRequests, 5u) << "the kept-alive connection is classified once";
}

TEST_F(WirepathHostTest, BlindTunnelCarriesTheClientsOwnTls) {
    startHost();
    EXPECT_EQ(runCommand("curl -sS -m 20 --cacert " + path("origin.pem") + proxy() + tlsURL("/index.html")).output, "hello\n");
    auto output = runCommand("(printf 'GET /index.html HTTP/1.1\\r\\nHost: origin.test\\r\\nConnection: close\\r\\n\\r\\n'; sleep 2)"
                             " | openssl s_client -quiet -verify_return_error -CAfile " + path("origin.pem") +
                             " -servername origin.test -proxy 127.0.0.1:" + std::to_string(proxyPort_) +
                             " -connect origin.test:" + std::to_string(tlsPort_) + " 2>/dev/null")
                      .output;
    EXPECT_TRUE(output.ends_with("\r\n\r\nhello\n")) << output;
    auto log = hostOutputWith("\"name\":\"passThroughUpgradeComplete\"");
    EXPECT_NE(log.find("\"name\":\"sniHostnameParsed\",\"text\":\"Parsed hostname from SNI extension\",\"level\":0,\"address\":\"origin.test\""),
              std::string::npos) << log;
}

TEST_F(WirepathHostTest, InterceptedTunnelIsRecordedAndAnUntrustedOriginIsRefused) {
    Object intercept{{"tlsProxyEnabled", true}, {"tlsHostsInclude", foundation::Array{Object{{"name", "*"}, {"isEnabled", true}}}}};
    // The origin's certificate is trusted by the host through SSL_CERT_FILE.
    startHost(intercept, "export SSL_CERT_FILE=" + path("origin.pem") + "; ");
    auto fetch = [&] {
        return runCommand("curl -sS -m 20" + proxy() + "-o " + path("ca.der") + " http://wirepath.internal/ca.der && openssl x509 -inform der -in " +
                          path("ca.der") + " -out " + path("ca.pem") + " && curl -sS -m 20 --cacert " + path("ca.pem") + proxy() +
                          tlsURL("/index.html"));
    };
    EXPECT_EQ(fetch().output, "hello\n");
    auto log = hostOutputWith("\"call\":\"didReceiveResponse\"");
    EXPECT_NE(log.find("\"name\":\"httpsUpgradeComplete\""), std::string::npos);
    EXPECT_NE(log.find("\"target\":{\"host\":\"origin.test\",\"port\":" + std::to_string(tlsPort_) + ",\"isSSL\":true}"),
              std::string::npos) << log;

    // Without that trust the origin's handshake fails: logged, and the client's connection closes.
    host_.reset();
    startHost(intercept);
    auto refused = fetch();
    EXPECT_NE(refused.exitStatus, 0);
    EXPECT_NE(hostOutputWith("\"name\":\"tlsHandshakeFailed\"").find("\"address\":\"[IPv4]127.0.0.1:" + std::to_string(tlsPort_)),
              std::string::npos);
}

TEST_F(WirepathHostTest, ConnectReplyIsNineteenBytesAndTheClientHelloBehindItIsNotLost) {
    startHost();
    RawClient client(proxyPort_);
    // The CONNECT and the tunnel's first bytes (plain HTTP here) in one segment.
    client.send("CONNECT origin.test:" + std::to_string(plainPort_) + " HTTP/1.1\r\nHost: origin.test\r\n\r\n"
                "GET /index.html HTTP/1.1\r\nHost: origin.test\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(client.receive(19), "HTTP/1.0 200 OK\r\n\r\n");
    auto response = client.receiveUntilClosed();
    EXPECT_TRUE(response.starts_with("HTTP/1.1 200 OK\r\n")) << response;
    EXPECT_TRUE(response.ends_with("\r\n\r\nhello\n")) << response;
    auto log = hostOutputWith("\"name\":\"httpUpgradeComplete\"");
    EXPECT_NE(log.find("\"name\":\"sniParsingInvalid\""), std::string::npos);
}

TEST_F(WirepathHostTest, CertificateDownloadIsTheCAInDer) {
    startHost();
    auto result = runCommand("curl -sS -m 20" + proxy() + "-D " + path("head.txt") + " -o " + path("ca.der") +
                             " http://wirepath.internal/ca.der && openssl x509 -inform der -in " + path("ca.der") + " -noout -subject");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.output.find("CN = Tarnwick CA"), std::string::npos) << result.output;
    std::ifstream head(path("head.txt"));
    std::stringstream text;
    text << head.rdbuf();
    EXPECT_EQ(text.str(), "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(fs::file_size(path("ca.der"))) +
                              "\r\nConnection: close\r\n\r\n");
}

TEST_F(WirepathHostTest, RefusalsAreAnsweredWith400AndClosed) {
    startHost();
    struct Case {
        std::string name;
        std::string request;
    };
    const std::string self = "localhost:" + std::to_string(proxyPort_);
    const Case cases[] = {
        {"no Host header", "GET /index.html HTTP/1.1\r\n\r\n"},
        {"aimed at the proxy", "GET http://" + self + "/ HTTP/1.1\r\nHost: " + self + "\r\n\r\n"},
        {"CONNECT to the proxy", "CONNECT [::1]:" + std::to_string(proxyPort_) + " HTTP/1.1\r\n\r\n"},
        {"CONNECT to the pseudo-host", "CONNECT wirepath.internal:443 HTTP/1.1\r\n\r\n"},
        {"CONNECT port out of range", "CONNECT origin.test:70000 HTTP/1.1\r\n\r\n"},
        {"Host port out of range", "GET / HTTP/1.1\r\nHost: origin.test:0\r\n\r\n"},
        {"resolved onto the proxy", "GET / HTTP/1.1\r\nHost: origin.test:" + std::to_string(proxyPort_) + "\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(proxyPort_);
        client.send(c.request);
        EXPECT_EQ(client.receiveUntilClosed(), kBadRequest);
    }
    EXPECT_NE(hostOutputWith("\"name\":\"requestWithNoHost\"").find("\"address\":\"/index.html\""), std::string::npos);
}

TEST_F(WirepathHostTest, ChannelLimitRefusesAndFreesItsPlace) {
    startHost(Object{{"channelLimitEnabled", true}, {"channelLimit", std::int64_t{1}}});
    auto first = std::make_unique<RawClient>(proxyPort_);
    first->send("GET /index.html HTTP/1.1\r\nHost: origin.test:" + std::to_string(plainPort_) + "\r\n\r\n");
    EXPECT_TRUE(first->receive(17).starts_with("HTTP/1.1 200 OK")) << "the first connection is served";

    RawClient refused(proxyPort_);
    EXPECT_EQ(refused.receiveUntilClosed(), "") << "closed at once, unanswered";
    EXPECT_NE(hostOutputWith("\"name\":\"channelCountAtLimit\"").find("\"address\":\"[IPv4]127.0.0.1:"), std::string::npos);

    first.reset();
    // The count falls when the first connection's close completes; then a new one is served.
    std::string served;
    for (int attempt = 0; attempt < 50 && served.empty(); ++attempt) {
        served = curl(plainURL("/index.html"));
        if (served.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(served, "hello\n");
}

TEST_F(WirepathHostTest, IdleKeptAliveConnectionIsClosedAfterItsResponse) {
    startHost(Object{{"closeIdleChannels", true}, {"idleChannelTimeout", 0.2}});
    RawClient client(proxyPort_);
    client.send("GET /index.html HTTP/1.1\r\nHost: origin.test:" + std::to_string(plainPort_) + "\r\n\r\n");
    auto response = client.receiveUntilClosed();
    EXPECT_TRUE(response.ends_with("\r\n\r\nhello\n")) << response;
    EXPECT_NE(hostOutputWith("\"name\":\"idleChannelClosed\"").find("idleChannelClosed"), std::string::npos);
}

TEST_F(WirepathHostTest, StopsCleanlyOnSigterm) {
    startHost();
    auto pidText = runCommand("pgrep -f -o -- '--options " + path("options.json") + "'").output;
    ASSERT_FALSE(pidText.empty());
    ::kill(std::stoi(pidText), SIGTERM);
    EXPECT_NE(hostOutputWith("\"name\":\"proxyStopped\"").find("proxyStopped"), std::string::npos);
}

TEST(WirepathHostArgumentsTest, BadOptionsFileExitsWithStatus2) {
    auto directory = fs::temp_directory_path() / ("wirepath-host-bad-" + std::to_string(::getpid()));
    fs::create_directories(directory);
    writeText(directory / "options.json", "{\"listenerAddress\": \"127.0.0.1\"}");
    auto command = std::string(WIREPATH_HOST) + " --ca-dir " + (directory / "ca").string() + " --options ";
    auto missingKeys = runCommand(command + (directory / "options.json").string() + " 2>&1");
    auto missingFile = runCommand(command + (directory / "absent.json").string() + " 2>&1");
    fs::remove_all(directory);
    EXPECT_EQ(missingKeys.exitStatus, 2);
    EXPECT_NE(missingKeys.output.find("bad options file"), std::string::npos) << missingKeys.output;
    EXPECT_EQ(missingFile.exitStatus, 2);
    EXPECT_NE(missingFile.output.find("cannot read the options file"), std::string::npos) << missingFile.output;
}

}  // namespace
