#pragma once
// nginx serving a folder of files on a loopback port, started and stopped by the test.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "support/Processes.h"

namespace tarn::test {

class Nginx {
public:
    // Serves `files` (relative name -> size in bytes of generated content) from a temporary prefix.
    explicit Nginx(const std::vector<std::pair<std::string, std::size_t>>& files);
    ~Nginx();
    bool isRunning() const { return running_; }
    std::uint16_t port() const { return port_; }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path prefix_;
    std::filesystem::path root_;
    std::uint16_t port_ = 0;
    bool running_ = false;
    std::unique_ptr<ChildProcess> process_;
};

// A port nothing listens on right now.
std::uint16_t freeLoopbackPort();
// Waits (up to a few seconds) until something accepts on 127.0.0.1:port.
bool waitForListener(std::uint16_t port);

}  // namespace tarn::test
