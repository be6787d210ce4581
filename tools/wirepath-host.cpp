// wirepath-host: runs the engine from an options file until SIGINT or SIGTERM, printing every
// delegate call as one JSON line on standard output.
//
//   wirepath-host [--options FILE] [--ca-dir DIR] [--quiet]
//
// FILE holds the options dictionary as JSON (default: default-options.json next to the program).
// --ca-dir keeps the certificate authority's key in DIR. --quiet keeps the recording delegate but
// prints nothing, as an app would run. Exit status: 0 after a clean stop, 1 when the proxy cannot
// start, 2 for bad arguments or a bad options file.

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include "Platform/Foundation/Coding.h"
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
};

// Prints each call as one line; calls come from both event loops, so lines are written whole.
class PrintingDelegate final : public wirepath::ProxyDelegate {
public:
    explicit PrintingDelegate(bool quiet) : quiet_(quiet) {}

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
    static Value orNull(const std::optional<std::string>& text) { return text ? Value(*text) : Value(nullptr); }

    template <class Build> void print(Build build) {
        if (quiet_) return;
        std::string line = foundation::toJSON(Value(build())) + "\n";
        std::lock_guard lock(mutex_);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }

    bool quiet_;
    std::mutex mutex_;
};

int usage(const std::string& problem) {
    std::cerr << "wirepath-host: " << problem << "\nusage: wirepath-host [--options FILE] [--ca-dir DIR] [--quiet]\n";
    return 2;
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
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--quiet") quiet = true;
        else if ((argument == "--options" || argument == "--ca-dir") && i + 1 < argc) {
            (argument == "--options" ? optionsFile : caDirectory.emplace()) = argv[++i];
        } else return usage("unknown or incomplete argument: " + argument);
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
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    if (caDirectory) wirepath::CertificateAuthority::setDataDirectory(*caDirectory);
    std::shared_ptr<wirepath::Proxy> proxy;
    try {
        proxy = wirepath::Proxy::make(foundation::parseJSON(text.str()));
    } catch (const foundation::DecodingError& error) {
        std::cerr << "wirepath-host: bad options file " << optionsFile.string() << ": " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "wirepath-host: cannot make the proxy: " << error.what() << "\n";
        return 1;
    }
    auto delegate = std::make_shared<PrintingDelegate>(quiet);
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
