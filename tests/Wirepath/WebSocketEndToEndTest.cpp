// WebSocket traffic seen from outside: wirepath-host between a python3-websockets client and echo
// server on loopback, its delegate's JSON lines read back. "origin.test" is mapped with
// hostResolutions, so no test needs DNS.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "EndToEndTesting.h"
#include "Platform/Foundation/JSON.h"
#include "net/PeerProcess.h"
#include "support/CommandPeers.h"
#include "support/TestPaths.h"

namespace wirepath {
namespace {

namespace fs = std::filesystem;
using foundation::Object;
using foundation::Value;
using test::PeerProcess;
using test::contentsOf;

void writeText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

const Value* field(const Value& object, std::string_view key) { return object.get<Object>()->find(key); }

class WebSocketEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (tarn::test::runCommand(tarn::test::python() + " -c 'import websockets' 2>/dev/null").exitStatus != 0)
            GTEST_SKIP() << "python3-websockets is not installed";
        directory_ = fs::temp_directory_path() / ("wirepath-websocket-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory_);
        fs::create_directories(directory_);
    }
    void TearDown() override {
        host_.reset();
        origin_.reset();
        if (!directory_.empty()) fs::remove_all(directory_);
    }

    std::string path(const std::string& name) const { return (directory_ / name).string(); }
    static std::string peers() { return (tarn::test::testDataDir() / "fixtures" / "websocket-peers.py").string(); }

    void startOrigin(bool tls) {
        originPort_ = test::freeLoopbackPort();
        std::vector<std::string> command{tarn::test::python(), peers(), "server", std::to_string(originPort_)};
        if (tls) {
            auto made = tarn::test::runCommand(
                "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=origin.test"
                " -addext subjectAltName=DNS:origin.test -keyout " + path("origin.key") + " -out " + path("origin.pem") +
                " 2>/dev/null");
            ASSERT_EQ(made.exitStatus, 0);
            command.insert(command.end(), {"--cert", path("origin.pem"), "--key", path("origin.key")});
        }
        origin_ = std::make_unique<PeerProcess>(command);
        auto said = origin_->readUntil("listening");
        ASSERT_NE(said.find("listening"), std::string::npos) << said;
    }

    // The shipped defaults with a free listener port, origin.test resolved to 127.0.0.1, and `changes`.
    void startHost(Object changes, const std::string& environment = "") {
        std::ifstream defaults(tarn::test::sourceDir() / "tools" / "default-options.json");
        std::stringstream text;
        text << defaults.rdbuf();
        Value options = foundation::parseJSON(text.str());
        auto& object = *options.get<Object>();
        proxyPort_ = test::freeLoopbackPort();
        object.set("listenerPort", std::int64_t{proxyPort_});
        object.set("hostResolutions", foundation::Array{Object{{"host", "origin.test"}, {"resolution", "127.0.0.1"}, {"isEnabled", true}}});
        object.set("fileStorageURL", "file://" + path("bodies") + "/");
        for (const auto& [key, value] : changes) object.set(key, value);
        writeText(directory_ / "options.json", foundation::toJSON(options));
        const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "../../tools/wirepath-host";
        ASSERT_TRUE(fs::exists(program)) << program;
        // Its output goes to a file: a pipe nobody drains would stall the proxy's event loops.
        host_ = std::make_unique<PeerProcess>(std::vector<std::string>{
            "/bin/sh", "-c",
            environment + "exec " + program.string() + " --options " + path("options.json") + " --ca-dir " + path("ca") +
                " >" + path("host.log") + " 2>&1"});
        ASSERT_NE(hostOutputWith("\"name\":\"proxyStarted\"").find("proxyStarted"), std::string::npos);
    }

    std::string hostOutputWith(const std::string& text) {
        std::string output;
        for (int attempt = 0; attempt < 200; ++attempt) {
            output = contentsOf(path("host.log"));
            if (output.find(text) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return output;
    }

    std::string converse(const std::string& url, const std::string& extra = "") {
        return tarn::test::runCommand(tarn::test::python() + " " + peers() + " client " + url + " --proxy " +
                                      std::to_string(proxyPort_) + extra + " 2>&1")
            .output;
    }

    // The WebSocket reports the host printed, once the close has been.
    std::vector<Value> webSocketReports() {
        std::vector<Value> reports;
        std::istringstream lines(hostOutputWith("\"call\":\"didCloseWebSocket\""));
        for (std::string line; std::getline(lines, line);) {
            if (line.find("WebSocket") == std::string::npos || line.front() != '{') continue;
            Value report = foundation::parseJSON(line);
            if (field(report, "call")->get<std::string>()->find("WebSocket") != std::string::npos) reports.push_back(report);
        }
        return reports;
    }

    // The conversation of websocket-peers.py: four messages, each echoed.
    void expectConversationRecorded(bool isSSL) {
        auto reports = webSocketReports();
        ASSERT_EQ(reports.size(), 10u) << contentsOf(path("host.log"));
        EXPECT_EQ(*field(reports.front(), "call")->get<std::string>(), "didOpenWebSocket");
        EXPECT_EQ(*field(reports.front(), "uri")->get<std::string>(), "/chat");
        auto target = foundation::toJSON(*field(reports.front(), "target"));
        EXPECT_EQ(target, "{\"host\":\"origin.test\",\"port\":" + std::to_string(originPort_) + ",\"isSSL\":" +
                              (isSSL ? "true" : "false") + "}");
        EXPECT_EQ(*field(reports.back(), "call")->get<std::string>(), "didCloseWebSocket");
        const std::int64_t sizes[] = {5, 256, 10, 100000};
        for (std::size_t i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            const Value& report = reports[1 + i];
            EXPECT_EQ(*field(report, "call")->get<std::string>(), "didReceiveWebSocketMessage");
            EXPECT_EQ(*field(report, "isFromClient")->get<bool>(), i % 2 == 0) << "each message, then its echo";
            EXPECT_EQ(*field(report, "size")->get<std::int64_t>(), sizes[i / 2]);
            EXPECT_EQ(*field(report, "uuid")->get<std::string>(), *field(reports.front(), "uuid")->get<std::string>());
        }
        EXPECT_EQ(foundation::toJSON(*field(reports[5], "data")), "\"ZnJhZ21lbnRlZA==\"") << "\"fragmented\", once";
    }

    fs::path directory_;
    std::uint16_t originPort_ = 0;
    std::uint16_t proxyPort_ = 0;
    std::unique_ptr<PeerProcess> origin_;
    std::unique_ptr<PeerProcess> host_;
};

TEST_F(WebSocketEndToEndTest, PlainConversationIsRelayedAndRecordedMessageByMessage) {
    startOrigin(false);
    startHost(Object{{"writeWebSockets", true}});
    EXPECT_EQ(converse("ws://origin.test:" + std::to_string(originPort_) + "/chat"), "ok\n");
    expectConversationRecorded(false);
    EXPECT_NE(contentsOf(path("host.log")).find("\"name\":\"websocketUpgraded\""), std::string::npos);
}

TEST_F(WebSocketEndToEndTest, WithWriteWebSocketsOffOnlyOpenAndCloseAreReported) {
    startOrigin(false);
    startHost(Object{{"writeWebSockets", false}});
    EXPECT_EQ(converse("ws://origin.test:" + std::to_string(originPort_) + "/chat"), "ok\n");
    auto reports = webSocketReports();
    ASSERT_EQ(reports.size(), 2u) << contentsOf(path("host.log"));
    EXPECT_EQ(*field(reports[0], "call")->get<std::string>(), "didOpenWebSocket");
    EXPECT_EQ(*field(reports[1], "call")->get<std::string>(), "didCloseWebSocket");
}

// wss through an intercepted CONNECT: the client trusts the engine's authority, the engine the origin's
// certificate.
TEST_F(WebSocketEndToEndTest, SecureConversationThroughAnInterceptedTunnelIsRecorded) {
    startOrigin(true);
    startHost(Object{{"writeWebSockets", true},
                     {"tlsProxyEnabled", true},
                     {"tlsHostsInclude", foundation::Array{Object{{"name", "origin.test"}, {"isEnabled", true}}}}},
              "export SSL_CERT_FILE=" + path("origin.pem") + "; ");
    auto fetched = tarn::test::runCommand("curl -sS -m 20 -x http://127.0.0.1:" + std::to_string(proxyPort_) + " -o " +
                                          path("ca.der") + " http://wirepath.internal/ca.der && openssl x509 -inform der -in " +
                                          path("ca.der") + " -out " + path("ca.pem"));
    ASSERT_EQ(fetched.exitStatus, 0) << fetched.output;
    EXPECT_EQ(converse("wss://origin.test:" + std::to_string(originPort_) + "/chat", " --cafile " + path("ca.pem")), "ok\n");
    expectConversationRecorded(true);
}

}  // namespace
}  // namespace wirepath
