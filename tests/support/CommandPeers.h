#pragma once
// Test peers outside our code: a private temporary directory, files, running the openssl and curl
// command-line tools, and a TLS server on loopback that serves one fixed HTTP response.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

namespace tarn::test {

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& file, const std::string& bytes);
void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
std::string readFile(const std::filesystem::path& file);
std::vector<std::uint8_t> readBytes(const std::filesystem::path& file);
// Lower-case hex SHA-256 of `bytes`: a short stand-in for large bodies in comparisons and failure messages.
std::string sha256Hex(const std::string& bytes);

struct CommandResult {
    int exitStatus;
    std::string output;  // stdout and stderr together
};

// Runs a shell command line; every argument a test builds is a path or fixed text of its own.
CommandResult runCommand(const std::string& command);
// Runs it and returns its output, failing the current test when it does not exit with 0.
std::string runCommandChecked(const std::string& command);

// Accepts TLS connections on a loopback address with the given context, reads a request head and answers
// "HTTP/1.1 200 OK" with the body "ok". Serves until destroyed.
class LoopbackTLSServer {
public:
    LoopbackTLSServer(SSL_CTX* context, const std::string& address);
    ~LoopbackTLSServer();
    LoopbackTLSServer(const LoopbackTLSServer&) = delete;
    LoopbackTLSServer& operator=(const LoopbackTLSServer&) = delete;
    int port() const { return port_; }

private:
    void serve();
    void answer(int connection);

    SSL_CTX* context_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace tarn::test
