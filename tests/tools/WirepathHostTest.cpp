// wirepath-host on loopback between curl or openssl and an nginx origin, all started and stopped
// here. Origin names are mapped with hostResolutions, so no test needs DNS.

#include "tools/HostTestFixture.h"

namespace {

using namespace host_test;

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

TEST_F(WirepathHostTest, AnOriginsAnswerBeforeTheUploadEndsReachesTheClient) {
    startHost();
    // nginx refuses a body over 1 MiB with 413 as soon as it has read the request head.
    writeText(directory_ / "upload.bin", std::string(3 * 1024 * 1024, 'u'));
    auto status = curl("-H 'Expect:' --data-binary @" + path("upload.bin") + " -o /dev/null -w '%{http_code}' " + plainURL("/index.html"));
    EXPECT_EQ(status, "413");
    auto log = hostOutputWith("\"call\":\"didReceiveResponse\"");
    EXPECT_NE(log.find("\"status\":413"), std::string::npos) << log;
    EXPECT_EQ(log.find("websocketUpgraderIncorrectState"), std::string::npos) << log;
}

// The same answer to a client that gives up its upload once it has it: the exchange is recorded, the
// request with the bytes that arrived and without an end.
TEST_F(WirepathHostTest, AnUploadGivenUpAfterItsAnswerIsStillRecorded) {
    startHost();
    {
        RawClient client(proxyPort_);
        // A first request sets the connection up, so the upload's head goes upstream at once.
        client.send("GET " + plainURL("/index.html") + " HTTP/1.1\r\nHost: origin.test\r\n\r\n");
        ASSERT_TRUE(client.receiveUntil("\r\n\r\nhello\n").ends_with("\r\n\r\nhello\n"));
        client.send("POST " + plainURL("/index.html") + " HTTP/1.1\r\nHost: origin.test\r\nContent-Length: 3145728\r\n\r\n" +
                    std::string(5000, 'u'));
        std::string answer = client.receiveUntil("</html>");
        ASSERT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer;
        ASSERT_NE(answer.find("</html>"), std::string::npos) << "the whole answer: " << answer;
    }  // and goes
    auto log = hostOutputWith("\"status\":413");
    auto lineWith = [&](const std::string& text) {
        const std::size_t at = log.find(text);
        if (at == std::string::npos) return std::string();
        const std::size_t start = log.rfind('\n', at) + 1;
        return log.substr(start, log.find('\n', at) - start);
    };
    const std::string request = lineWith("\"method\":\"POST\"");
    const std::string response = lineWith("\"status\":413");
    ASSERT_TRUE(request.starts_with("{\"call\":\"didReceiveRequest\",\"uuid\":")) << log;
    ASSERT_TRUE(response.starts_with("{\"call\":\"didReceiveResponse\",\"uuid\":")) << log;
    EXPECT_LT(log.find(request), log.find(response));
    EXPECT_EQ(request.substr(36, 36), response.substr(37, 36)) << "one transaction";
    EXPECT_NE(request.find("\"countOfRequestBodyBytesSent\":5000"), std::string::npos) << request;
    EXPECT_EQ(request.find("requestEndDate"), std::string::npos) << request;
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

    // Without that trust the origin's handshake fails: logged, and the client's request is answered 502
    // with the reason.
    host_.reset();
    startHost(intercept);
    auto refused = fetch();
    EXPECT_NE(refused.output.find("The proxy could not verify the certificate of origin.test:"), std::string::npos) << refused.output;
    EXPECT_NE(hostOutputWith("\"name\":\"tlsHandshakeFailed\"").find("\"address\":\"origin.test:" + std::to_string(tlsPort_) + ": "),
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

// SIGTERM, and a hang-up (the terminal closed), stop the proxy as Ctrl-C does.
TEST_F(WirepathHostTest, StopsCleanlyOnSigtermAndHangUp) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        startHost();
        auto pidText = runCommand("pgrep -f -o -- '--options " + path("options.json") + "'").output;
        ASSERT_FALSE(pidText.empty());
        ::kill(std::stoi(pidText), signal);
        EXPECT_NE(hostOutputWith("\"name\":\"proxyStopped\"").find("proxyStopped"), std::string::npos);
        host_.reset();
    }
}

// Ctrl-C while a download is under way and while a request waits for an origin that never answers (a Python
// origin that trickles its body, and one that stays silent): before the host exits it prints both exchanges'
// ends as their clients had them (the status and the bytes that arrived, without a responseEndDate; the
// proxy's 502) and for each a log item naming host:port and why.
TEST_F(WirepathHostTest, CtrlCEndsEveryExchangeUnderWayInItsRecord) {
    PeerProcess faultyOrigin({tarn::test::python(), (tarn::test::sourceDir() / "tests/Wirepath/fixtures/faulty_origin.py").string(),
                              path("origin-events")});
    std::string port = faultyOrigin.readUntil("\n");
    port.erase(port.find_last_not_of("\r\n") + 1);
    ASSERT_FALSE(port.empty());
    const std::string origin = "127.0.0.1:" + port;
    startHost();
    auto background = [&](const std::string& command) {
        return std::make_unique<PeerProcess>(std::vector<std::string>{"/bin/sh", "-c", "exec " + command + " 2>/dev/null"});
    };
    auto download = background("curl -s -m 60" + proxy() + "-o " + path("download") + " http://" + origin + "/slow");
    auto waiting = background("curl -s -m 60" + proxy() + "-o " + path("answer") + " -w '%{http_code}' http://" + origin +
                              "/silent > " + path("status"));
    const std::string opened = fileTextOnce(path("origin-events"), [&](const std::string& events) {
        return events.find("open /silent") != std::string::npos && fs::exists(path("download")) &&
               fs::file_size(path("download")) >= 100000;
    });
    ASSERT_NE(opened.find("open /silent"), std::string::npos) << opened;
    ASSERT_GE(fs::file_size(path("download")), 100000u);

    auto pidText = runCommand("pgrep -f -o -- '--options " + path("options.json") + "'").output;
    ASSERT_FALSE(pidText.empty());
    ::kill(std::stoi(pidText), SIGINT);
    const std::string log = hostOutputWith("\"name\":\"proxyStopped\"");
    auto lineWith = [&](const std::string& text) {
        const std::size_t at = log.find(text);
        if (at == std::string::npos) return std::string();
        const std::size_t start = log.rfind('\n', at) + 1;
        return log.substr(start, log.find('\n', at) - start);
    };
    const std::string answered = lineWith("\"status\":502");
    ASSERT_TRUE(answered.starts_with("{\"call\":\"didReceiveResponse\"")) << log;
    EXPECT_NE(answered.find("\"_0\":\"dGhlIHByb3h5IHN0b3BwZWQK\""), std::string::npos) << "\"the proxy stopped\\n\": " << answered;
    EXPECT_NE(log.find("\"address\":\"" + origin + ": no response: the proxy stopped\""), std::string::npos) << log;

    const std::string cut = lineWith("\"status\":200");
    ASSERT_TRUE(cut.starts_with("{\"call\":\"didReceiveResponse\"")) << log;
    EXPECT_EQ(cut.find("responseEndDate"), std::string::npos) << cut;
    const std::string counted = "\"countOfResponseBodyBytesReceived\":";
    const std::size_t countAt = cut.find(counted);
    ASSERT_NE(countAt, std::string::npos) << cut;
    const long arrived = std::stol(cut.substr(countAt + counted.size()));
    EXPECT_GE(arrived, 100000);
    EXPECT_LT(arrived, 300000);
    EXPECT_NE(log.find(origin + ": the response ended early (the proxy stopped); " + std::to_string(arrived) +
                       " of 300000 body bytes arrived"),
              std::string::npos)
        << log;
    EXPECT_LT(log.find(cut), log.find("\"name\":\"proxyStopped\"")) << "reported before the stop ended";

    // The client had the proxy's answer that was recorded.
    EXPECT_EQ(fileTextOnce(path("status"), [](const std::string& text) { return text == "502"; }), "502");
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

// Options nested 100,000 deep are a bad options file, not a stack overflow; --help answers the usage; an unknown
// option, a missing value and a path that looks like an option are refused with the usage. None starts a proxy.
TEST(WirepathHostArgumentsTest, HostileOptionsAndArgumentsExitWithStatus2) {
    tarn::test::ScratchDirectory directory;
    const std::size_t depth = 100000;
    writeText(directory.path() / "deep.json", std::string(depth, '[') + std::string(depth, ']'));
    writeText(directory.path() / "deep-object.json", "{\"listenerPort\":" + std::string(depth, '[') + std::string(depth, ']') + "}");
    const std::string host = std::string(WIREPATH_HOST) + " --ca-dir " + (directory.path() / "ca").string();
    struct Case {
        std::string arguments;
        int status;
        std::string says;
    };
    const std::vector<Case> cases{
        {"--options " + (directory.path() / "deep.json").string(), 2, "The JSON is nested too deeply."},
        {"--options " + (directory.path() / "deep-object.json").string(), 2, "The JSON is nested too deeply."},
        {"--help", 0, "usage: wirepath-host [--options FILE]"},
        {"--verbose", 2, "unknown option --verbose\nusage: wirepath-host"},
        {"--options", 2, "--options takes a value\nusage:"},
        {"--options --quiet", 2, "--options takes a path, not \"--quiet\""},
        {"--ca-dir -x --quiet", 2, "--ca-dir takes a path"},
    };
    for (const Case& c : cases) {
        const auto result = runCommand(host + " " + c.arguments + " </dev/null");
        EXPECT_EQ(result.exitStatus, c.status) << c.arguments << "\n" << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << c.arguments << "\n" << result.output;
        EXPECT_EQ(result.output.find("proxyStarted"), std::string::npos) << c.arguments;
    }
    EXPECT_FALSE(fs::exists(directory.path() / "--quiet"));
}

}  // namespace
