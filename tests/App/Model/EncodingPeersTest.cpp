// Bodies captured raw with curl from real servers (nginx with gzip and brotli, and a Python origin for zstd,
// deflate in both forms, gzip members and chunked trailers) decode to exactly the origin's file.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include <openssl/evp.h>

#include "App/Model/Encoding.h"
#include "App/Model/RawMessage.h"
#include "Fixtures.h"

extern char** environ;

namespace tarn {
namespace {

using foundation::Data;
namespace fs = std::filesystem;

std::string sha256(const Data& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

// A peer process started by the test and stopped by it.
class Peer {
public:
    Peer(std::vector<std::string> argv, const fs::path& output) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (output.string() + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Peer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

bool waitFor(const std::function<bool()>& ready) {
    for (int i = 0; i < 200; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Text that compresses like a real page: words drawn from a small vocabulary by a fixed seed.
Data originFile() {
    static const char* kWords[] = {"proxy", "header", "chunk", "stream", "value", "tarn", "GET", "200", "\n", "{}"};
    std::mt19937 random(7);
    std::string text;
    while (text.size() < 300000) {
        text += kWords[random() % std::size(kWords)];
        text += ' ';
    }
    return Data(text.begin(), text.end());
}

class EncodingPeersTest : public ::testing::Test {
protected:
    void SetUp() override {
        origin = originFile();
        test::writeFile(folder.path() / "data.txt", origin);
    }

    // The raw response as curl received it, transfer and content coding included.
    Data fetchRaw(int port, const std::string& path, const std::string& acceptEncoding) {
        const auto out = folder.path() / "response.raw";
        const std::string command = "curl --raw -s -i -H 'Accept-Encoding: " + acceptEncoding + "' -o '" +
                                    out.string() + "' http://127.0.0.1:" + std::to_string(port) + path;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return test::readFile(out);
    }

    HTTP::Response decodedResponse(const Data& raw, std::size_t cap = Encoding::defaultOutputCap) {
        const auto response = HTTP::parseResponse(raw);
        EXPECT_TRUE(response);
        return response ? Encoding::decode(*response, Encoding::allKinds, cap) : HTTP::Response{};
    }

    test::ScratchFolder folder;
    Data origin;
};

TEST_F(EncodingPeersTest, NginxGzipAndBrotli) {
    const fs::path prefix = folder.path();
    fs::create_directories(prefix / "logs");
    const std::string marker = foundation::UUID().uuidString();
    std::ofstream(prefix / "marker.txt") << marker;
    // The port is free when chosen but may be taken before nginx binds it: the marker proves whose server answers.
    std::optional<Peer> nginx;
    int port = 0;
    for (int attempt = 0; attempt < 5 && !port; ++attempt) {
        const int candidate = freePort();
        std::ofstream(prefix / "nginx.conf")
            << "load_module /usr/lib/nginx/modules/ngx_http_brotli_filter_module.so;\n"
            << "daemon off; master_process off; pid " << (prefix / "nginx.pid").string() << ";\n"
            << "error_log " << (prefix / "logs/error.log").string() << ";\n"
            << "events {}\nhttp {\n access_log off;\n"
            << " client_body_temp_path " << prefix.string() << "/tmp;\n"
            << " gzip on; gzip_types *; gzip_min_length 0;\n"
            << " brotli on; brotli_types *; brotli_min_length 0;\n"
            << " server { listen 127.0.0.1:" << candidate << "; root " << prefix.string() << "; }\n}\n";
        nginx.reset();
        nginx.emplace(std::vector<std::string>{"nginx", "-p", prefix.string(), "-c", (prefix / "nginx.conf").string(),
                                               "-e", (prefix / "logs/error.log").string()},
                      prefix / "nginx.out");
        ASSERT_TRUE(nginx->started());
        if (!waitFor([candidate] { return accepts(candidate); })) continue;
        const Data answer = fetchRaw(candidate, "/marker.txt", "identity");
        const std::string text(answer.begin(), answer.end());
        if (text.size() >= marker.size() && text.compare(text.size() - marker.size(), marker.size(), marker) == 0)
            port = candidate;
    }
    ASSERT_NE(port, 0) << "nginx did not start";

    for (const std::string coding : {"gzip", "br"}) {
        SCOPED_TRACE(coding);
        const Data raw = fetchRaw(port, "/data.txt", coding);
        const auto received = HTTP::parseResponse(raw);
        ASSERT_TRUE(received);
        ASSERT_EQ(Encoding::codingNamed(received->headers, Encoding::Kind::content),
                  coding == "gzip" ? Encoding::Coding::gzip : Encoding::Coding::br);
        // nginx compresses on the fly, so the body is also chunked.
        EXPECT_EQ(Encoding::codingNamed(received->headers, Encoding::Kind::transfer), Encoding::Coding::chunked);
        const HTTP::Response decoded = Encoding::decode(*received);
        ASSERT_NE(decoded.body.inlineBody(), nullptr);
        EXPECT_EQ(sha256(decoded.body.inlineBody()->bytes), sha256(origin));
        EXPECT_FALSE(Encoding::needsDecoding(decoded.headers));
    }
}

TEST_F(EncodingPeersTest, PythonOriginCodings) {
    const auto portFile = folder.path() / "origin.port";
    Peer python({test::python(), (test::testDataDir() / "encoding_origin.py").string(),
                 (folder.path() / "data.txt").string()},
                portFile);
    ASSERT_TRUE(python.started());
    int port = 0;
    ASSERT_TRUE(waitFor([&] {
        const Data text = test::readFile(portFile);
        if (text.empty() || text.back() != '\n') return false;
        port = std::stoi(std::string(text.begin(), text.end()));
        return accepts(port);
    }));
    for (const std::string path : {"/zstd-size", "/zstd-nosize", "/zstd-frames", "/deflate-raw", "/deflate-zlib",
                                   "/gzip-members", "/chunked-trailers"}) {
        SCOPED_TRACE(path);
        const HTTP::Response decoded = decodedResponse(fetchRaw(port, path, "identity"));
        ASSERT_NE(decoded.body.inlineBody(), nullptr);
        EXPECT_EQ(decoded.body.size(), static_cast<std::int64_t>(origin.size()));
        EXPECT_EQ(sha256(decoded.body.inlineBody()->bytes), sha256(origin));
    }
    // 16 MiB of zeros in a few KiB: over a 1 MiB cap it stays as received, header and all.
    const Data bomb = fetchRaw(port, "/gzip-bomb", "identity");
    const auto received = HTTP::parseResponse(bomb);
    ASSERT_TRUE(received);
    const HTTP::Response kept = Encoding::decode(*received, Encoding::allKinds, 1024 * 1024);
    EXPECT_EQ(kept.body, received->body);
    EXPECT_EQ(Encoding::codingNamed(kept.headers, Encoding::Kind::content), Encoding::Coding::gzip);
}

}  // namespace
}  // namespace tarn
