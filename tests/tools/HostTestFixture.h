#pragma once
// wirepath-host on loopback with an nginx origin (plain and TLS, certificate for "origin.test"), all
// started and stopped by the fixture. Origin names are mapped with hostResolutions, so no test needs DNS.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "Platform/Foundation/JSON.h"
#include "Wirepath/net/PeerProcess.h"
#include "support/CommandPeers.h"
#include "support/Processes.h"
#include "support/TestPaths.h"

namespace host_test {

namespace fs = std::filesystem;
using foundation::Object;
using foundation::Value;
using tarn::test::runCommand;
using wirepath::test::PeerProcess;
using wirepath::test::freeLoopbackPort;
using wirepath::test::waitForListener;

inline constexpr std::string_view kBadRequest = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

inline void writeText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The file's text once `ready` holds for it, or after ten seconds (for logs a peer is still writing).
template <class Ready>
std::string fileTextOnce(const fs::path& file, Ready ready) {
    std::string text;
    for (int attempt = 0; attempt < 200; ++attempt) {
        std::ifstream stream(file);
        std::stringstream content;
        content << stream.rdbuf();
        text = content.str();
        if (ready(text)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return text;
}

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
    // Reads until what came in holds `marker`, the peer closes, or 10 seconds pass.
    std::string receiveUntil(std::string_view marker) {
        std::string bytes;
        char chunk[4096];
        while (bytes.find(marker) == std::string::npos) {
            ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            bytes.append(chunk, static_cast<std::size_t>(n));
        }
        return bytes;
    }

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
        // Ports found free may be taken by a test beside this one before nginx binds them; nginx then starts
        // again on others, so that this test never talks to another test's origin.
        using Listening = PeerProcess::Listening;
        bool listening = false;
        std::string tried;
        for (int attempt = 0; attempt < 5 && !listening; ++attempt) {
            origin_.reset();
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
            for (std::uint16_t port : {plainPort_, tlsPort_}) {
                const Listening result = origin_->waitForOwnListener(port);
                tried += PeerProcess::describe(port, result) + "\n";
                listening = result == Listening::yes;
                if (!listening) break;
            }
        }
        ASSERT_TRUE(listening) << "nginx did not start:\n" << tried << origin_->outputWithin(std::chrono::seconds(1));
    }

    // The shipped defaults with a free listener port, "origin.test" resolved to 127.0.0.1, and `changes`.
    // `environment` is shell text run before the host, e.g. "export SSL_CERT_FILE=...; ".
    void startHost(Object changes = {}, const std::string& environment = "") {
        std::ifstream defaults(tarn::test::sourceDir() / "tools" / "default-options.json");
        std::stringstream text;
        text << defaults.rdbuf();
        Value options = foundation::parseJSON(text.str());
        auto& object = *options.get<Object>();
        object.set("hostResolutions", foundation::Array{Object{{"host", "origin.test"}, {"resolution", "127.0.0.1"}, {"isEnabled", true}}});
        object.set("fileStorageURL", "file://" + path("bodies") + "/");
        for (const auto& [key, value] : changes) object.set(key, value);
        // The free port is free only until the host binds it: a test running beside this one may take it first,
        // and the host then says so and ends. Another free port is tried then.
        std::string started;
        for (int attempt = 0; attempt < 3; ++attempt) {
            proxyPort_ = freeLoopbackPort();
            object.set("listenerPort", std::int64_t{proxyPort_});
            writeText(directory_ / "options.json", foundation::toJSON(options));
            fs::remove(directory_ / "host.log");
            // Its output goes to a file: a pipe nobody drains would stall the proxy's event loops.
            host_ = std::make_unique<PeerProcess>(std::vector<std::string>{
                "/bin/sh", "-c",
                environment + "exec " + WIREPATH_HOST + " --options " + path("options.json") + " --ca-dir " +
                    path("ca") + " >" + path("host.log") + " 2>&1"});
            started = fileTextOnce(path("host.log"), [](const std::string& output) {
                return output.find("\"name\":\"proxyStarted\"") != std::string::npos ||
                       output.find("Address already in use") != std::string::npos;
            });
            if (started.find("Address already in use") == std::string::npos) break;
        }
        ASSERT_NE(started.find("proxyStarted"), std::string::npos) << started;
    }

    std::string path(const std::string& name) const { return (directory_ / name).string(); }
    std::string proxy() const { return " -x http://127.0.0.1:" + std::to_string(proxyPort_) + " "; }
    std::string plainURL(const std::string& path) const { return "http://origin.test:" + std::to_string(plainPort_) + path; }
    std::string tlsURL(const std::string& path) const { return "https://origin.test:" + std::to_string(tlsPort_) + path; }
    // Waits for the host to print `text`, and returns everything it printed so far.
    std::string hostOutputWith(const std::string& text) {
        return fileTextOnce(path("host.log"), [&](const std::string& output) { return output.find(text) != std::string::npos; });
    }
    std::string curl(const std::string& arguments) { return runCommand("curl -sS -m 20" + proxy() + arguments).output; }

    fs::path directory_;
    std::uint16_t plainPort_ = 0;
    std::uint16_t tlsPort_ = 0;
    std::uint16_t proxyPort_ = 0;
    std::unique_ptr<PeerProcess> origin_;
    std::unique_ptr<PeerProcess> host_;
};

}  // namespace host_test
