#include "support/Nginx.h"

#include <unistd.h>

#include <chrono>
#include <fstream>

#include "Wirepath/net/PeerProcess.h"

namespace tarn::test {

std::uint16_t freeLoopbackPort() { return wirepath::test::freeLoopbackPort(); }

bool waitForListener(std::uint16_t port) { return wirepath::test::waitForListener(port, std::chrono::seconds(5)); }

Nginx::Nginx(const std::vector<std::pair<std::string, std::size_t>>& files) {
    if (!haveProgram("nginx")) return;
    prefix_ = std::filesystem::temp_directory_path() / ("tarn-nginx-" + std::to_string(::getpid()) + "-" + std::to_string(freeLoopbackPort()));
    root_ = prefix_ / "www";
    std::filesystem::create_directories(root_);
    std::filesystem::create_directories(prefix_ / "logs");
    for (const auto& [name, size] : files) {
        std::ofstream out(root_ / name, std::ios::binary);
        std::string line = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\n";
        for (std::size_t written = 0; written < size; written += line.size()) {
            out.write(line.data(), static_cast<std::streamsize>(std::min(line.size(), size - written)));
        }
    }
    port_ = freeLoopbackPort();
    std::string p = prefix_.string();
    std::ofstream conf(prefix_ / "nginx.conf");
    if (::geteuid() == 0) conf << "user root;\n";
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
         << "error_log " << p << "/logs/error.log;\npid " << p << "/nginx.pid;\n"
         << "events { worker_connections 1024; }\n"
         << "http {\n  access_log off;\n"
         << "  client_body_temp_path " << p << "/tmp;\n  proxy_temp_path " << p << "/tmp;\n"
         << "  fastcgi_temp_path " << p << "/tmp;\n  uwsgi_temp_path " << p << "/tmp;\n  scgi_temp_path " << p << "/tmp;\n"
         << "  keepalive_requests 1000000;\n"
         << "  server { listen 127.0.0.1:" << port_ << "; root " << root_.string() << "; }\n}\n";
    conf.close();
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{"nginx", "-p", p, "-c", (prefix_ / "nginx.conf").string()});
    running_ = waitForListener(port_);
}

Nginx::~Nginx() {
    process_.reset();
    if (!prefix_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(prefix_, ignored);
    }
}

}  // namespace tarn::test
