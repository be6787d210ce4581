#pragma once
// Real peers for the client's tests, started on loopback by the test and stopped by it: child processes
// (nginx, openssl s_server, Python servers), a certificate authority made with the openssl tool, and a scripted
// in-process server for segmentation and timing.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "Support.h"

namespace tarn::test {

// A child process in its own process group, killed and reaped when this goes away.
class ChildProcess {
public:
    // Runs the command; with `capturesOutput` its standard output can be read line by line.
    ChildProcess(const std::vector<std::string>& command, bool capturesOutput = false) {
        int fds[2] = {-1, -1};
        if (capturesOutput && pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            if (capturesOutput) dup2(fds[1], STDOUT_FILENO);
            std::vector<char*> argv;
            for (const auto& part : command) argv.push_back(const_cast<char*>(part.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        if (capturesOutput) {
            close(fds[1]);
            output_ = fdopen(fds[0], "r");
        }
    }
    ~ChildProcess() {
        if (pid_ > 0) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_) fclose(output_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    std::string readLine() {
        char line[512] = {};
        if (!output_ || !fgets(line, sizeof line, output_)) return {};
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
};

// A random address of the loopback network other than 127.0.0.1: peers that must be told a port listen there,
// so that no other test's server can take that port between our finding it free and the peer binding it.
inline std::string loopbackAddress() {
    std::random_device random;
    std::uniform_int_distribution<int> byte(1, 254);
    return "127." + std::to_string(byte(random)) + "." + std::to_string(byte(random)) + "." +
           std::to_string(byte(random));
}

inline sockaddr_in socketAddress(const std::string& address, std::uint16_t port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &result.sin_addr);
    result.sin_port = htons(port);
    return result;
}

// A port of the address that was free a moment ago.
inline std::uint16_t freePort(const std::string& address) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in bound = socketAddress(address, 0);
    bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound);
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    close(fd);
    return ntohs(bound.sin_port);
}

// Waits up to ten seconds for something to accept connections on the address and port.
inline bool waitForPort(const std::string& address, std::uint16_t port) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in peer = socketAddress(address, port);
        const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
        close(fd);
        if (accepted) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

inline int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// A certificate authority and server certificates signed by it, plus one self-signed certificate.
struct Certificates {
    explicit Certificates(const std::filesystem::path& folder) : folder(folder) {
        const std::string d = "'" + folder.string() + "/";
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
        run("openssl req -x509" + ec + "-keyout " + d + "ca.key' -out " + d +
            "ca.pem' -days 2 -subj '/CN=Tarn Test Authority' -addext basicConstraints=critical,CA:TRUE "
            "-addext keyUsage=critical,keyCertSign,cRLSign");
        issue("localhost", "subjectAltName=DNS:localhost,IP:127.0.0.1");
        issue("other", "subjectAltName=DNS:tarn.test");
        run("openssl req -x509" + ec + "-keyout " + d + "self.key' -out " + d +
            "self.pem' -days 2 -subj /CN=localhost -addext subjectAltName=DNS:localhost,IP:127.0.0.1");
    }
    std::string pem(const std::string& name) const { return (folder / (name + ".pem")).string(); }
    std::string key(const std::string& name) const { return (folder / (name + ".key")).string(); }

    std::filesystem::path folder;

private:
    void issue(const std::string& name, const std::string& extension) {
        const std::string d = "'" + folder.string() + "/";
        std::ofstream(folder / (name + ".ext")) << extension << "\n";
        run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + d + name +
            ".key' -out " + d + name + ".csr' -subj /CN=" + name);
        run("openssl x509 -req -in " + d + name + ".csr' -CA " + d + "ca.pem' -CAkey " + d +
            "ca.key' -CAcreateserial -days 2 -out " + d + name + ".pem' -extfile " + d + name + ".ext'");
    }
};

// The certificates above, with their authority trusted by this process (SSL_CERT_FILE) while this exists.
struct TrustedCertificates {
    TrustedCertificates() { setenv("SSL_CERT_FILE", certificates.pem("ca").c_str(), 1); }
    ~TrustedCertificates() { unsetenv("SSL_CERT_FILE"); }
    ScratchFolder folder;
    Certificates certificates{folder.path()};
};

// Python's http.server on loopback (peer_server.py), plain or over TLS with one of the certificates; `port`
// receives the port it listens on.
inline std::unique_ptr<ChildProcess> servePython(const Certificates& certificates, std::optional<std::string> certificate,
                                                 std::uint16_t& port) {
    std::vector<std::string> command{python(), (sourceDir() / "tests/App/Requests/peer_server.py").string()};
    if (certificate) {
        command.push_back(certificates.pem(*certificate));
        command.push_back(certificates.key(*certificate));
    }
    auto process = std::make_unique<ChildProcess>(command, true);
    port = static_cast<std::uint16_t>(std::atoi(process->readLine().c_str()));
    return process;
}

// Accepts one connection on the test's loop, reads the request head, then plays its script.
class ScriptedServer : public std::enable_shared_from_this<ScriptedServer> {
public:
    struct Write {
        std::string bytes;
    };
    struct Pause {
        std::chrono::milliseconds duration;
    };
    struct Close {};
    using Step = std::variant<Write, Pause, Close>;

    static std::shared_ptr<ScriptedServer> start(boost::asio::io_context& loop, std::vector<Step> script) {
        auto server = std::make_shared<ScriptedServer>(loop, std::move(script));
        server->acceptor_.async_accept(server->socket_, [server](const boost::system::error_code& error) {
            if (error) return;
            boost::asio::async_read_until(server->socket_, server->request_, "\r\n\r\n",
                                          [server](const boost::system::error_code& readError, std::size_t) {
                                              if (!readError) server->play(0);
                                          });
        });
        return server;
    }

    ScriptedServer(boost::asio::io_context& loop, std::vector<Step> script)
        : acceptor_(loop, {boost::asio::ip::make_address("127.0.0.1"), 0}), socket_(loop), timer_(loop),
          script_(std::move(script)) {}

    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
    void stop() {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        socket_.close(ignored);
        timer_.cancel();
    }

private:
    void play(std::size_t index) {
        if (index >= script_.size()) return;  // the connection stays open, silent
        auto self = shared_from_this();
        if (const auto* write = std::get_if<Write>(&script_[index])) {
            boost::asio::async_write(socket_, boost::asio::buffer(write->bytes),
                                     [self, index](const boost::system::error_code& error, std::size_t) {
                                         if (!error) self->play(index + 1);
                                     });
        } else if (const auto* pause = std::get_if<Pause>(&script_[index])) {
            timer_.expires_after(pause->duration);
            timer_.async_wait([self, index](const boost::system::error_code& error) {
                if (!error) self->play(index + 1);
            });
        } else {
            boost::system::error_code ignored;
            socket_.close(ignored);
        }
    }

    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer timer_;
    boost::asio::streambuf request_;
    std::vector<Step> script_;
};

}  // namespace tarn::test
