#include "Platform/NetworkExtension/NetworkExtension.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/DurableFile.h"
#include "Platform/Foundation/JSON.h"

namespace ne {

using foundation::Array;
using foundation::Decoder;
using foundation::KeyedDecoder;
using foundation::KeyedEncoder;
using foundation::Object;
using foundation::Value;

// ---- Saved configurations ----

namespace {

struct ServerRecord {
    ProxyServer server;
    void encode(KeyedEncoder& e) const {
        e.encode("address", server.address);
        e.encode("port", server.port);
        e.encode("authenticationRequired", server.authenticationRequired);
    }
    static ServerRecord decode(const KeyedDecoder& d) {
        return {{d.decode<std::string>("address"), d.decode<std::int64_t>("port"), d.decode<bool>("authenticationRequired")}};
    }
};

struct SettingsRecord {
    ProxySettings settings;
    void encode(KeyedEncoder& e) const {
        e.encode("httpEnabled", settings.httpEnabled);
        if (settings.httpServer) e.encode("httpServer", ServerRecord{*settings.httpServer});
        e.encode("httpsEnabled", settings.httpsEnabled);
        if (settings.httpsServer) e.encode("httpsServer", ServerRecord{*settings.httpsServer});
        e.encode("matchDomains", settings.matchDomains);
        e.encodeIfPresent("exceptionList", settings.exceptionList);
        e.encode("excludeSimpleHostnames", settings.excludeSimpleHostnames);
        e.encode("autoProxyConfigurationEnabled", settings.autoProxyConfigurationEnabled);
        e.encodeIfPresent("proxyAutoConfigurationJavaScript", settings.proxyAutoConfigurationJavaScript);
    }
    static SettingsRecord decode(const KeyedDecoder& d) {
        ProxySettings s;
        s.httpEnabled = d.decode<bool>("httpEnabled");
        if (auto server = d.decodeIfPresent<ServerRecord>("httpServer")) s.httpServer = server->server;
        s.httpsEnabled = d.decode<bool>("httpsEnabled");
        if (auto server = d.decodeIfPresent<ServerRecord>("httpsServer")) s.httpsServer = server->server;
        s.matchDomains = d.decode<std::vector<std::string>>("matchDomains");
        s.exceptionList = d.decodeIfPresent<std::vector<std::string>>("exceptionList");
        s.excludeSimpleHostnames = d.decode<bool>("excludeSimpleHostnames");
        s.autoProxyConfigurationEnabled = d.decode<bool>("autoProxyConfigurationEnabled");
        s.proxyAutoConfigurationJavaScript = d.decodeIfPresent<std::string>("proxyAutoConfigurationJavaScript");
        return {s};
    }
};

struct ProtocolRecord {
    TunnelProviderProtocol protocol;
    void encode(KeyedEncoder& e) const {
        e.encode("serverAddress", protocol.serverAddress);
        e.encode("providerBundleIdentifier", protocol.providerBundleIdentifier);
        e.encodeValue("providerConfiguration", protocol.providerConfiguration);
        e.encode("disconnectOnSleep", protocol.disconnectOnSleep);
        if (protocol.proxySettings) e.encode("proxySettings", SettingsRecord{*protocol.proxySettings});
    }
    static ProtocolRecord decode(const KeyedDecoder& d) {
        TunnelProviderProtocol p;
        p.serverAddress = d.decode<std::string>("serverAddress");
        p.providerBundleIdentifier = d.decode<std::string>("providerBundleIdentifier");
        const Object* configuration = d.at("providerConfiguration").value().get<Object>();
        if (!configuration) d.at("providerConfiguration").typeMismatch("a dictionary");
        p.providerConfiguration = *configuration;
        p.disconnectOnSleep = d.decode<bool>("disconnectOnSleep");
        if (auto settings = d.decodeIfPresent<SettingsRecord>("proxySettings")) p.proxySettings = settings->settings;
        return {p};
    }
};

struct ConfigurationRecord {
    std::string identifier;
    std::string localizedDescription;
    bool isEnabled = false;
    std::optional<TunnelProviderProtocol> protocol;

    void encode(KeyedEncoder& e) const {
        e.encode("identifier", identifier);
        e.encode("localizedDescription", localizedDescription);
        e.encode("enabled", isEnabled);
        if (protocol) e.encode("protocol", ProtocolRecord{*protocol});
    }
    static ConfigurationRecord decode(const KeyedDecoder& d) {
        ConfigurationRecord r;
        r.identifier = d.decode<std::string>("identifier");
        r.localizedDescription = d.decode<std::string>("localizedDescription");
        r.isEnabled = d.decode<bool>("enabled");
        if (auto p = d.decodeIfPresent<ProtocolRecord>("protocol")) r.protocol = p->protocol;
        return r;
    }
};

std::mutex preferencesLock;
std::optional<std::filesystem::path> preferencesOverride;

std::filesystem::path currentPreferencesFile() {
    std::lock_guard lock(preferencesLock);
    if (preferencesOverride) return *preferencesOverride;
    return foundation::UserDefaults::suiteFile("vpn-configurations").replace_extension(".json");
}

// A damaged file of configurations moved out of the way: "<file>.unreadable-<seconds>" (a number added when
// that is taken). Answers the new name, or the error that kept it in place.
std::filesystem::path moveAside(const std::filesystem::path& file, std::error_code& error) {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::filesystem::path aside = file.string() + ".unreadable-" + std::to_string(stamp);
    std::error_code ignored;
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(aside, ignored)); ++n)
        aside = file.string() + ".unreadable-" + std::to_string(stamp) + "-" + std::to_string(n);
    std::filesystem::rename(file, aside, error);
    return aside;
}

// The saved configurations; a missing file is an empty list. A file that does not read as configurations (cut
// short, nested too deeply, a folder) would otherwise block every start: it is moved aside whole, which is said
// on standard error naming both paths, and the list starts empty, so the next save writes a fresh file. When it
// cannot be moved, the error names it.
std::vector<ConfigurationRecord> readConfigurations(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) return {};
    std::string why;
    if (std::filesystem::is_directory(file, error)) {
        why = "it is a folder, not a file";
    } else {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        if (in) text << in.rdbuf();
        if (!in || in.bad()) {
            why = std::strerror(errno);
        } else {
            try {
                return foundation::decode<std::vector<ConfigurationRecord>>(foundation::parseJSON(text.str()));
            } catch (const foundation::DecodingError& failure) {
                why = failure.what();
            }
        }
    }
    const auto aside = moveAside(file, error);
    if (error)
        throw VPNError("The saved VPN configurations in " + file.string() + " could not be read (" + why +
                       ") and could not be moved aside (" + error.message() + ").");
    // Said as the program's other messages are: "tarnwick: ...".
    std::fprintf(stderr, "%s: the saved VPN configurations in %s could not be read (%s); moved them to %s and started a new configuration\n",
                 program_invocation_short_name, file.c_str(), why.c_str(), aside.c_str());
    return {};
}

void writeConfigurations(const std::filesystem::path& file, const std::vector<ConfigurationRecord>& records) {
    // A folder made here is the owner's alone; one that exists already keeps the mode its owner gave it.
    std::error_code error;
    if (std::filesystem::create_directories(file.parent_path(), error)) ::chmod(file.parent_path().c_str(), 0700);
    const std::string text = foundation::toJSON(foundation::encode(records), {.prettyPrinted = true});
    try {
        foundation::replaceDurably(file, text.data(), text.size());
    } catch (const std::filesystem::filesystem_error&) {
        throw VPNError("The VPN configuration could not be saved.");
    }
}

// Read-modify-write of the file, one at a time in this process.
std::mutex fileLock;

}  // namespace

struct PreferencesAccess {
    static std::shared_ptr<TunnelProviderManager> make(const ConfigurationRecord& r) {
        auto manager = std::make_shared<TunnelProviderManager>();
        manager->identifier_ = r.identifier;
        manager->localizedDescription = r.localizedDescription;
        manager->isEnabled = r.isEnabled;
        manager->protocolConfiguration = r.protocol;
        return manager;
    }
    static ConfigurationRecord record(const TunnelProviderManager& m) {
        return {m.identifier_, m.localizedDescription, m.isEnabled, m.protocolConfiguration};
    }
};

// ---- Providers and connections ----

namespace {

std::mutex registryLock;
std::map<std::string, ProviderFactory> providers;

struct ObserverBox {
    StatusObserver observer;
};
std::mutex observersLock;
std::vector<std::weak_ptr<ObserverBox>> observers;

}  // namespace

struct TunnelProviderSession::State : std::enable_shared_from_this<TunnelProviderSession::State> {
    std::string identifier;
    mutable std::mutex lock;
    VPNStatus status = VPNStatus::disconnected;
    std::optional<std::string> lastDisconnectError;
    std::optional<foundation::Date> connectedDate;
    std::shared_ptr<PacketTunnelProvider> provider;
    std::shared_ptr<dispatch::SerialQueue> queue = std::make_shared<dispatch::SerialQueue>();

    void setStatus(VPNStatus next) {
        {
            std::lock_guard guard(lock);
            if (status == next) return;
            status = next;
            if (next == VPNStatus::connected) {
                if (!connectedDate) connectedDate = foundation::Date::now();
            } else if (next != VPNStatus::reasserting) {
                connectedDate.reset();
            }
        }
        dispatch::asyncOnMain([self = shared_from_this()] {
            auto session = std::make_shared<TunnelProviderSession>(self);
            std::vector<std::shared_ptr<ObserverBox>> live;
            {
                std::lock_guard guard(observersLock);
                std::erase_if(observers, [](const auto& weak) { return weak.expired(); });
                for (const auto& weak : observers)
                    if (auto box = weak.lock()) live.push_back(box);
            }
            for (const auto& box : live) box->observer(session);
        });
    }
};

namespace {

std::mutex sessionsLock;

std::shared_ptr<TunnelProviderSession::State> sessionState(const std::string& identifier) {
    std::lock_guard lock(sessionsLock);
    // Sessions last until the process ends, and their queues' threads run the tunnel, which uses OpenSSL. Set up
    // first, OpenSSL is cleaned up at exit after these threads have ended and let go of their state in it.
    static const bool openSSLFirst = OPENSSL_init_crypto(0, nullptr) == 1;
    static std::map<std::string, std::shared_ptr<TunnelProviderSession::State>> sessions;
    (void)openSSLFirst;
    auto& state = sessions[identifier];
    if (!state) {
        state = std::make_shared<TunnelProviderSession::State>();
        state->identifier = identifier;
    }
    return state;
}

}  // namespace

void registerProvider(const std::string& bundleIdentifier, ProviderFactory factory) {
    std::lock_guard lock(registryLock);
    providers[bundleIdentifier] = std::move(factory);
}

void unregisterProvider(const std::string& bundleIdentifier) {
    std::lock_guard lock(registryLock);
    providers.erase(bundleIdentifier);
}

std::shared_ptr<void> observeStatusChanges(StatusObserver observer) {
    auto box = std::make_shared<ObserverBox>(ObserverBox{std::move(observer)});
    std::lock_guard lock(observersLock);
    observers.push_back(box);
    return box;
}

VPNStatus TunnelProviderSession::status() const {
    std::lock_guard lock(state_->lock);
    return state_->status;
}

std::optional<foundation::Date> TunnelProviderSession::connectedDate() const {
    std::lock_guard lock(state_->lock);
    return state_->connectedDate;
}

const std::string& TunnelProviderSession::configurationIdentifier() const { return state_->identifier; }

void TunnelProviderSession::startVPNTunnel(const foundation::Object& options) {
    std::optional<ConfigurationRecord> saved;
    {
        std::lock_guard lock(fileLock);
        for (auto& record : readConfigurations(currentPreferencesFile()))
            if (record.identifier == state_->identifier) saved = record;
    }
    if (!saved) throw VPNError("The VPN configuration is not saved.");
    if (!saved->isEnabled) throw VPNError("The VPN configuration is disabled.");
    ProviderFactory factory;
    if (saved->protocol) {
        std::lock_guard lock(registryLock);
        auto found = providers.find(saved->protocol->providerBundleIdentifier);
        if (found != providers.end()) factory = found->second;
    }
    if (!factory) throw VPNError("The VPN configuration is invalid.");

    std::shared_ptr<PacketTunnelProvider> provider;
    {
        std::lock_guard lock(state_->lock);
        if (state_->status != VPNStatus::disconnected && state_->status != VPNStatus::invalid) return;
        provider = factory();
        state_->provider = provider;
        state_->lastDisconnectError.reset();
    }
    state_->setStatus(VPNStatus::connecting);
    state_->queue->async([state = state_, provider, options] {
        provider->startTunnel(options, [state, provider](std::optional<std::string> error) {
            if (!error) {
                {
                    // Stopped while it started: the stop queued behind this start ends it.
                    std::lock_guard lock(state->lock);
                    if (state->status != VPNStatus::connecting || state->provider != provider) return;
                }
                state->setStatus(VPNStatus::connected);
                return;
            }
            {
                std::lock_guard lock(state->lock);
                if (state->provider == provider) state->provider.reset();
                state->lastDisconnectError = *error;
            }
            state->setStatus(VPNStatus::disconnected);
        });
    });
}

void TunnelProviderSession::fetchLastDisconnectError(std::function<void(std::optional<VPNError>)> completion) const {
    std::optional<VPNError> error;
    {
        std::lock_guard lock(state_->lock);
        if (state_->lastDisconnectError) error = VPNError(*state_->lastDisconnectError);
    }
    dispatch::asyncOnMain([completion = std::move(completion), error] { completion(error); });
}

void TunnelProviderSession::stopVPNTunnel() {
    std::shared_ptr<PacketTunnelProvider> provider;
    {
        std::lock_guard lock(state_->lock);
        if (state_->status != VPNStatus::connected && state_->status != VPNStatus::connecting &&
            state_->status != VPNStatus::reasserting)
            return;
        provider = state_->provider;
    }
    state_->setStatus(VPNStatus::disconnecting);
    state_->queue->async([state = state_, provider] {
        auto finish = [state, provider] {
            {
                std::lock_guard lock(state->lock);
                if (state->provider == provider) state->provider.reset();
            }
            state->setStatus(VPNStatus::disconnected);
        };
        if (provider) provider->stopTunnel(finish);
        else finish();
    });
}

bool TunnelProviderSession::sendProviderMessage(const foundation::Data& message,
                                                std::function<void(std::optional<foundation::Data>)> reply) {
    std::shared_ptr<PacketTunnelProvider> provider;
    {
        std::lock_guard lock(state_->lock);
        if (state_->status != VPNStatus::connected || !state_->provider) return false;
        provider = state_->provider;
    }
    state_->queue->async([provider, message, reply = std::move(reply)] { provider->handleAppMessage(message, reply); });
    return true;
}

// ---- Managers ----

TunnelProviderManager::TunnelProviderManager() : identifier_(foundation::UUID().uuidString()) {}

std::filesystem::path TunnelProviderManager::preferencesFile() { return currentPreferencesFile(); }

void TunnelProviderManager::setPreferencesFile(std::filesystem::path file) {
    std::lock_guard lock(preferencesLock);
    preferencesOverride = std::move(file);
}

void TunnelProviderManager::loadAllFromPreferences(LoadCompletion completion) {
    std::optional<Managers> managers;
    std::optional<VPNError> failure;
    try {
        std::lock_guard lock(fileLock);
        Managers loaded;
        for (const auto& record : readConfigurations(currentPreferencesFile()))
            loaded.push_back(PreferencesAccess::make(record));
        managers = std::move(loaded);
    } catch (const VPNError& error) {
        failure = error;
    }
    dispatch::asyncOnMain([completion = std::move(completion), managers, failure] { completion(managers, failure); });
}

void TunnelProviderManager::saveToPreferences(Completion completion) {
    std::optional<VPNError> failure;
    try {
        std::lock_guard lock(fileLock);
        const auto file = currentPreferencesFile();
        auto records = readConfigurations(file);
        auto record = PreferencesAccess::record(*this);
        auto same = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.identifier == identifier_; });
        if (same != records.end()) *same = record;
        else records.push_back(record);
        writeConfigurations(file, records);
    } catch (const VPNError& error) {
        failure = error;
    }
    dispatch::asyncOnMain([completion = std::move(completion), failure] { completion(failure); });
}

void TunnelProviderManager::removeFromPreferences(Completion completion) {
    std::optional<VPNError> failure;
    try {
        std::lock_guard lock(fileLock);
        const auto file = currentPreferencesFile();
        auto records = readConfigurations(file);
        const auto before = records.size();
        std::erase_if(records, [&](const auto& r) { return r.identifier == identifier_; });
        if (records.size() == before) throw VPNError("The VPN configuration is not saved.");
        writeConfigurations(file, records);
    } catch (const VPNError& error) {
        failure = error;
    }
    dispatch::asyncOnMain([completion = std::move(completion), failure] { completion(failure); });
}

std::shared_ptr<TunnelProviderSession> TunnelProviderManager::connection() const {
    return std::make_shared<TunnelProviderSession>(sessionState(identifier_));
}

}  // namespace ne
