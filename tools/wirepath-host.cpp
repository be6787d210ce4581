// wirepath-host: runs the engine from an options file until SIGINT, SIGTERM or SIGHUP, printing every
// delegate call as one JSON line on standard output.
//
//   wirepath-host [--options FILE] [--ca-dir DIR] [--quiet] [--intercept-command CMD]
//   wirepath-host --help
//
// FILE holds the options dictionary as JSON (default: default-options.json next to the program).
// --ca-dir keeps the certificate authority's key in DIR. --quiet keeps the recording delegate but
// prints nothing, as an app would run. --intercept-command answers held requests and responses: CMD
// runs through /bin/sh for each one with the held raw HTTP/1.x message on its standard input, and its
// standard output replaces the message; a non-zero exit refuses it, which closes the connection. The
// traffic reaches the command on its standard input only, never on its command line. Without it, held
// messages are released unchanged. Exit status: 0 after a clean stop (and after --help), 1 when the proxy
// cannot start, 2 for bad arguments (an unknown option; a FILE or DIR that starts with "-", written "./-name"
// instead) or a bad options file (unreadable, not JSON, nested too deeply, or refused by the engine).
//
// Bodies kept as files go to the options' fileStorageURL; when that is empty, to "bodies" in the user's data
// directory ($XDG_DATA_HOME/tarnwick, else ~/.local/share/tarnwick). The host makes the directory (mode 0700);
// one that exists already is used only when it is a real directory of this user that no one else may write
// to, since whoever could replace it or write into it could read or redirect the captured bodies.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "Platform/Foundation/Coding.h"
#include "DataDirectory.h"
#include "Platform/Foundation/JSON.h"
#include "wirepath/CertificateAuthority.h"
#include "wirepath/Proxy.h"

namespace {

using foundation::Object;
using foundation::Value;

constexpr std::array<std::string_view, wirepath::logEventCount> kEventNames{
    "proxyStarted",
    "proxyStopped",
    "receivedConnectRequest",
    "receivedInitialRequest",
    "connectorIncorrectState",
    "requestWhileClosed",
    "requestedCaCert",
    "requestWithNoHost",
    "cannotWriteCaCert",
    "caCertResponse",
    "cannotGenerateSSLCert",
    "sniHostnameParsed",
    "sniHostNameFallback",
    "sniParsingInvalid",
    "clientConnectionSuccess",
    "clientConnectionFailed",
    "sslClientConnectionSuccess",
    "sslClientConnectionFailed",
    "connectInBadState",
    "passThroughUpgradeComplete",
    "passThroughUpgradeFailed",
    "httpUpgradeComplete",
    "httpUpgradeFailed",
    "httpsUpgradeComplete",
    "httpsUpgradeFailed",
    "proxiedUpstreamHttp",
    "proxiedUpstreamHttps",
    "proxiedUpstreamSocks",
    "redirectedHost",
    "redirectedPort",
    "redirectedTLS",
    "resolvedHost",
    "matchedRequestForwarded",
    "matchedRequestEdited",
    "matchedRequestResponded",
    "matchedRequestDropped",
    "requestEditorIncorrectState",
    "matchedResponseForwarded",
    "matchedResponseEdited",
    "matchedResponseDropped",
    "responseEditorIncorrectState",
    "interceptedRequest",
    "interceptedResponse",
    "requestInterceptorIncorrectState",
    "responseInterceptorIncorrectState",
    "sentLocalResponse",
    "requestResponderIncorrectState",
    "requestWriterIncorrectState",
    "responseWriterIncorrectState",
    "websocketUpgraded",
    "websocketUpgradeFailed",
    "websocketUpgraderIncorrectState",
    "channelCountAtLimit",
    "memoryUsageAtLimit",
    "idleChannelClosed",
    "transactionCoordinatorIncorrectState",
    "tlsHandshakeFailed",
    "noRemoteAddress",
    "channelLimitIgnored",
    "bodyFileNotWritten",
};

extern "C" char** environ;

// Runs the user's command for one held message, on a thread of its own so the event loop never waits:
// the message goes to its standard input, its standard output is the answer.
class InterceptCommand {
public:
    explicit InterceptCommand(std::string command) : command_(std::move(command)) {}

    void answer(foundation::Data message, wirepath::InterceptPromise promise) const {
        std::thread([command = command_, message = std::move(message), promise = std::move(promise)] {
            try {
                promise.succeed(run(command, message));
            } catch (const std::exception&) {
                promise.fail(std::current_exception());
            }
        }).detach();
    }

private:
    static foundation::Data run(const std::string& command, const foundation::Data& input) {
        int toChild[2], fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
        if (pipe2(fromChild, O_CLOEXEC) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            throw std::runtime_error("cannot make a pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        // The command starts with the signals this program blocks or ignores back to normal.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, pipeSignal;
        sigemptyset(&none);
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::string shell = "/bin/sh", flag = "-c", script = command;
        char* argv[] = {shell.data(), flag.data(), script.data(), nullptr};
        pid_t pid = -1;
        int spawned = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        if (spawned != 0) {
            close(toChild[1]);
            close(fromChild[0]);
            throw std::runtime_error("cannot run the intercept command");
        }
        // Written from a second thread, so a command that answers before reading all of it cannot stall us.
        std::thread writer([fd = toChild[1], &input] {
            std::size_t written = 0;
            while (written < input.size()) {
                ssize_t n = write(fd, input.data() + written, input.size() - written);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                written += static_cast<std::size_t>(n);
            }
            close(fd);
        });
        foundation::Data output;
        std::uint8_t buffer[65536];
        while (true) {
            ssize_t n = read(fromChild[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            output.insert(output.end(), buffer, buffer + n);
        }
        close(fromChild[0]);
        writer.join();
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            throw std::runtime_error("the intercept command refused the message");
        }
        return output;
    }

    std::string command_;
};

// Prints each call as one line; calls come from both event loops, so lines are written whole.
class PrintingDelegate final : public wirepath::ProxyDelegate {
public:
    PrintingDelegate(bool quiet, std::optional<InterceptCommand> interceptCommand)
        : quiet_(quiet), interceptCommand_(std::move(interceptCommand)) {}

    void interceptRequest(const wirepath::Target& target, const std::string& method, const std::string& uri,
                          const foundation::Data& data, wirepath::InterceptPromise promise) override {
        print([&] {
            return Object{{"call", "interceptRequest"}, {"target", foundation::encode(target)}, {"method", method},
                          {"uri", uri}};
        });
        release(data, std::move(promise));
    }
    void interceptResponse(const wirepath::Target& target, const std::optional<std::string>& method,
                           const std::optional<std::string>& uri, std::int64_t status, const foundation::Data& data,
                           wirepath::InterceptPromise promise) override {
        print([&] {
            return Object{{"call", "interceptResponse"}, {"target", foundation::encode(target)}, {"method", orNull(method)},
                          {"uri", orNull(uri)}, {"status", status}};
        });
        release(data, std::move(promise));
    }

    void didReceiveRequest(const foundation::UUID& uuid, const wirepath::Target& target,
                           const wirepath::Transaction::Request& request,
                           const wirepath::Transaction::Metrics& metrics) override {
        print([&] {
            return Object{{"call", "didReceiveRequest"}, {"uuid", uuid.uuidString()}, {"target", foundation::encode(target)},
                          {"request", foundation::encode(request)}, {"metrics", foundation::encode(metrics)}};
        });
    }
    void didReceiveResponse(const foundation::UUID& uuid, const wirepath::Transaction::Response& response,
                            const wirepath::Transaction::Metrics& metrics) override {
        print([&] {
            return Object{{"call", "didReceiveResponse"}, {"uuid", uuid.uuidString()},
                          {"response", foundation::encode(response)}, {"metrics", foundation::encode(metrics)}};
        });
    }
    void didOpenWebSocket(const foundation::UUID& uuid, const wirepath::Target& target, const std::string& uri,
                          const wirepath::WebSocket::Metrics& metrics) override {
        print([&] {
            return Object{{"call", "didOpenWebSocket"}, {"uuid", uuid.uuidString()}, {"target", foundation::encode(target)},
                          {"uri", uri}, {"metrics", foundation::encode(metrics)}};
        });
    }
    void didReceiveWebSocketMessage(const foundation::UUID& uuid, bool isFromClient, const foundation::Data& data,
                                    foundation::Date date) override {
        print([&] {
            return Object{{"call", "didReceiveWebSocketMessage"}, {"uuid", uuid.uuidString()}, {"isFromClient", isFromClient},
                          {"size", static_cast<std::int64_t>(data.size())}, {"data", data}, {"date", date}};
        });
    }
    void didCloseWebSocket(const foundation::UUID& uuid, foundation::Date date) override {
        print([&] { return Object{{"call", "didCloseWebSocket"}, {"uuid", uuid.uuidString()}, {"date", date}}; });
    }
    void didOpenConnection(const foundation::UUID& uuid, const std::optional<std::string>& localAddress,
                           const std::optional<std::string>& remoteAddress) override {
        print([&] {
            return Object{{"call", "didOpenConnection"}, {"uuid", uuid.uuidString()}, {"localAddress", orNull(localAddress)},
                          {"remoteAddress", orNull(remoteAddress)}};
        });
    }
    void didUpdateConnection(const foundation::UUID& uuid, std::int64_t bytesIn, std::int64_t bytesOut) override {
        print([&] {
            return Object{{"call", "didUpdateConnection"}, {"uuid", uuid.uuidString()}, {"bytesIn", bytesIn}, {"bytesOut", bytesOut}};
        });
    }
    void didCloseConnection(const foundation::UUID& uuid) override {
        print([&] { return Object{{"call", "didCloseConnection"}, {"uuid", uuid.uuidString()}}; });
    }
    void log(const wirepath::LogItem& item) override {
        print([&] {
            auto event = static_cast<std::size_t>(wirepath::rawValue(item.event));
            return Object{{"call", "log"},
                          {"event", wirepath::rawValue(item.event)},
                          {"name", kEventNames[event]},
                          {"text", wirepath::text(item.event)},
                          {"level", wirepath::rawValue(item.level)},
                          {"address", orNull(item.address)},
                          {"uuid", item.uuid.uuidString()},
                          {"date", item.date}};
        });
    }

private:
    void release(const foundation::Data& data, wirepath::InterceptPromise promise) {
        if (interceptCommand_) return interceptCommand_->answer(data, std::move(promise));
        promise.succeed(data);
    }

    static Value orNull(const std::optional<std::string>& text) { return text ? Value(*text) : Value(nullptr); }

    template <class Build> void print(Build build) {
        if (quiet_) return;
        std::string line = foundation::toJSON(Value(build())) + "\n";
        std::lock_guard lock(mutex_);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }

    bool quiet_;
    std::optional<InterceptCommand> interceptCommand_;
    std::mutex mutex_;
};

constexpr const char* usageText =
    "usage: wirepath-host [--options FILE] [--ca-dir DIR] [--quiet] [--intercept-command CMD]\n"
    "       wirepath-host --help\n";

int usage(const std::string& problem) {
    std::cerr << "wirepath-host: " << problem << "\n" << usageText;
    return 2;
}

int help() {
    std::cout << usageText
              << "\n"
                 "Runs the proxy engine until SIGINT, SIGTERM or SIGHUP, printing what it reports as JSON lines.\n"
                 "  --options FILE            the engine's options as JSON (default: default-options.json beside\n"
                 "                            the program)\n"
                 "  --ca-dir DIR              keep the certificate authority's key in DIR\n"
                 "  --quiet                   print nothing\n"
                 "  --intercept-command CMD   held messages go through /bin/sh -c CMD on its standard input; its\n"
                 "                            output replaces them, a non-zero exit refuses them\n"
                 "\n"
                 "Exit status: 0 after a clean stop, 1 when the proxy cannot start, 2 for bad arguments or a bad\n"
                 "options file.\n";
    std::cout.flush();
    return 0;
}

// "file://" and the path, each byte outside the unreserved characters and "/" percent-encoded.
std::string fileURL(const std::filesystem::path& directory) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : directory.string() + "/") {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alphanumeric || std::string_view("-._~/").find(static_cast<char>(c)) != std::string_view::npos) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xf];
        }
    }
    return url;
}

// Makes the body-file directory (mode 0700) or checks the one that is there; the reason it cannot be used.
// `directory` has no trailing "/", which would make the checks follow a link.
std::optional<std::string> prepareBodyDirectory(const std::filesystem::path& directory) {
    if (const std::error_code error = wirepath::createPrivateDirectory(directory))
        return "cannot make it: " + error.message();
    struct stat status {};
    if (::lstat(directory.c_str(), &status) != 0) return std::string("cannot examine it: ") + std::strerror(errno);
    if (S_ISLNK(status.st_mode)) return "it is a symbolic link, not a real directory";
    if (!S_ISDIR(status.st_mode)) return "it is not a directory";
    if (status.st_uid != ::geteuid()) return "it belongs to another user";
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "other users may write to it";
    return std::nullopt;
}

std::filesystem::path defaultOptionsFile() {
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return program.parent_path() / "default-options.json";
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path optionsFile;
    std::optional<std::filesystem::path> caDirectory;
    bool quiet = false;
    std::optional<InterceptCommand> interceptCommand;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") return help();
        if (argument == "--quiet") {
            quiet = true;
        } else if (argument == "--intercept-command" || argument == "--options" || argument == "--ca-dir") {
            if (i + 1 >= argc) return usage(argument + " takes a value");
            const std::string value = argv[++i];
            if (argument == "--intercept-command") {
                interceptCommand.emplace(value);
                continue;
            }
            // A path that looks like an option is a forgotten value, not a file to use.
            if (value.empty() || value.starts_with("-"))
                return usage(argument + " takes a path, not \"" + value + "\" (write ./" + value + " for such a name)");
            (argument == "--options" ? optionsFile : caDirectory.emplace()) = value;
        } else {
            return usage("unknown option " + argument);
        }
    }
    if (optionsFile.empty()) optionsFile = defaultOptionsFile();

    std::ifstream file(optionsFile);
    if (!file) return usage("cannot read the options file " + optionsFile.string());
    std::stringstream text;
    text << file.rdbuf();

    // Signals are taken by sigwait below, so every thread the engine starts inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A hang-up (the terminal closed) stops it as Ctrl-C does; printing to the terminal that is gone fails quietly.
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    if (caDirectory) wirepath::CertificateAuthority::setDataDirectory(*caDirectory);
    std::shared_ptr<wirepath::Proxy> proxy;
    try {
        Value options = foundation::parseJSON(text.str());
        if (auto* object = options.get<Object>()) {
            const Value* url = object->find("fileStorageURL");
            if (url && url->get<std::string>() && url->get<std::string>()->empty()) {
                const auto data = wirepath::defaultDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
                object->set("fileStorageURL", fileURL(data / "bodies"));
            }
        }
        proxy = wirepath::Proxy::make(options);
    } catch (const foundation::DecodingError& error) {
        std::cerr << "wirepath-host: bad options file " << optionsFile.string() << ": " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "wirepath-host: cannot make the proxy: " << error.what() << "\n";
        return 1;
    }
    // The engine writes large bodies into this directory but never makes it: that is the host's part.
    if (auto bodies = proxy->options()->fileStorageDirectory(); bodies && proxy->options()->fileStorageEnabled) {
        if (!bodies->has_filename()) bodies = bodies->parent_path();
        if (const auto problem = prepareBodyDirectory(*bodies)) {
            std::cerr << "wirepath-host: cannot keep bodies in " << bodies->string() << ": " << *problem << "\n";
            return 1;
        }
    }
    auto delegate = std::make_shared<PrintingDelegate>(quiet, std::move(interceptCommand));
    proxy->setDelegate(delegate);
    try {
        proxy->start();
    } catch (const std::exception& error) {
        std::cerr << "wirepath-host: cannot start: " << error.what() << "\n";
        return 1;
    }
    int received = 0;
    sigwait(&stopSignals, &received);
    proxy->stop();
    return 0;
}
