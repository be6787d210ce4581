// TLS interception through wirepath-host: the certificate a client sees, what the delegate hears,
// which host lists intercept, how the origin is verified, forceTLS and a real browser. The peers
// (nginx, curl, openssl s_client, Chromium) are started and stopped here, on loopback only.

#include "tools/HostTestFixture.h"

#include <set>

namespace {

using namespace host_test;
using foundation::Array;

Object enabledItem(const std::string& name, bool isEnabled = true) { return Object{{"name", name}, {"isEnabled", isEnabled}}; }

Array enabledItems(std::initializer_list<std::string> names) {
    Array items;
    for (const auto& name : names) items.push_back(enabledItem(name));
    return items;
}

// Every name below ".test" reaches the local origin.
Array everyTestNameIsLocal() { return Array{Object{{"host", "*.test"}, {"resolution", "127.0.0.1"}, {"isEnabled", true}}}; }

Object interceptEverything() { return Object{{"tlsProxyEnabled", true}, {"tlsHostsInclude", enabledItems({"*"})}}; }

// The delegate calls the host printed, one JSON object a line, of the kind `call`.
std::vector<Object> calls(const std::string& output, std::string_view call) {
    std::vector<Object> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"call\":\"" + std::string(call) + "\"") == std::string::npos) continue;
        Value parsed = foundation::parseJSON(line);
        if (auto* object = parsed.get<Object>()) found.push_back(std::move(*object));
    }
    return found;
}

std::string text(const Object& object, std::string_view key) {
    auto* value = object.find(key);
    auto* string = value ? value->get<std::string>() : nullptr;
    return string ? *string : "";
}

std::int64_t integer(const Object& object, std::string_view key) {
    auto* value = object.find(key);
    auto* number = value ? value->get<std::int64_t>() : nullptr;
    return number ? *number : -1;
}

class InterceptionTest : public WirepathHostTest {
protected:
    // The CA as a client fetches it through the proxy, in PEM at ca.pem.
    void fetchCA() {
        auto fetched = runCommand("curl -sS -m 20" + proxy() + "-o " + path("ca.der") + " http://wirepath.internal/ca.der && " +
                                  "openssl x509 -inform der -in " + path("ca.der") + " -out " + path("ca.pem"));
        ASSERT_EQ(fetched.exitStatus, 0) << fetched.output;
    }
    std::string trustOrigin() const { return "export SSL_CERT_FILE=" + path("origin.pem") + "; "; }

    // openssl s_client through the proxy, a CONNECT to origin.test, with `serverName` in its ClientHello
    // (none when empty). It sends one request and prints the chain it was shown and the response.
    tarn::test::CommandResult showCertificates(const std::string& serverName, const std::string& flags = "") {
        return runCommand("printf 'GET /index.html HTTP/1.1\\r\\nHost: origin.test\\r\\nConnection: close\\r\\n\\r\\n' |"
                          " timeout 30 openssl s_client -ign_eof -showcerts " + flags +
                          (serverName.empty() ? " -noservername" : " -servername " + serverName) + " -proxy 127.0.0.1:" +
                          std::to_string(proxyPort_) + " -connect origin.test:" + std::to_string(tlsPort_) + " 2>&1");
    }
    // Waits until the host has printed `count` lines holding `text`; returns its output.
    std::string hostOutputWithCount(const std::string& text, std::size_t count) {
        return fileTextOnce(path("host.log"), [&](const std::string& output) { return occurrences(output, text) >= count; });
    }
    static std::size_t occurrences(const std::string& output, const std::string& text) {
        std::size_t count = 0;
        for (std::size_t at = 0; (at = output.find(text, at)) != std::string::npos; at += text.size()) ++count;
        return count;
    }
};

TEST_F(InterceptionTest, InterceptedClientSeesALeafFromTheCAAndTheDelegateHearsTheDecryptedExchange) {
    startHost(interceptEverything(), trustOrigin());
    fetchCA();
    EXPECT_EQ(curl("--cacert " + path("ca.pem") + " " + tlsURL("/text.txt")), std::string(5000, 'x'));

    auto shown = showCertificates("origin.test", "-verify_return_error -verify_hostname origin.test -CAfile " + path("ca.pem"));
    EXPECT_EQ(shown.exitStatus, 0) << shown.output;
    EXPECT_NE(shown.output.find(" 0 s:O = Tarnwick, OU = Tarnwick, CN = origin.test\n"
                                "   i:O = Tarnwick CA, OU = Tarnwick CA, CN = Tarnwick CA\n"),
              std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find(" 1 s:O = Tarnwick CA, OU = Tarnwick CA, CN = Tarnwick CA\n"), std::string::npos);
    EXPECT_NE(shown.output.find("Verify return code: 0 (ok)"), std::string::npos);
    EXPECT_TRUE(shown.output.find("\r\n\r\nhello\n") != std::string::npos) << shown.output;

    // Both exchanges were recorded in clear, each on an upstream connection of its own that has closed
    // with its client.
    auto output = hostOutputWithCount("\"call\":\"didCloseConnection\"", 2);
    output = hostOutputWith("\"uri\":\"/index.html\"");
    auto requests = calls(output, "didReceiveRequest");
    ASSERT_EQ(requests.size(), 2u) << output;
    auto* request = requests[0].find("request")->get<Object>();
    EXPECT_EQ(text(*request, "uri"), "/text.txt");
    EXPECT_EQ(text(*request, "method"), "GET");
    EXPECT_EQ(foundation::toJSON(*requests[0].find("target")),
              "{\"host\":\"origin.test\",\"port\":" + std::to_string(tlsPort_) + ",\"isSSL\":true}");
    auto responses = calls(output, "didReceiveResponse");
    ASSERT_FALSE(responses.empty());
    EXPECT_EQ(text(responses[0], "uuid"), text(requests[0], "uuid"));
    EXPECT_EQ(integer(*responses[0].find("response")->get<Object>(), "status"), 200);

    // Each upstream connection is opened toward the origin, reports running totals of the HTTP text (not
    // of the TLS records) and closes once, all under one UUID.
    auto opened = calls(output, "didOpenConnection");
    ASSERT_EQ(opened.size(), 2u) << output;
    std::set<std::string> openedIDs, closedIDs;
    for (const auto& open : opened) {
        openedIDs.insert(text(open, "uuid"));
        EXPECT_EQ(text(open, "remoteAddress"), "[IPv4]127.0.0.1:" + std::to_string(tlsPort_));
        EXPECT_TRUE(text(open, "localAddress").starts_with("[IPv4]127.0.0.1:")) << text(open, "localAddress");
    }
    for (const auto& close : calls(output, "didCloseConnection")) closedIDs.insert(text(close, "uuid"));
    EXPECT_EQ(openedIDs.size(), 2u);
    EXPECT_EQ(closedIDs, openedIDs);
    std::int64_t bytesIn = 0, bytesOut = 0;
    for (const auto& update : calls(output, "didUpdateConnection")) {
        if (text(update, "uuid") != text(opened[0], "uuid")) continue;
        EXPECT_GE(integer(update, "bytesIn"), bytesIn) << "running totals";
        EXPECT_GE(integer(update, "bytesOut"), bytesOut);
        bytesIn = integer(update, "bytesIn");
        bytesOut = integer(update, "bytesOut");
    }
    EXPECT_GT(bytesIn, 5000) << "the response head and its 5000-byte body";
    EXPECT_LT(bytesIn, 5600) << "no handshake or record overhead";
    EXPECT_GT(bytesOut, 30);
    EXPECT_LT(bytesOut, 300) << "one request head";
}

TEST_F(InterceptionTest, HostListsChooseInterceptionOrABlindTunnel) {
    struct Case {
        std::string name;
        bool tlsProxyEnabled;
        Array include;
        Array exclude;
        std::string serverName;  // empty: the ClientHello carries none; the CONNECT host is always origin.test
        bool intercepted;
    };
    const Case cases[] = {
        {"an exclude match wins over include *", true, enabledItems({"*"}), enabledItems({"*.b.test"}), "a.b.test", false},
        {"the excluded pattern's parent stays included", true, enabledItems({"*"}), enabledItems({"*.b.test"}), "b.test", true},
        {"an empty include list intercepts nothing", true, {}, {}, "origin.test", false},
        {"a disabled include item intercepts nothing", true, Array{enabledItem("*", false)}, {}, "origin.test", false},
        {"interception switched off", false, enabledItems({"*"}), {}, "origin.test", false},
        {"a disabled exclude item excludes nothing", true, enabledItems({"*.test"}), Array{enabledItem("origin.test", false)},
         "origin.test", true},
        {"patterns match case-sensitively", true, enabledItems({"ORIGIN.test"}), {}, "origin.test", false},
        {"the server name decides, not the CONNECT host", true, enabledItems({"other.test"}), {}, "other.test", true},
        {"a CONNECT host match does not include another server name", true, enabledItems({"origin.test"}), {}, "other.test", false},
        {"without a server name the CONNECT host decides", true, enabledItems({"origin.*"}), {}, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host_.reset();
        // Verification is off: the origin's one certificate does not name every server name used here, and
        // only the choice is under test.
        startHost(Object{{"tlsProxyEnabled", c.tlsProxyEnabled}, {"tlsHostsInclude", c.include}, {"tlsHostsExclude", c.exclude},
                         {"certificateVerification", false}});
        auto shown = showCertificates(c.serverName);
        EXPECT_NE(shown.output.find("\r\n\r\nhello\n"), std::string::npos) << "the tunnel works either way\n" << shown.output;
        std::string leafName = c.serverName.empty() ? "origin.test" : c.serverName;
        if (c.intercepted) {
            EXPECT_NE(shown.output.find(" 0 s:O = Tarnwick, OU = Tarnwick, CN = " + leafName + "\n   i:O = Tarnwick CA"),
                      std::string::npos) << shown.output;
            EXPECT_NE(hostOutputWith("\"name\":\"httpsUpgradeComplete\"").find("httpsUpgradeComplete"), std::string::npos);
        } else {
            EXPECT_NE(shown.output.find(" 0 s:CN = origin.test\n   i:CN = origin.test\n"), std::string::npos) << shown.output;
            auto log = hostOutputWith("\"name\":\"passThroughUpgradeComplete\"");
            EXPECT_NE(log.find("passThroughUpgradeComplete"), std::string::npos);
            EXPECT_EQ(log.find("httpsUpgradeComplete"), std::string::npos);
        }
    }
}

TEST_F(InterceptionTest, OriginIsVerifiedByChainAndNameOnlyWhileVerificationIsOn) {
    struct Case {
        std::string name;
        bool originTrusted;
        bool verification;
        std::string host;
        bool passes;
    };
    const Case cases[] = {
        {"an untrusted origin is refused", false, true, "origin.test", false},
        {"an untrusted origin passes without verification", false, false, "origin.test", true},
        {"a trusted origin under another name is refused", true, true, "other.test", false},
        {"another name passes without verification", true, false, "other.test", true},
        {"an address its certificate does not name is refused", true, true, "127.0.0.1", false},
        {"a trusted origin under its own name passes", true, true, "origin.test", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host_.reset();
        startHost(Object{{"tlsProxyEnabled", true}, {"tlsHostsInclude", enabledItems({"*"})},
                         {"hostResolutions", everyTestNameIsLocal()}, {"certificateVerification", c.verification}},
                  c.originTrusted ? trustOrigin() : "");
        fetchCA();
        auto fetched = runCommand("curl -sS -m 20 -w '%{http_code}' --cacert " + path("ca.pem") + proxy() + "https://" +
                                  c.host + ":" + std::to_string(tlsPort_) + "/index.html 2>&1");
        auto log = hostOutputWith(c.passes ? "\"call\":\"didReceiveResponse\"" : "\"name\":\"tlsHandshakeFailed\"");
        if (c.passes) {
            EXPECT_EQ(fetched.output, "hello\n200");
            EXPECT_EQ(log.find("tlsHandshakeFailed"), std::string::npos);
        } else {
            // The request inside the tunnel is answered 502 with the reason.
            EXPECT_TRUE(fetched.output.ends_with("\n502")) << fetched.output;
            EXPECT_NE(fetched.output.find("The proxy could not verify the certificate of " + c.host + ":"), std::string::npos) << fetched.output;
            EXPECT_NE(log.find("\"name\":\"tlsHandshakeFailed\",\"text\""), std::string::npos) << log;
            EXPECT_NE(log.find("\"address\":\"" + c.host + ":" + std::to_string(tlsPort_) + ": "), std::string::npos) << log;
            // What the client got is recorded: the proxy's 502, never an answer of the origin.
            for (const auto& response : calls(hostOutputWith("\"call\":\"didReceiveResponse\""), "didReceiveResponse")) {
                EXPECT_EQ(integer(*response.find("response")->get<Object>(), "status"), 502);
            }
        }
    }
}

// Some clients (Go programs given a Host with a port) send "host:port" as their server name. No certificate
// names that, so it is taken as no name: the CONNECT host decides, and the origin is verified under it.
TEST_F(InterceptionTest, ServerNameWithAPortIsTakenAsNoName) {
    startHost(interceptEverything(), trustOrigin());
    auto shown = showCertificates("origin.test:" + std::to_string(tlsPort_));
    EXPECT_NE(shown.output.find(" 0 s:O = Tarnwick, OU = Tarnwick, CN = origin.test\n"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("\r\n\r\nhello\n"), std::string::npos) << shown.output;
    auto log = hostOutputWith("\"call\":\"didReceiveResponse\"");
    EXPECT_NE(log.find("\"name\":\"sniHostNameFallback\""), std::string::npos) << log;
    EXPECT_EQ(log.find("tlsHandshakeFailed"), std::string::npos);
}

TEST_F(InterceptionTest, ForceTLSCarriesPlainRequestsToTheOriginOverTLS) {
    startHost(Object{{"forceTLS", true}}, trustOrigin());
    // nginx's TLS port answers a plain request with 400; "hello" can only have come over TLS.
    EXPECT_EQ(curl("http://origin.test:" + std::to_string(tlsPort_) + "/index.html"), "hello\n");
    auto log = hostOutputWith("\"call\":\"didReceiveResponse\"");
    EXPECT_NE(log.find("\"name\":\"redirectedTLS\",\"text\":\"Redirected to TLS\",\"level\":1,\"address\":\"origin.test:" +
                       std::to_string(tlsPort_) + "\""),
              std::string::npos) << log;
    EXPECT_NE(log.find("\"name\":\"sslClientConnectionSuccess\""), std::string::npos);
    EXPECT_NE(log.find("\"target\":{\"host\":\"origin.test\",\"port\":" + std::to_string(tlsPort_) + ",\"isSSL\":true}"),
              std::string::npos);

    // Plain HTTP inside a CONNECT tunnel goes out over TLS as well; no server name was read, so none is logged.
    RawClient client(proxyPort_);
    client.send("CONNECT origin.test:" + std::to_string(tlsPort_) + " HTTP/1.1\r\nHost: origin.test\r\n\r\n");
    EXPECT_EQ(client.receive(19), "HTTP/1.0 200 OK\r\n\r\n");
    client.send("GET /index.html HTTP/1.1\r\nHost: origin.test\r\nConnection: close\r\n\r\n");
    auto response = client.receiveUntilClosed();
    EXPECT_TRUE(response.starts_with("HTTP/1.1 200 OK\r\n")) << response;
    EXPECT_TRUE(response.ends_with("\r\n\r\nhello\n")) << response;
    log = hostOutputWith("\"name\":\"httpsUpgradeComplete\"");
    EXPECT_NE(log.find("\"name\":\"sniParsingInvalid\""), std::string::npos);
    EXPECT_NE(log.find("\"name\":\"redirectedTLS\",\"text\":\"Redirected to TLS\",\"level\":1,\"address\":null"),
              std::string::npos) << log;
}

// A real browser's ClientHello (GREASE, many extensions, post-quantum key shares that span more than
// one TCP segment) passes the server-name reader, and the browser accepts the leaf once the CA is trusted.
TEST_F(InterceptionTest, HeadlessChromiumLoadsAnInterceptedPage) {
    for (const char* program : {"chromium", "certutil"}) {
        if (!tarn::test::haveProgram(program)) GTEST_SKIP() << program << " is not installed (Debian chromium, libnss3-tools)";
    }
    writeText(directory_ / "www" / "page.html", "<html><body><p id=\"greeting\">intercepted page</p></body></html>");
    startHost(Object{{"tlsProxyEnabled", true}, {"tlsHostsInclude", enabledItems({"origin.test"})}}, trustOrigin());
    fetchCA();
    // Chromium on Linux trusts the roots of the NSS database in its home directory.
    fs::create_directories(directory_ / "home" / ".pki" / "nssdb");
    std::string database = "sql:" + path("home") + "/.pki/nssdb";
    auto trusted = runCommand("certutil -d " + database + " -N --empty-password && certutil -d " + database +
                              " -A -n tarnwick -t C,, -i " + path("ca.pem") + " 2>&1");
    ASSERT_EQ(trusted.exitStatus, 0) << trusted.output;

    auto browser = runCommand(
        "HOME=" + path("home") + " timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-background-networking"
        " --disable-component-update --disable-sync --no-first-run --proxy-server=http://127.0.0.1:" + std::to_string(proxyPort_) +
        " '--proxy-bypass-list=<-loopback>' --user-data-dir=" + path("profile") + " --dump-dom " + tlsURL("/page.html") +
        " 2>" + path("chromium.log"));
    EXPECT_NE(browser.output.find("<p id=\"greeting\">intercepted page</p>"), std::string::npos)
        << browser.output << tarn::test::readFile(directory_ / "chromium.log");

    auto log = hostOutputWith("\"uri\":\"/page.html\"");
    EXPECT_NE(log.find("\"name\":\"sniHostnameParsed\",\"text\":\"Parsed hostname from SNI extension\",\"level\":0,"
                       "\"address\":\"origin.test\""),
              std::string::npos) << log;
    EXPECT_NE(log.find("\"name\":\"httpsUpgradeComplete\""), std::string::npos);
    // The page's request is recorded (beside whatever the browser asked hosts it could not reach for).
    auto requests = calls(log, "didReceiveRequest");
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                            [](const Object& call) { return text(*call.find("request")->get<Object>(), "uri") == "/page.html"; }));
}

}  // namespace
