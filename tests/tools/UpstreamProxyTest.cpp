// wirepath-host behind upstream proxies nobody here wrote, all on loopback and started and stopped
// here: squid as the HTTP and HTTPS CONNECT proxy with basic authentication, dante as the SOCKS5
// proxy, the two chained, and a proxy that accepts connections and never answers.

#include "tools/HostTestFixture.h"

#include <arpa/inet.h>

#include <algorithm>
#include <vector>

namespace {

using namespace host_test;

constexpr const char* kSquid = "/usr/sbin/squid";
constexpr const char* kDante = "/usr/sbin/danted";
constexpr const char* kBasicAuthHelper = "/usr/lib/squid/basic_ncsa_auth";

// A loopback port whose connections the kernel accepts (the listen backlog) and nobody ever answers.
class SilentListener {
public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 16);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// The host's log lines for one event.
std::vector<std::string> logLines(const std::string& output, const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) {
        if (line.find("\"call\":\"log\"") != std::string::npos && line.find("\"name\":\"" + name + "\"") != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

Object connectProxy(std::uint16_t port, const std::string& password) {
    return Object{{"host", "127.0.0.1"}, {"port", std::int64_t{port}}, {"username", "tarn"}, {"password", password},
                  {"isAuthenticationEnabled", true}, {"isEnabled", true}};
}

Object socksProxy(std::uint16_t port) {
    return Object{{"host", "127.0.0.1"}, {"port", std::int64_t{port}}, {"isEnabled", true}};
}

class UpstreamProxyTest : public WirepathHostTest {
protected:
    void SetUp() override {
        for (const char* program : {kSquid, kDante, kBasicAuthHelper}) {
            if (!fs::exists(program)) GTEST_SKIP() << program << " is not installed";
        }
        WirepathHostTest::SetUp();
    }
    void TearDown() override {
        host_.reset();
        squid_.reset();
        dante_.reset();
        WirepathHostTest::TearDown();
    }

    // squid on loopback, asking for basic credentials (user "tarn", password "secret") and letting
    // authenticated clients CONNECT anywhere, loopback and any port included.
    void startSquid() {
        fs::path dir = directory_ / "squid";
        fs::create_directories(dir);
        // Started as root, squid works as the "proxy" user: its files must be writable by it.
        fs::permissions(dir, fs::perms::all);
        auto hash = runCommand("openssl passwd -apr1 secret");
        ASSERT_EQ(hash.exitStatus, 0) << hash.output;
        writeText(dir / "passwd", "tarn:" + hash.output);
        std::string d = dir.string();
        // A port found free may be taken before squid binds it: squid then starts again on another, so that
        // the host never tunnels through something else listening there.
        bool listening = false;
        std::string tried;
        for (int attempt = 0; attempt < 5 && !listening; ++attempt) {
            squid_.reset();
            squidPort_ = freeLoopbackPort();
            writeText(dir / "squid.conf",
                      "http_port 127.0.0.1:" + std::to_string(squidPort_) + "\n"
                      "pid_filename " + d + "/squid.pid\n"
                      "cache_log " + d + "/cache.log\n"
                      "access_log stdio:" + d + "/access.log\n"
                      "cache_store_log none\n"
                      "coredump_dir " + d + "\n"
                      "cache deny all\n"
                      "shutdown_lifetime 0 seconds\n"
                      "visible_hostname localhost\n"
                      "pinger_enable off\n"
                      "netdb_filename none\n" +
                      (::geteuid() == 0 ? "cache_effective_user proxy\n" : "") +
                      "auth_param basic program " + kBasicAuthHelper + " " + d + "/passwd\n"
                      "auth_param basic realm wirepath-test\n"
                      "acl authenticated proxy_auth REQUIRED\n"
                      "http_access allow authenticated\n"
                      "http_access deny all\n");
            squid_ = std::make_unique<PeerProcess>(std::vector<std::string>{kSquid, "-N", "-f", d + "/squid.conf"});
            const PeerProcess::Listening result = squid_->waitForOwnListener(squidPort_);
            tried += PeerProcess::describe(squidPort_, result) + "\n";
            listening = result == PeerProcess::Listening::yes;
        }
        ASSERT_TRUE(listening) << "squid did not start:\n" << tried << squid_->outputWithin(std::chrono::seconds(1));
    }
    // squid logs a tunnel when it ends, which may come a little after the client has its answer.
    std::string squidAccessLog(const std::vector<std::string>& awaited) { return fileWith(directory_ / "squid" / "access.log", awaited); }

    // dante on loopback without authentication, logging every connection it makes.
    void startDante() {
        // As with squid: started again on another port if the one found free was taken.
        bool listening = false;
        std::string tried;
        for (int attempt = 0; attempt < 5 && !listening; ++attempt) {
            dante_.reset();
            dantePort_ = freeLoopbackPort();
            writeText(directory_ / "danted.conf", "logoutput: " + path("danted.log") + "\n"
                                                  "internal: 127.0.0.1 port = " + std::to_string(dantePort_) + "\n"
                                                  "external: 127.0.0.1\n"
                                                  "socksmethod: none\n"
                                                  "clientmethod: none\n"
                                                  "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                                                  "socks pass {\n"
                                                  "  from: 127.0.0.0/8 to: 0.0.0.0/0\n"
                                                  "  command: connect\n"
                                                  "  log: connect\n"
                                                  "}\n");
            dante_ = std::make_unique<PeerProcess>(std::vector<std::string>{kDante, "-f", path("danted.conf")});
            const PeerProcess::Listening result = dante_->waitForOwnListener(dantePort_);
            tried += PeerProcess::describe(dantePort_, result) + "\n";
            listening = result == PeerProcess::Listening::yes;
        }
        ASSERT_TRUE(listening) << "dante did not start:\n" << tried << dante_->outputWithin(std::chrono::seconds(1));
    }
    std::string danteLog(const std::vector<std::string>& awaited) { return fileWith(directory_ / "danted.log", awaited); }

    // The file's text once it holds every awaited text, or after ten seconds.
    static std::string fileWith(const fs::path& file, const std::vector<std::string>& awaited) {
        return fileTextOnce(file, [&](const std::string& text) {
            return std::all_of(awaited.begin(), awaited.end(), [&](const std::string& each) { return text.find(each) != std::string::npos; });
        });
    }

    // Interception of every TLS tunnel, with the origin's certificate trusted by the host.
    void startInterceptingHost(Object changes) {
        changes.set("tlsProxyEnabled", true);
        changes.set("tlsHostsInclude", foundation::Array{Object{{"name", "*"}, {"isEnabled", true}}});
        startHost(std::move(changes), "export SSL_CERT_FILE=" + path("origin.pem") + "; ");
    }
    // The CA downloaded through the proxy, then an HTTPS fetch the host intercepts.
    tarn::test::CommandResult fetchIntercepted(const std::string& urlPath) {
        return runCommand("curl -sS -m 20" + proxy() + "-o " + path("ca.der") + " http://wirepath.internal/ca.der && openssl x509 -inform der -in " +
                          path("ca.der") + " -out " + path("ca.pem") + " && curl -sS -m 20 --cacert " + path("ca.pem") + proxy() +
                          tlsURL(urlPath) + " 2>&1");
    }
    tarn::test::CommandResult fetchPlain(const std::string& urlPath) {
        return runCommand("curl -sS -m 20" + proxy() + plainURL(urlPath) + " 2>&1");
    }

    std::uint16_t squidPort_ = 0;
    std::uint16_t dantePort_ = 0;
    std::unique_ptr<PeerProcess> squid_;
    std::unique_ptr<PeerProcess> dante_;
};

TEST_F(UpstreamProxyTest, SquidCarriesPlainInterceptedAndBlindConnectionsWithTheRightPassword) {
    ASSERT_NO_FATAL_FAILURE(startSquid());
    ASSERT_NO_FATAL_FAILURE(startInterceptingHost(Object{{"httpProxy", connectProxy(squidPort_, "secret")}, {"httpsProxy", connectProxy(squidPort_, "secret")}}));

    EXPECT_EQ(fetchPlain("/index.html").output, "hello\n");
    EXPECT_EQ(fetchIntercepted("/index.html").output, "hello\n");

    auto log = hostOutputWith("\"name\":\"httpsUpgradeComplete\"");
    log = hostOutputWith("\"call\":\"didReceiveResponse\",\"uuid\"");
    // Events 25 and 26 name the destination after the host resolution, not the proxy.
    auto plain = logLines(log, "proxiedUpstreamHttp");
    ASSERT_EQ(plain.size(), 1u) << log;
    EXPECT_NE(plain[0].find("\"event\":25"), std::string::npos);
    EXPECT_NE(plain[0].find("\"address\":\"127.0.0.1\""), std::string::npos) << plain[0];
    auto tls = logLines(log, "proxiedUpstreamHttps");
    ASSERT_EQ(tls.size(), 1u) << log;
    EXPECT_NE(tls[0].find("\"event\":26"), std::string::npos);
    EXPECT_NE(tls[0].find("\"address\":\"127.0.0.1\""), std::string::npos) << tls[0];
    EXPECT_NE(log.find("\"target\":{\"host\":\"origin.test\",\"port\":" + std::to_string(tlsPort_) + ",\"isSSL\":true}"),
              std::string::npos) << "the recorded target is the origin, not the proxy";

    // squid saw both tunnels, authenticated as "tarn".
    const std::string plainTunnel = "CONNECT 127.0.0.1:" + std::to_string(plainPort_) + " tarn";
    const std::string tlsTunnel = "CONNECT 127.0.0.1:" + std::to_string(tlsPort_) + " tarn";
    auto access = squidAccessLog({plainTunnel, tlsTunnel});
    EXPECT_NE(access.find(plainTunnel), std::string::npos) << access;
    EXPECT_NE(access.find(tlsTunnel), std::string::npos) << access;

    // A blind tunnel has no TLS of its own: it goes through httpProxy, the client's TLS passing unchanged.
    host_.reset();
    ASSERT_NO_FATAL_FAILURE(startHost(Object{{"httpProxy", connectProxy(squidPort_, "secret")}, {"httpsProxy", connectProxy(squidPort_, "wrong")}}));
    EXPECT_EQ(runCommand("curl -sS -m 20 --cacert " + path("origin.pem") + proxy() + tlsURL("/index.html") + " 2>&1").output, "hello\n");
    log = hostOutputWith("\"name\":\"passThroughUpgradeComplete\"");
    EXPECT_EQ(logLines(log, "proxiedUpstreamHttp").size(), 1u) << log;
    EXPECT_TRUE(logLines(log, "proxiedUpstreamHttps").empty()) << log;
}

TEST_F(UpstreamProxyTest, AWrongPasswordIsRefusedWith407AndTheClientsConnectionCloses) {
    ASSERT_NO_FATAL_FAILURE(startSquid());
    ASSERT_NO_FATAL_FAILURE(startInterceptingHost(Object{{"httpProxy", connectProxy(squidPort_, "wrong")}, {"httpsProxy", connectProxy(squidPort_, "wrong")}}));

    // A plain request, and a CONNECT: each answered 502 with the proxy's refusal as the reason.
    auto plain = runCommand("curl -sS -m 20 -w ' %{http_code}'" + proxy() + plainURL("/index.html") + " 2>&1");
    EXPECT_EQ(plain.output, "Proxy Authentication Required\n 502") << plain.output;
    auto tls = fetchIntercepted("/index.html");
    EXPECT_NE(tls.exitStatus, 0);
    EXPECT_NE(tls.output.find("502"), std::string::npos) << tls.output;

    auto log = hostOutputWith("\"name\":\"clientConnectionFailed\"");
    EXPECT_EQ(logLines(log, "proxiedUpstreamHttp").size(), 2u) << "the plain request's and the CONNECT's: " << log;
    // Nothing reached the origin: what is recorded is the proxy's own 502.
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"call\":\"didReceiveResponse\"") != std::string::npos) {
            EXPECT_NE(line.find("\"status\":502"), std::string::npos) << line;
        }
    }
    auto access = squidAccessLog({"TCP_DENIED/407 "});
    EXPECT_NE(access.find("TCP_DENIED/407 "), std::string::npos) << access;
    EXPECT_EQ(access.find("TCP_TUNNEL"), std::string::npos) << access;
}

TEST_F(UpstreamProxyTest, Socks5ThroughDante) {
    ASSERT_NO_FATAL_FAILURE(startDante());
    ASSERT_NO_FATAL_FAILURE(startInterceptingHost(Object{{"socksProxy", socksProxy(dantePort_)}}));

    EXPECT_EQ(fetchPlain("/index.html").output, "hello\n");
    EXPECT_EQ(fetchIntercepted("/index.html").output, "hello\n");

    hostOutputWith("\"name\":\"httpsUpgradeComplete\"");
    auto log = hostOutputWith("\"call\":\"didReceiveResponse\",\"uuid\"");
    auto socks = logLines(log, "proxiedUpstreamSocks");
    ASSERT_EQ(socks.size(), 2u) << log;
    for (const auto& line : socks) {
        EXPECT_NE(line.find("\"event\":27"), std::string::npos);
        EXPECT_NE(line.find("\"address\":\"127.0.0.1\""), std::string::npos) << line;
    }
    EXPECT_TRUE(logLines(log, "proxiedUpstreamHttp").empty());
    const std::string plainOrigin = "127.0.0.1." + std::to_string(plainPort_);
    const std::string tlsOrigin = "127.0.0.1." + std::to_string(tlsPort_);
    auto dante = danteLog({plainOrigin, tlsOrigin});
    EXPECT_NE(dante.find(plainOrigin), std::string::npos) << dante;
    EXPECT_NE(dante.find(tlsOrigin), std::string::npos) << dante;
}

TEST_F(UpstreamProxyTest, Socks5CarriesTheConnectionToSquidWhichTunnelsToTheOrigin) {
    ASSERT_NO_FATAL_FAILURE(startSquid());
    ASSERT_NO_FATAL_FAILURE(startDante());
    ASSERT_NO_FATAL_FAILURE(startInterceptingHost(Object{{"socksProxy", socksProxy(dantePort_)},
                                 {"httpProxy", connectProxy(squidPort_, "secret")},
                                 {"httpsProxy", connectProxy(squidPort_, "secret")}}));

    EXPECT_EQ(fetchPlain("/index.html").output, "hello\n");
    EXPECT_EQ(fetchIntercepted("/index.html").output, "hello\n");

    hostOutputWith("\"name\":\"httpsUpgradeComplete\"");
    auto log = hostOutputWith("\"call\":\"didReceiveResponse\",\"uuid\"");
    // Per connect: 27, then 25 (plain) or 26 (TLS), all naming the destination.
    auto socksAt = log.find("\"name\":\"proxiedUpstreamSocks\"");
    auto httpAt = log.find("\"name\":\"proxiedUpstreamHttp\"");
    auto httpsAt = log.find("\"name\":\"proxiedUpstreamHttps\"");
    ASSERT_NE(socksAt, std::string::npos);
    ASSERT_NE(httpAt, std::string::npos);
    ASSERT_NE(httpsAt, std::string::npos);
    EXPECT_LT(socksAt, httpAt);
    EXPECT_EQ(logLines(log, "proxiedUpstreamSocks").size(), 2u);
    // dante connected to squid only; squid tunnelled to the origin.
    auto dante = danteLog({"127.0.0.1." + std::to_string(squidPort_)});
    EXPECT_NE(dante.find("127.0.0.1." + std::to_string(squidPort_)), std::string::npos) << dante;
    EXPECT_EQ(dante.find("127.0.0.1." + std::to_string(plainPort_)), std::string::npos) << dante;
    const std::string plainTunnel = "CONNECT 127.0.0.1:" + std::to_string(plainPort_) + " tarn";
    const std::string tlsTunnel = "CONNECT 127.0.0.1:" + std::to_string(tlsPort_) + " tarn";
    auto access = squidAccessLog({plainTunnel, tlsTunnel});
    EXPECT_NE(access.find(plainTunnel), std::string::npos) << access;
    EXPECT_NE(access.find(tlsTunnel), std::string::npos) << access;
}

// A proxy that accepts the connection and never answers used to hold the client forever.
TEST_F(UpstreamProxyTest, ASilentUpstreamProxyEndsTheConnectionAtTheConnectionTimeout) {
    SilentListener silent;
    struct Case {
        const char* name;
        Object proxies;
    };
    const Case cases[] = {
        {"CONNECT proxy", Object{{"httpProxy", connectProxy(silent.port(), "secret")}}},
        {"SOCKS proxy", Object{{"socksProxy", socksProxy(silent.port())}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object changes = c.proxies;
        changes.set("connectionTimeoutEnabled", true);
        changes.set("connectionTimeout", std::int64_t{2});
        host_.reset();
        ASSERT_NO_FATAL_FAILURE(startHost(changes));
        auto started = std::chrono::steady_clock::now();
        auto result = runCommand("curl -sS -m 20 -o /dev/null -w '%{http_code}'" + proxy() + plainURL("/index.html") + " 2>&1");
        auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(result.output, "504") << "the handshake's deadline answers Gateway Timeout";
        EXPECT_GE(waited, std::chrono::milliseconds(1500));
        EXPECT_LT(waited, std::chrono::seconds(8)) << "the deadline, not curl's own 20 s limit, ended it";
    }
}

}  // namespace
