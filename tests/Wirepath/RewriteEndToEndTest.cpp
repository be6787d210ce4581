// Match-and-replace and held messages seen from outside: wirepath-host between curl and origins nobody
// here wrote (nginx with gzip, Python's http.server echoing what it received), all on loopback.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "EndToEndTesting.h"
#include "Platform/Foundation/JSON.h"
#include "support/Nginx.h"
#include "support/CommandPeers.h"
#include "support/TestPaths.h"
#include "wirepath/ProxyOptions.h"

namespace wirepath {
namespace {

using namespace std::chrono_literals;
using foundation::Value;
namespace fs = std::filesystem;
using Action = Rewrite::Request::Action;
using ResponseAction = Rewrite::Response::Action;
using test::Background;
using test::contentsOf;
using test::eventually;

struct CurlResult {
    int exitStatus = -1;
    std::string head;  // the response head curl received, CR LF line ends
    std::string body;
};

// The echo origin, nginx serving a gzip-compressed file chunked, and a host started with the test's options.
class RewritingProxy : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/wirepath-rewrite-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        scratch_ = pattern;
        origin_.emplace(tarn::test::python() + " " + (tarn::test::testDataDir() / "fixtures/echo_origin.py").string() +
                        " > " + (scratch_ / "origin-port").string());
        ASSERT_TRUE(eventually([&] { return contentsOf(scratch_ / "origin-port").find('\n') != std::string::npos; }));
        originPort_ = std::stoi(contentsOf(scratch_ / "origin-port"));
        options_ = test::shippedOptions(scratch_ / "bodies");
        options_.listenerPort = 0;
    }
    void TearDown() override {
        host_.reset();
        origin_.reset();
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }

    Rewrite& addRule(Action request, ResponseAction response, std::optional<std::string> uri) {
        Rewrite rule;
        rule.isEnabled = true;
        rule.match.host = "127.0.0.1:*";
        rule.match.uri = std::move(uri);
        rule.requestAction = request;
        rule.responseAction = response;
        options_.rewrites.push_back(rule);
        return options_.rewrites.back();
    }

    void startHost(const std::string& interceptCommand = {}) {
        const fs::path optionsFile = scratch_ / "options.json";
        std::ofstream(optionsFile) << options_.json();
        const fs::path host = fs::read_symlink("/proc/self/exe").parent_path() / "../../tools/wirepath-host";
        std::string command = host.string() + " --options " + optionsFile.string() + " --ca-dir " + (scratch_ / "ca").string();
        if (!interceptCommand.empty()) command += " --intercept-command '" + interceptCommand + "'";
        host_.emplace(command + " > " + (scratch_ / "host.jsonl").string());
        std::string address;
        ASSERT_TRUE(eventually([&] {
            for (const Value& line : lines()) {
                if (text(line, "name") == "proxyStarted") address = text(line, "address");
            }
            return !address.empty();
        })) << "the host did not start";
        proxyPort_ = std::stoi(address.substr(address.rfind(':') + 1));
    }

    std::string originURL(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(originPort_) + std::string(path);
    }

    // curl through the proxy; `arguments` are fixed text of the test's own.
    CurlResult curl(const std::string& arguments) {
        const fs::path head = scratch_ / "curl-head", body = scratch_ / "curl-body";
        fs::remove(head);
        fs::remove(body);
        const std::string command = "curl -s --max-time 20 -D " + head.string() + " -o " + body.string() +
                                    " -x http://127.0.0.1:" + std::to_string(proxyPort_) + " " + arguments;
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contentsOf(head), contentsOf(body)};
    }

    std::vector<std::string> loggedEventNames() const {
        std::vector<std::string> names;
        for (const Value& line : lines()) {
            if (text(line, "call") == "log") names.push_back(text(line, "name"));
        }
        return names;
    }
    bool logged(const std::string& name) const {
        return eventually([&] {
            auto names = loggedEventNames();
            return std::find(names.begin(), names.end(), name) != names.end();
        });
    }

    ProxyOptions options_;
    fs::path scratch_;

private:
    static std::string text(const Value& line, std::string_view key) {
        const Value* found = line.get<foundation::Object>()->find(key);
        const std::string* value = found ? found->get<std::string>() : nullptr;
        return value ? *value : std::string();
    }
    std::vector<Value> lines() const {
        std::vector<Value> parsed;
        std::istringstream in(contentsOf(scratch_ / "host.jsonl"));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '}') parsed.push_back(foundation::parseJSON(line));
        }
        return parsed;
    }

    int originPort_ = 0;
    int proxyPort_ = 0;
    std::optional<Background> origin_;
    std::optional<Background> host_;
};

TEST_F(RewritingProxy, LocalResponseAndDropNeverReachTheOrigin) {
    auto& respond = addRule(Action::respond, ResponseAction::forward, "/local");
    respond.requestResponse = {.status = 418, .headers = {{"X-Local", "yes"}, {"Content-Length", "1"}},
                               .bodyData = {'t', 'e', 'a', '\n'}};
    addRule(Action::drop, ResponseAction::forward, "/dropped");
    startHost();

    auto local = curl(originURL("/local"));
    EXPECT_EQ(local.exitStatus, 0);
    EXPECT_TRUE(local.head.starts_with("HTTP/1.1 418")) << local.head;
    EXPECT_NE(local.head.find("X-Local: yes\r\n"), std::string::npos) << local.head;
    EXPECT_NE(local.head.find("content-length: 4\r\n"), std::string::npos) << local.head;
    EXPECT_EQ(local.body, "tea\n");
    // HEAD gets the length and no body; curl would wait for body bytes that are not there.
    auto head = curl("-I " + originURL("/local"));
    EXPECT_EQ(head.exitStatus, 0);
    EXPECT_NE(head.head.find("content-length: 4\r\n"), std::string::npos) << head.head;

    EXPECT_EQ(curl(originURL("/dropped")).exitStatus, 52);  // empty reply from server
    EXPECT_TRUE(logged("sentLocalResponse"));
    EXPECT_TRUE(logged("matchedRequestResponded"));
    EXPECT_TRUE(logged("matchedRequestDropped"));
}

// Local answers go out with the registered reason phrase; a status outside 100 to 599 from a stored
// rule is answered 500 and the rule is logged.
TEST_F(RewritingProxy, LocalAnswersCarryReasonPhrasesAndStatusesWithinRange) {
    struct Case {
        std::string path;
        std::int64_t status;
        std::string statusLine;
    };
    const Case cases[] = {
        {"/conflict", 409, "HTTP/1.1 409 Conflict\r\n"},
        {"/unprocessable", 422, "HTTP/1.1 422 Unprocessable Content\r\n"},
        {"/many", 429, "HTTP/1.1 429 Too Many Requests\r\n"},
        {"/too-large", 999, "HTTP/1.1 500 Internal Server Error\r\n"},
        {"/too-small", 42, "HTTP/1.1 500 Internal Server Error\r\n"},
    };
    for (const auto& c : cases) {
        auto& rule = addRule(Action::respond, ResponseAction::forward, c.path);
        rule.requestResponse = {.status = c.status, .headers = {}, .bodyData = {}};
    }
    startHost();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto answered = curl(originURL(c.path));
        EXPECT_EQ(answered.exitStatus, 0);
        EXPECT_TRUE(answered.head.starts_with(c.statusLine)) << answered.head;
    }
    EXPECT_TRUE(logged("requestResponderIncorrectState")) << "the out-of-range rule is logged";
}

TEST_F(RewritingProxy, OriginSeesTheEditedRequest) {
    options_.requestConnectionClose = true;
    auto& edit = addRule(Action::edit, ResponseAction::forward, "/edit");
    edit.requestEdit.uriOption = Rewrite::URIOption::replace;
    edit.requestEdit.uriReplaces = {{"/user=(\\w+)/", "who=$1"}};
    edit.requestEdit.bodyOption = Rewrite::BodyOption::replace;
    edit.requestEdit.bodyReplaces = {{"/n=(\\d+)/", "number:$1"}};
    edit.requestEdit.headers = {{"X-Added", "1"}};
    startHost();

    auto echoed = curl("-H 'Proxy-Connection: keep-alive' -H 'Proxy-Authorization: Basic eA==' "
                       "--data-binary 'n=42&m=7' '" + originURL("/edit?user=ann") + "'");
    ASSERT_EQ(echoed.exitStatus, 0);
    EXPECT_TRUE(echoed.body.starts_with("POST /edit?who=ann HTTP/1.1\n")) << echoed.body;
    EXPECT_EQ(echoed.body.find("Proxy-"), std::string::npos) << echoed.body;
    EXPECT_NE(echoed.body.find("onnection: close\n"), std::string::npos) << echoed.body;
    EXPECT_NE(echoed.body.find("content-length: 13\n"), std::string::npos) << echoed.body;
    EXPECT_NE(echoed.body.find("X-Added: 1\n"), std::string::npos) << echoed.body;
    EXPECT_TRUE(echoed.body.ends_with("\n\nnumber:42&m=7")) << echoed.body;
    EXPECT_TRUE(logged("matchedRequestEdited"));
}

TEST_F(RewritingProxy, CustomBodyReplacesAGzipChunkedNginxResponse) {
    tarn::test::Nginx nginx({{"page.txt", 50000}});
    if (!nginx.isRunning()) GTEST_SKIP() << "nginx is not available";
    // The shared nginx serves static files with a length; this one compresses them, which makes them chunked.
    const fs::path conf = scratch_ / "nginx-gzip.conf";
    const auto port = tarn::test::freeLoopbackPort();
    fs::create_directories(scratch_ / "nginx/logs");
    std::ofstream(conf) << (::geteuid() == 0 ? "user root;\n" : "") << "daemon off;\nmaster_process off;\n"
                        << "error_log " << (scratch_ / "nginx/logs/error.log").string() << ";\npid "
                        << (scratch_ / "nginx/nginx.pid").string() << ";\nevents {}\nhttp {\n access_log off;\n"
                        << " client_body_temp_path " << (scratch_ / "nginx").string() << ";\n gzip on;\n"
                        << " gzip_types text/plain;\n gzip_min_length 1;\n types { text/plain txt; }\n"
                        << " server { listen 127.0.0.1:" << port << "; root " << nginx.root().string() << "; }\n}\n";
    Background gzipNginx("nginx -p " + (scratch_ / "nginx").string() + " -c " + conf.string());
    ASSERT_TRUE(tarn::test::waitForListener(port));

    auto& edit = addRule(Action::forward, ResponseAction::edit, "/page.txt");
    edit.match.host = "127.0.0.1:" + std::to_string(port);
    edit.responseEdit.bodyOption = Rewrite::BodyOption::custom;
    edit.responseEdit.bodyData = {'c', 'u', 's', 't', 'o', 'm'};
    startHost();

    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/page.txt";
    auto direct = tarn::test::runCommand("curl -s -D - -o /dev/null -H 'Accept-Encoding: gzip' " + url);
    ASSERT_NE(direct.output.find("Content-Encoding: gzip"), std::string::npos) << direct.output;
    ASSERT_NE(direct.output.find("Transfer-Encoding: chunked"), std::string::npos) << direct.output;

    auto edited = curl("-H 'Accept-Encoding: gzip' " + url);
    ASSERT_EQ(edited.exitStatus, 0);
    EXPECT_EQ(edited.body, "custom");
    EXPECT_NE(edited.head.find("content-length: 6\r\n"), std::string::npos) << edited.head;
    EXPECT_EQ(edited.head.find("Content-Encoding"), std::string::npos) << edited.head;
    EXPECT_EQ(edited.head.find("Transfer-Encoding"), std::string::npos) << edited.head;
    EXPECT_TRUE(logged("matchedResponseEdited"));
}

TEST_F(RewritingProxy, HeldMessagesAreEditedByTheInterceptCommand) {
    options_.interceptRequests = true;
    options_.interceptResponses = true;
    // The first edit finds the request line; the second only the echoed request line in the response body,
    // the one line of either message that does not end in CR, and keeps the body's length.
    startHost("sed -e s/ORIGINAL/EDITEDX/ -e s,HTTP/1.1\\$,HTTP/9.9,");
    auto echoed = curl("--data-binary 'held body' " + originURL("/ORIGINAL"));
    ASSERT_EQ(echoed.exitStatus, 0);
    EXPECT_TRUE(echoed.body.starts_with("POST /EDITEDX HTTP/9.9\n")) << echoed.body;
    EXPECT_TRUE(echoed.body.ends_with("\n\nheld body")) << echoed.body;
    EXPECT_TRUE(logged("interceptedRequest"));
    EXPECT_TRUE(logged("interceptedResponse"));
}

TEST_F(RewritingProxy, FailedEditClosesTheConnectionAndMessagesPastTheLimitsPassUnheld) {
    options_.interceptRequests = true;
    options_.interceptResponses = true;
    options_.interceptRules = {{.isEnabled = true, .part = Rule::Part::uri, .position = Rule::Position::notContain,
                                .value = "/warm-up"}};
    startHost("cat > /dev/null; exit 1");
    EXPECT_EQ(curl(originURL("/refused")).exitStatus, 52);  // empty reply from server

    // 5000001 declared bytes out and as many echoed back: neither is held, so the command never refuses.
    // A first request that is not held opens the connection: the proxy holds the reads of a connection's
    // first request at 1 MiB until its upstream connection is set up, and waits for that request's end.
    const fs::path upload = scratch_ / "upload";
    std::ofstream(upload) << std::string(5000001, 'u');
    auto big = curl(originURL("/warm-up") + " --next -H 'Expect:' -o " + (scratch_ / "big").string() +
                    " --data-binary @" + upload.string() + " " + originURL("/big"));
    ASSERT_EQ(big.exitStatus, 0);
    const std::string echoed = contentsOf(scratch_ / "big");
    EXPECT_TRUE(echoed.starts_with("POST /big HTTP/1.1\n")) << echoed.substr(0, 200);
    EXPECT_TRUE(echoed.ends_with("\n\n" + std::string(5000001, 'u')));
}

}  // namespace
}  // namespace wirepath
