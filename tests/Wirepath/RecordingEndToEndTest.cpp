// The recording seen from outside: wirepath-host between curl and a Python origin on loopback, its
// delegate's JSON lines read back, body files checked on disk.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "EndToEndTesting.h"
#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/JSON.h"
#include "support/CommandPeers.h"
#include "support/TestPaths.h"
#include "wirepath/ProxyOptions.h"
#include "wirepath/Transaction.h"

namespace wirepath {
namespace {

using namespace std::chrono_literals;
using foundation::Value;
namespace fs = std::filesystem;
using Body = Transaction::Body;
using tarn::test::ScratchDirectory;
using test::Background;
using test::contentsOf;
using test::eventually;

const Value& field(const Value& object, std::string_view key) {
    static const Value null;
    const Value* found = object.get<foundation::Object>()->find(key);
    return found ? *found : null;
}
std::string text(const Value& value) { return *value.get<std::string>(); }

struct Reports {
    struct Request {
        std::string uuid;
        Transaction::Request record;
    };
    struct Response {
        std::string uuid;
        Transaction::Response record;
    };
    std::vector<Request> requests;
    std::vector<Response> responses;

    const Request* request(std::string_view uri) const {
        for (const Request& r : requests) {
            if (r.record.uri.ends_with(uri)) return &r;
        }
        return nullptr;
    }
    const Response* responseTo(const Request* request) const {
        for (const Response& r : responses) {
            if (request && r.uuid == request->uuid) return &r;
        }
        return nullptr;
    }
};

// The origin, and a host started with the options a test sets.
class Recording {
public:
    Recording() {
        fs::create_directories(bodies());
        origin_.emplace(tarn::test::python() + " " + (tarn::test::testDataDir() / "fixtures/recording_origin.py").string() +
                        " " + files().string() + " > " + (scratch_.path() / "origin-port").string());
        if (!eventually([&] { return contentsOf(scratch_.path() / "origin-port").find('\n') != std::string::npos; })) {
            throw std::runtime_error("the origin did not start");
        }
        originPort_ = std::stoi(contentsOf(scratch_.path() / "origin-port"));

        options_ = test::shippedOptions(bodies());
        options_.listenerPort = 0;
        options_.fileStorageEnabled = true;
        options_.fileStorageBodySize = 2048;
    }

    ProxyOptions& options() { return options_; }
    fs::path files() const { return scratch_.path(); }
    fs::path bodies() const { return scratch_.path() / "bodies"; }
    std::string url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(originPort_) + std::string(path); }

    void startHost() {
        const fs::path optionsFile = scratch_.path() / "options.json";
        std::ofstream(optionsFile) << options_.json();
        const fs::path host = fs::read_symlink("/proc/self/exe").parent_path() / "../../tools/wirepath-host";
        host_.emplace(host.string() + " --options " + optionsFile.string() + " --ca-dir " +
                      (scratch_.path() / "ca").string() + " > " + output().string());
        std::string address;
        ASSERT_TRUE(eventually([&] {
            for (const Value& line : lines()) {
                if (text(field(line, "call")) == "log" && text(field(line, "name")) == "proxyStarted") {
                    address = text(field(line, "address"));
                    return true;
                }
            }
            return false;
        })) << "the host did not start";
        proxyPort_ = std::stoi(address.substr(address.rfind(':') + 1));
    }

    // curl through the proxy; returns curl's exit status.
    int curl(const std::string& arguments) const {
        const std::string command = "curl -s -o /dev/null --max-time 20 -x http://127.0.0.1:" +
                                    std::to_string(proxyPort_) + " " + arguments;
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Reports reports() const {
        Reports found;
        for (const Value& line : lines()) {
            const std::string call = text(field(line, "call"));
            if (call == "didReceiveRequest") {
                found.requests.push_back(
                    {text(field(line, "uuid")), foundation::decode<Transaction::Request>(field(line, "request"))});
            } else if (call == "didReceiveResponse") {
                found.responses.push_back(
                    {text(field(line, "uuid")), foundation::decode<Transaction::Response>(field(line, "response"))});
            }
        }
        return found;
    }
    Reports awaitResponses(std::size_t count) const {
        eventually([&] { return reports().responses.size() >= count; });
        return reports();
    }

private:
    fs::path output() const { return scratch_.path() / "host.jsonl"; }
    std::vector<Value> lines() const {
        std::vector<Value> parsed;
        std::istringstream in(contentsOf(output()));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) parsed.push_back(foundation::parseJSON(line));
        }
        return parsed;
    }

    ScratchDirectory scratch_;
    ProxyOptions options_;
    int originPort_ = 0;
    int proxyPort_ = 0;
    std::optional<Background> origin_;
    std::optional<Background> host_;
};

std::string randomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::uint32_t state = 2463534242u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state);
    }
    return bytes;
}

TEST(RecordingEndToEndTest, LargeDownloadGoesToAPrivateBodyFileWithTheOriginsBytes) {
    Recording r;
    const std::string download = randomBytes(3 * 1024 * 1024 + 17);
    std::ofstream(r.files() / "large.bin", std::ios::binary) << download;
    r.startHost();
    ASSERT_EQ(r.curl(r.url("/files/large.bin")), 0);

    const Reports reports = r.awaitResponses(1);
    const auto* response = reports.responseTo(reports.request("/files/large.bin"));
    ASSERT_TRUE(response);
    const auto* file = std::get_if<Body::File>(&response->record.body.content);
    ASSERT_TRUE(file) << "reported as a body file";
    EXPECT_EQ(file->size, static_cast<std::int64_t>(download.size()));
    EXPECT_NE(file->uuid.uuidString(), response->uuid) << "the file has its own UUID";

    const fs::path path = r.bodies() / file->uuid.uuidString();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(tarn::test::sha256Hex(contentsOf(path)), tarn::test::sha256Hex(download));
}

TEST(RecordingEndToEndTest, KeepAliveGivesOneTransactionPerRequest) {
    Recording r;
    r.startHost();
    ASSERT_EQ(r.curl(r.url("/json") + " -o /dev/null " + r.url("/text")), 0);
    const Reports reports = r.awaitResponses(2);
    ASSERT_EQ(reports.requests.size(), 2u);
    ASSERT_EQ(reports.responses.size(), 2u);
    EXPECT_NE(reports.requests[0].uuid, reports.requests[1].uuid);
    const auto* text = reports.responseTo(reports.request("/text"));
    ASSERT_TRUE(text);
    const auto* body = std::get_if<Body::InMemory>(&text->record.body.content);
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->bytes.begin(), body->bytes.end()), "plain words");
}

TEST(RecordingEndToEndTest, ChunkedUploadIsRecordedWithoutItsTransferCoding) {
    Recording r;
    const std::string upload = randomBytes(10000);
    std::ofstream(r.files() / "upload.bin", std::ios::binary) << upload;
    r.startHost();
    ASSERT_EQ(r.curl("-H 'Transfer-Encoding: chunked' --data-binary @" + (r.files() / "upload.bin").string() + " " +
                     r.url("/upload")),
              0);
    const Reports reports = r.awaitResponses(1);
    const auto* request = reports.request("/upload");
    ASSERT_TRUE(request);
    for (const Header& header : request->record.headers) EXPECT_NE(header.name, "Transfer-Encoding");
    // Without a length it starts in memory and moves to a file once past fileStorageBodySize.
    const auto* file = std::get_if<Body::File>(&request->record.body.content);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, 10000);
    EXPECT_EQ(contentsOf(r.bodies() / file->uuid.uuidString()), upload) << "the bytes without chunk framing";
    const auto* answer = std::get_if<Body::InMemory>(&reports.responseTo(request)->record.body.content);
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::string(answer->bytes.begin(), answer->bytes.end()), "10000") << "the origin got the whole body";
}

TEST(RecordingEndToEndTest, LimitedContentTypesKeepOnlyTheChosenBodies) {
    Recording r;
    r.options().writeContentTypesLimited = true;
    r.options().writeContentTypes = {{"application/json", true}, {"text/plain", false}};
    r.startHost();
    ASSERT_EQ(r.curl(r.url("/json") + " -o /dev/null " + r.url("/text")), 0);
    const Reports reports = r.awaitResponses(2);
    const auto* json = reports.responseTo(reports.request("/json"));
    const auto* text = reports.responseTo(reports.request("/text"));
    ASSERT_TRUE(json && text);
    EXPECT_TRUE(std::holds_alternative<Body::InMemory>(json->record.body.content));
    EXPECT_TRUE(std::holds_alternative<Body::None>(text->record.body.content));
}

// The client got the head and 1000 of the announced bytes: that is the record, without an end date.
TEST(RecordingEndToEndTest, AnOriginThatDiesMidBodyIsRecordedAsFarAsItCame) {
    Recording r;
    r.startHost();
    EXPECT_NE(r.curl(r.url("/dies")), 0) << "curl sees the body cut short";
    // A later exchange shows the host is still recording.
    ASSERT_EQ(r.curl(r.url("/json")), 0);
    const Reports reports = r.awaitResponses(2);
    const auto* cut = reports.responseTo(reports.request("/dies"));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->record.status, 200);
    const auto* file = std::get_if<Body::File>(&cut->record.body.content);
    ASSERT_TRUE(file) << "announced above the file threshold";
    EXPECT_EQ(file->size, 1000);
    EXPECT_EQ(contentsOf(r.bodies() / file->uuid.uuidString()), std::string(1000, 'x'));
    EXPECT_TRUE(reports.responseTo(reports.request("/json")));
}

}  // namespace
}  // namespace wirepath
