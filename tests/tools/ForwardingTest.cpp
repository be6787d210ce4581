// How wirepath-host forwards HTTP/1.1 as a proxy: requests routed each by its own target on a kept-alive
// connection, framing owed to HEAD and HTTP/1.0 clients, 1xx answers, unreachable upstreams, any method,
// hop-by-hop fields, and tunnels to servers that speak first. Peers: curl, nginx, a Python origin.

#include "tools/HostTestFixture.h"

namespace {

using namespace host_test;

class ForwardingTest : public WirepathHostTest {
protected:
    void SetUp() override {
        WirepathHostTest::SetUp();
        if (IsSkipped()) return;
        auto script = (tarn::test::testDataDir() / "fixtures" / "forwarding_origin.py").string();
        pythonPort_ = freeLoopbackPort();
        bannerPort_ = freeLoopbackPort();
        python_ = std::make_unique<PeerProcess>(std::vector<std::string>{tarn::test::python(), script, std::to_string(pythonPort_),
                                                                         std::to_string(bannerPort_)});
        ASSERT_TRUE(waitForListener(pythonPort_) && waitForListener(bannerPort_));
        startHost();
    }
    void TearDown() override {
        python_.reset();
        WirepathHostTest::TearDown();
    }
    std::string pythonURL(const std::string& path) const { return "http://origin.test:" + std::to_string(pythonPort_) + path; }

    std::uint16_t pythonPort_ = 0;
    std::uint16_t bannerPort_ = 0;
    std::unique_ptr<PeerProcess> python_;
};

TEST_F(ForwardingTest, EveryRequestOnAConnectionGoesToItsOwnOriginInOriginForm) {
    auto fetched = runCommand("curl -sS -m 20" + proxy() + "-w ' [%{num_connects}]\\n' " + plainURL("/index.html") + " " +
                              pythonURL("/echo?x=1") + " " + plainURL("/index.html") + " 2>&1");
    EXPECT_EQ(fetched.output, "hello\n [1]\nGET /echo?x=1 host=origin.test:" + std::to_string(pythonPort_) +
                                  " fields=accept,host,user-agent [0]\nhello\n [0]\n")
        << "one client connection, three answers from two origins";
    auto log = hostOutputWith("/echo?x=1");
    log = fileTextOnce(directory_ / "host.log", [](const std::string& text) {
        std::size_t count = 0;
        for (auto at = text.find("\"call\":\"didReceiveResponse\""); at != std::string::npos; at = text.find("\"call\":\"didReceiveResponse\"", at + 1)) ++count;
        return count >= 3;
    });
    // Each exchange is recorded under its own target.
    EXPECT_NE(log.find("\"port\":" + std::to_string(pythonPort_)), std::string::npos) << log;
    EXPECT_NE(log.find("\"port\":" + std::to_string(plainPort_)), std::string::npos) << log;
}

TEST_F(ForwardingTest, TheTargetWinsOverHostAndHopByHopFieldsStayBehind) {
    auto echoed = curl("-H 'Host: elsewhere.test' -H 'Connection: X-Secret, keep-alive' -H 'X-Secret: 1' -H 'Keep-Alive: 5' "
                       "-H 'TE: trailers' -H 'Proxy-Connection: keep-alive' -H 'Trailer: X-T' " + pythonURL("/echo"));
    EXPECT_EQ(echoed, "GET /echo host=origin.test:" + std::to_string(pythonPort_) + " fields=accept,connection,host,user-agent");
}

TEST_F(ForwardingTest, AnyMethodTokenIsCarriedAndRecordedAsSent) {
    for (std::string method : {"QUERY", "FOO", "get"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(curl("-X " + method + " " + pythonURL("/m")).substr(0, method.size() + 3), method + " /m");
        EXPECT_NE(hostOutputWith("\"method\":\"" + method + "\"").find("\"method\":\"" + method + "\""), std::string::npos);
    }
}

TEST_F(ForwardingTest, BodilessAndHTTP10AnswersCarryNoChunkedFraming) {
    const std::string host = "Host: origin.test:" + std::to_string(pythonPort_) + "\r\n";
    {
        // HEAD answered "Transfer-Encoding: chunked", then a GET on the same connection.
        RawClient client(proxyPort_);
        client.send("HEAD " + pythonURL("/chunked") + " HTTP/1.1\r\n" + host + "\r\nGET " + pythonURL("/chunked") +
                    " HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n");
        auto answers = client.receiveUntilClosed();
        auto second = answers.find("HTTP/1.1 200", 1);
        ASSERT_NE(second, std::string::npos) << answers;
        EXPECT_TRUE(answers.substr(0, second).ends_with("\r\n\r\n")) << answers;
        EXPECT_EQ(answers.substr(0, second).find("0\r\n\r\n"), std::string::npos) << "no last chunk after HEAD: " << answers;
        EXPECT_TRUE(answers.ends_with("\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n")) << answers;
    }
    {
        // An HTTP/1.0 client in absolute form without Host: no Transfer-Encoding, the close ends the body.
        RawClient client(proxyPort_);
        client.send("GET " + pythonURL("/chunked") + " HTTP/1.0\r\n\r\n");
        auto answer = client.receiveUntilClosed();
        EXPECT_TRUE(answer.starts_with("HTTP/1.0 200 OK\r\n")) << answer;
        EXPECT_EQ(answer.find("ransfer-"), std::string::npos) << answer;
        EXPECT_TRUE(answer.ends_with("\r\n\r\nhello world")) << answer;
    }
}

TEST_F(ForwardingTest, InterimAnswersReachTheClientSoExpectContinueDoesNotWait) {
    writeText(directory_ / "upload.bin", std::string(200000, 'u'));
    auto started = std::chrono::steady_clock::now();
    auto answered = runCommand("curl -sS -m 40 --expect100-timeout 30 -H 'Expect: 100-continue' -w ' %{http_code}' --data-binary @" +
                               path("upload.bin") + proxy() + pythonURL("/upload") + " 2>&1");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "the 100 Continue came through";
    EXPECT_TRUE(answered.output.starts_with("POST /upload")) << answered.output;
    EXPECT_TRUE(answered.output.ends_with(" 200")) << answered.output;
    // Only the final answer is recorded as the response.
    auto log = hostOutputWith("\"call\":\"didReceiveResponse\"");
    EXPECT_EQ(log.find("\"status\":100"), std::string::npos) << log;
}

// A request held whole for interception: the proxy answers "100 Continue" itself, or the body it
// waits for would never come.
TEST_F(ForwardingTest, AHeldRequestWhoseClientAwaitsContinueIsNotDeadlocked) {
    host_.reset();
    startHost(Object{{"interceptRequests", true}});
    writeText(directory_ / "upload.bin", std::string(3000, 'u'));
    auto started = std::chrono::steady_clock::now();
    auto answered = runCommand("curl -sS -m 40 --expect100-timeout 30 -H 'Expect: 100-continue' --data-binary @" +
                               path("upload.bin") + proxy() + pythonURL("/held") + " 2>&1");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_TRUE(answered.output.starts_with("POST /held")) << answered.output;
    EXPECT_NE(hostOutputWith("interceptedRequest").find("interceptedRequest"), std::string::npos);
}

TEST_F(ForwardingTest, AnUnreachableUpstreamIsAnsweredBadGatewayWithItsReason) {
    struct Case {
        std::string name;
        std::string url;
    };
    const Case cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/"},
        {"unknown host", "http://no-such-host.invalid/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answered = runCommand("curl -sS -m 20 -w '%{http_code}'" + proxy() + c.url + " 2>&1");
        EXPECT_TRUE(answered.output.ends_with("\n502")) << answered.output;
        EXPECT_GT(answered.output.size(), 5u) << "the reason is the body";
    }
    // A CONNECT to an unreachable target is refused instead of answered 200.
    RawClient client(proxyPort_);
    client.send("CONNECT 127.0.0.1:" + std::to_string(freeLoopbackPort()) + " HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(client.receiveUntilClosed().starts_with("HTTP/1.1 502 Bad Gateway\r\n"));
}

TEST_F(ForwardingTest, AClientThatGivesUpClosesItsUpstreamConnection) {
    auto gaveUp = runCommand("curl -sS -m 1" + proxy() + pythonURL("/silent") + " 2>&1");
    EXPECT_NE(gaveUp.exitStatus, 0);
    // The upstream connection's close is reported long before the origin's 30 s are up.
    auto log = hostOutputWith("\"call\":\"didCloseConnection\"");
    EXPECT_NE(log.find("\"call\":\"didCloseConnection\""), std::string::npos) << log;
}

TEST_F(ForwardingTest, TunnelsToServersThatSpeakFirstOrSpeakNeitherTLSNorHTTPAreRelayedBlind) {
    const std::string connect = "CONNECT origin.test:" + std::to_string(bannerPort_) + " HTTP/1.1\r\n\r\n";
    {
        RawClient client(proxyPort_);
        client.send(connect);
        // The reply, then after the client's second of silence the server's banner.
        EXPECT_EQ(client.receive(19 + 12), "HTTP/1.0 200 OK\r\n\r\n220 banner\r\n");
        client.send("ping\n");
        EXPECT_EQ(client.receive(5), "ping\n");
    }
    {
        RawClient client(proxyPort_);
        client.send(connect);
        EXPECT_EQ(client.receive(19), "HTTP/1.0 200 OK\r\n\r\n");
        client.send(std::string("\x01\x02 raw bytes\n", 13));
        EXPECT_EQ(client.receive(12 + 13), "220 banner\r\n" + std::string("\x01\x02 raw bytes\n", 13));
    }
}

}  // namespace
