#pragma once
// For tests that run wirepath-host and an origin as programs: reading the files they write while they
// run, waiting for what they print, and stopping them when the test ends.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Platform/Foundation/JSON.h"
#include "support/TestPaths.h"
#include "wirepath/ProxyOptions.h"

namespace wirepath::test {

// The file's bytes; empty while it does not exist yet.
inline std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped default options with body files in `bodies` (the shipped file leaves that folder to its host).
inline ProxyOptions shippedOptions(const std::filesystem::path& bodies) {
    foundation::Value options = foundation::parseJSON(contentsOf(tarn::test::sourceDir() / "tools/default-options.json"));
    options.get<foundation::Object>()->set("fileStorageURL", "file://" + bodies.string() + "/");
    return ProxyOptions::fromDictionary(options);
}

// Polls until `ready` holds; false after ten seconds.
template <class F> bool eventually(F ready) {
    using namespace std::chrono_literals;
    for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
        if (ready()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return ready();
}

// A shell command line run in the background, stopped with SIGTERM (and waited for) when this goes.
class Background {
public:
    explicit Background(const std::string& commandLine) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl("/bin/sh", "sh", "-c", ("exec " + commandLine).c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Background() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

private:
    pid_t pid_ = -1;
};

}  // namespace wirepath::test
