#pragma once
// A test peer run as a child process (openssl, danted, python3) in a process group of its own, with its
// stdin and stdout on pipes; the destructor ends the group it started and reaps the child.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace wirepath::test {

class PeerProcess {
  public:
    explicit PeerProcess(std::vector<std::string> arguments) {
        int toChild[2];
        int fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::dup2(toChild[0], STDIN_FILENO);
            ::dup2(fromChild[1], STDOUT_FILENO);
            ::dup2(fromChild[1], STDERR_FILENO);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            std::vector<char*> argv;
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::setpgid(pid_, pid_);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        stdin_ = toChild[1];
        stdout_ = fromChild[0];
    }
    ~PeerProcess() {
        ::close(stdin_);
        ::close(stdout_);
        ::kill(-pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    void write(const std::string& text) {
        if (::write(stdin_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            throw std::runtime_error("write to peer");
        }
    }
    void closeInput() {
        ::close(stdin_);
        stdin_ = -1;
    }

    pid_t pid() const { return pid_; }

    // Waits until this peer itself accepts connections on the loopback port. A port found free a moment ago
    // may be taken by a test running beside this one before the peer binds it: the peer then cannot listen
    // there, and whoever does is not the peer this test talks to. Gives up as soon as another process listens
    // on the port or the peer has ended (pick another port and start the peer again), or after `timeout`.
    enum class Listening { yes, takenByAnother, peerEnded, timedOut };
    Listening waitForOwnListener(std::uint16_t port, std::chrono::seconds timeout = std::chrono::seconds(30)) const {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (hasEnded()) return Listening::peerEnded;
            const std::vector<unsigned long> listeners = loopbackListeners(port);
            if (!listeners.empty()) return holdsAny(listeners) ? Listening::yes : Listening::takenByAnother;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Listening::timedOut;
    }
    static std::string describe(std::uint16_t port, Listening listening) {
        const std::string where = "port " + std::to_string(port) + ": ";
        switch (listening) {
        case Listening::yes: return where + "listening";
        case Listening::takenByAnother: return where + "another process listens there";
        case Listening::peerEnded: return where + "the peer ended";
        case Listening::timedOut: return where + "nothing listened in time";
        }
        return where;
    }

    // Reads the peer's output until it contains `text` or `timeout` passes; returns all output so far.
    std::string readUntil(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(30)) {
        return readWhile([&] { return output_.find(text) == std::string::npos; }, timeout);
    }
    // What the peer printed within `timeout` (or until it closed its output), for failure messages.
    std::string outputWithin(std::chrono::seconds timeout) {
        return readWhile([] { return true; }, timeout);
    }

  private:
    // The inodes of the IPv4 sockets listening on the port at 127.0.0.1 or at every address.
    static std::vector<unsigned long> loopbackListeners(std::uint16_t port) {
        std::vector<unsigned long> inodes;
        std::ifstream table("/proc/net/tcp");
        std::string line;
        std::getline(table, line);  // the column names
        char loopback[16];
        char any[16];
        std::snprintf(loopback, sizeof loopback, "0100007F:%04X", port);
        std::snprintf(any, sizeof any, "00000000:%04X", port);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
            unsigned long inode = 0;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            if (fields && state == "0A" && (local == loopback || local == any)) inodes.push_back(inode);
        }
        return inodes;
    }
    // Whether one of the peer's open files is one of these sockets.
    bool holdsAny(const std::vector<unsigned long>& inodes) const {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", error)) {
            const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
            for (unsigned long inode : inodes) {
                if (target == "socket:[" + std::to_string(inode) + "]") return true;
            }
        }
        return false;
    }
    // Whether the peer has exited (and waits to be reaped by the destructor).
    bool hasEnded() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto name_end = text.rfind(')');
        return name_end == std::string::npos || text.compare(name_end + 1, 3, " Z ") == 0;
    }

    template <class Condition>
    std::string readWhile(Condition condition, std::chrono::seconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (condition()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd descriptor{stdout_, POLLIN, 0};
            if (::poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[4096];
            ssize_t n = ::read(stdout_, buffer, sizeof buffer);
            if (n <= 0) break;
            output_.append(buffer, static_cast<std::size_t>(n));
        }
        return output_;
    }

    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string output_;
};

// A loopback port that was free a moment ago, for peers that must be told their port.
inline std::uint16_t freeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Waits until something accepts connections on the loopback port (a peer that has started listening).
inline bool waitForListener(std::uint16_t port, std::chrono::seconds timeout = std::chrono::seconds(30)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (connected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace wirepath::test
