#include "App/Capture/TunnelManager.h"

#include <thread>

#include "App/Capture/Directories.h"
#include "App/Capture/Document.h"
#include "App/Capture/TunnelMessage.h"

namespace tarn {

namespace {

// The manager whose start the running tunnel took; the only one that pushes options to it.
std::weak_ptr<TunnelManager> tunnelStarter;

}  // namespace

struct TunnelManager::Observer final : ui::Node {
    std::string kind() const override { return "TunnelManagerObserver"; }
};

std::shared_ptr<TunnelManager> TunnelManager::make(const Settings& settings, std::shared_ptr<Document> document,
                                                   bool isReceiverEnabled) {
    std::shared_ptr<TunnelManager> manager(new TunnelManager(settings, std::move(document), isReceiverEnabled));
    ui::NotificationCenter::defaultCenter().addObserver(
        manager->observer_.get(), std::string(updatedProxyOptions),
        [weak = std::weak_ptr(manager)](const ui::Notification&) {
            if (auto self = weak.lock()) self->sendOptions();
        });
    ne::TunnelProviderManager::loadAllFromPreferences([weak = std::weak_ptr(manager)](auto managers, auto) {
        if (auto self = weak.lock()) self->didLoadManagers(managers, {});
    });
    return manager;
}

TunnelManager::TunnelManager(const Settings& settings, std::shared_ptr<Document> document, bool isReceiverEnabled)
    : settings_(settings),
      document_(std::move(document)),
      isReceiverEnabled_(isReceiverEnabled),
      observer_(std::make_shared<Observer>()) {}

TunnelManager::~TunnelManager() { ui::NotificationCenter::defaultCenter().removeObserver(observer_.get()); }

void TunnelManager::setInstalled(const std::shared_ptr<ne::TunnelProviderManager>& manager, bool post) {
    status_.installed = TunnelStatus{manager, manager->connection()->status(), isReceiverEnabled_};
    if (post) postStatus(status_);
}

void TunnelManager::didLoadManagers(const std::optional<std::vector<std::shared_ptr<ne::TunnelProviderManager>>>& managers,
                                    Completion completion) {
    if (managers && !managers->empty()) {
        setInstalled(managers->front(), true);
        observeStatusChanges();
        if (completion) completion(Result(managers->front()));
        return;
    }
    status_.installed.reset();
    if (completion) completion(Result(std::string(NoTunnelProviderManager().what())));
}

void TunnelManager::observeStatusChanges() {
    statusObservation_ = ne::observeStatusChanges([weak = weak_from_this()](const std::shared_ptr<ne::TunnelProviderSession>& session) {
        auto self = weak.lock();
        if (!self || !self->status_.installed || !session) return;
        const auto vpnStatus = session->status();
        if (vpnStatus != self->status_.installed->vpnStatus) {
            self->status_.installed->vpnStatus = vpnStatus;
            postStatus(self->status_);
        }
        self->settleStart(session);
        self->startAfterStop();
    });
}

void TunnelManager::settleStart(const std::shared_ptr<ne::TunnelProviderSession>& session) {
    if (!pendingStart_ || session->configurationIdentifier() != pendingStart_->manager->identifier()) return;
    const auto vpnStatus = session->status();
    if (vpnStatus != ne::VPNStatus::connected && vpnStatus != ne::VPNStatus::disconnected &&
        vpnStatus != ne::VPNStatus::invalid)
        return;
    PendingStart pending = std::move(*pendingStart_);
    pendingStart_.reset();
    if (!pending.completion) return;
    if (vpnStatus == ne::VPNStatus::connected) return pending.completion(Result(pending.manager));
    session->fetchLastDisconnectError([completion = std::move(pending.completion)](std::optional<ne::VPNError> error) {
        completion(Result(std::string(error ? error->what() : "The VPN tunnel did not start.")));
    });
}

std::shared_ptr<ne::TunnelProviderManager> TunnelManager::makeTunnelProviderManager() {
    auto manager = std::make_shared<ne::TunnelProviderManager>();
    ne::ProxySettings proxySettings;
    proxySettings.httpEnabled = true;
    proxySettings.httpServer = ne::ProxyServer{"127.0.0.1", 8080, false};
    proxySettings.httpsEnabled = true;
    proxySettings.httpsServer = ne::ProxyServer{"127.0.0.1", 8080, false};
    proxySettings.matchDomains = {""};
    ne::TunnelProviderProtocol protocol;
    protocol.serverAddress = "Tarnwick";
    protocol.providerBundleIdentifier = std::string(tunnelProviderBundleIdentifier);
    protocol.disconnectOnSleep = false;
    protocol.proxySettings = proxySettings;
    manager->protocolConfiguration = protocol;
    manager->localizedDescription = "Tarnwick";
    manager->isEnabled = true;
    return manager;
}

void TunnelManager::install(Completion completion) {
    auto manager = makeTunnelProviderManager();
    manager->saveToPreferences([weak = weak_from_this(), manager, completion](std::optional<ne::VPNError> error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
            if (completion) completion(Result(std::string(error->what())));
            return;
        }
        self->setInstalled(manager, true);
        ne::TunnelProviderManager::loadAllFromPreferences([weak, completion](auto managers, auto) {
            if (auto again = weak.lock()) again->didLoadManagers(managers, completion);
        });
    });
}

void TunnelManager::uninstall(const std::optional<std::vector<std::shared_ptr<ne::TunnelProviderManager>>>& managers,
                              std::function<void()> completion) {
    if (!managers || managers->empty()) {
        if (completion) completion();
        return;
    }
    auto remaining = std::make_shared<std::size_t>(managers->size());
    for (const auto& manager : *managers) {
        manager->removeFromPreferences([weak = weak_from_this(), remaining, completion](std::optional<ne::VPNError>) {
            if (--*remaining != 0) return;
            if (auto self = weak.lock()) {
                self->status_.installed.reset();
                postStatus(self->status_);
            }
            if (completion) completion();
        });
    }
}

void TunnelManager::updateStatus(const std::optional<std::vector<std::shared_ptr<ne::TunnelProviderManager>>>& managers,
                                 std::function<void(const Status&)> completion) {
    if (managers && !managers->empty()) setInstalled(managers->front(), false);
    else status_.installed.reset();
    if (completion) completion(status_);
}

void TunnelManager::postStatus(const Status& status) {
    ui::NotificationCenter::defaultCenter().post(std::string(updatedProxyStatus), std::make_shared<Status>(status));
}

void TunnelManager::start(Completion completion) {
    // Nothing is captured into a project that cannot keep it.
    if (document_ && document_->isOpen() && document_->writeProblem()) {
        if (completion)
            completion(Result("The project “" + document_->fileURL().stem().string() + "” cannot be written (" +
                              *document_->writeProblem() +
                              "), so nothing captured into it could be kept. Copy it to a folder you can write to."));
        return;
    }
    if (!status_.installed) {
        if (completion) completion(Result(std::string(NoTunnelProviderManager().what())));
        return;
    }
    auto manager = status_.installed->manager;
    // A start asked for while the tunnel stops (its flush, then the tunnel's own end) waits for the stop: the
    // tunnel would take it for the running one during the flush, and ignore it while it ends, and the person's
    // switch would be off again with nothing said.
    if (stopping_ || manager->connection()->status() == ne::VPNStatus::disconnecting) {
        startsAfterStop_.push_back(std::move(completion));
        if (!statusObservation_) observeStatusChanges();
        return;
    }
    manager->isEnabled = true;
    startCancelled_ = false;
    ++starting_;
    manager->saveToPreferences([weak = weak_from_this(), manager, completion](std::optional<ne::VPNError> error) {
        auto self = weak.lock();
        if (!self) return;
        --self->starting_;
        if (self->startCancelled_) {
            if (completion) completion(Result(std::string("The tunnel's start was stopped.")));
            return;
        }
        if (error) {
            if (completion) completion(Result(std::string(error->what())));
            return;
        }
        try {
            const auto options = self->makeTunnelOptions().startOptions();
            manager->connection()->startVPNTunnel(options);
        } catch (const std::exception& failure) {
            if (completion) completion(Result(std::string(failure.what())));
            return;
        }
        tunnelStarter = self;
        if (!self->statusObservation_) self->observeStatusChanges();
        // A start still in progress hears of this one's outcome too.
        if (self->pendingStart_ && self->pendingStart_->completion) {
            self->pendingStart_->completion = [first = std::move(self->pendingStart_->completion), completion](const Result& result) {
                first(result);
                if (completion) completion(result);
            };
        } else {
            self->pendingStart_ = PendingStart{manager, completion};
        }
        self->settleStart(manager->connection());
    });
}

void TunnelManager::startAfterStop() {
    if (startsAfterStop_.empty() || stopping_ || !status_.installed ||
        status_.installed->manager->connection()->status() == ne::VPNStatus::disconnecting)
        return;
    start([waiting = std::exchange(startsAfterStop_, {})](const Result& result) {
        for (const auto& completion : waiting)
            if (completion) completion(result);
    });
}

void TunnelManager::cancelStart() {
    if (!isStarting()) return;
    for (const auto& completion : std::exchange(startsAfterStop_, {}))
        if (completion) completion(Result(std::string("The tunnel's start was stopped.")));
    startCancelled_ = true;
    // Connecting: the stop follows the start on the tunnel's queue, and the start's completion hears that it
    // ended.
    if (pendingStart_) pendingStart_->manager->connection()->stopVPNTunnel();
}

void TunnelManager::stopTunnel(std::function<void()> stopped) {
    if (!status_.isConnected()) {
        if (stopped) stopped();
        return;
    }
    stopWaiters_.push_back(std::move(stopped));
    if (stopping_) return;
    stopping_ = true;
    // The capture that reads the running tunnel is the one of the manager that started it; another manager
    // (a settings screen's) stops it through that capture too.
    Flush flush = flush_;
    if (auto owner = tunnelStarter.lock(); owner && owner.get() != this && owner->flush_) flush = owner->flush_;
    auto finish = [weak = weak_from_this(), session = status_.installed->manager->connection()] {
        session->stopVPNTunnel();
        auto self = weak.lock();
        if (!self) return;
        self->stopping_ = false;
        for (auto& waiter : std::exchange(self->stopWaiters_, {}))
            if (waiter) waiter();
        self->startAfterStop();
    };
    if (flush) flush(std::move(finish));
    else finish();
}

NetworkAccessCheck& TunnelManager::networkAccessCheck() {
    static NetworkAccessCheck check;
    return check;
}

void TunnelManager::checkNetworkAccess(std::function<void(const NetworkAccessCheck::Result&)> completion) {
    std::thread([check = networkAccessCheck(), completion = std::move(completion)] {
        const auto result = check.run();
        if (completion) completion(result);
    }).detach();
}

TunnelOptions TunnelManager::makeTunnelOptions() const {
    TunnelOptionsSources sources;
    if (document_ && document_->project) sources.documentRewrites = document_->project->rewrites();
    sources.isReceiverEnabled = isReceiverEnabled_;
    sources.dataDirectory = appGroupDataDirectoryURL();
    return tarn::makeTunnelOptions(settings_, sources);
}

void TunnelManager::sendOptions() {
    if (!status_.isConnected() || tunnelStarter.lock().get() != this) return;
    foundation::Data message;
    try {
        message = TunnelMessage::withOptions(makeTunnelOptions()).encoded();
    } catch (const std::exception&) {
        return;
    }
    status_.installed->manager->connection()->sendProviderMessage(message, [](std::optional<foundation::Data>) {});
}

bool TunnelManager::sendProviderMessage(const foundation::Data& message,
                                        std::function<void(std::optional<foundation::Data>)> reply) {
    if (!status_.isConnected()) return false;
    return status_.installed->manager->connection()->sendProviderMessage(message, std::move(reply));
}

bool TunnelManager::claimsRunningTunnel() {
    auto starter = tunnelStarter.lock();
    if (!starter) {
        tunnelStarter = weak_from_this();
        return true;
    }
    return starter.get() == this;
}

std::string_view TunnelManager::statusTitle(const Status& status) {
    if (!status.installed) return "Not ready";
    switch (status.installed->vpnStatus) {
    case ne::VPNStatus::disconnected: return "Disabled";
    case ne::VPNStatus::connecting:
    case ne::VPNStatus::reasserting: return "Enabling...";
    case ne::VPNStatus::connected: return "Enabled";
    case ne::VPNStatus::disconnecting: return "Disabling...";
    case ne::VPNStatus::invalid: return "Invalid";
    }
    return "Invalid";
}

}  // namespace tarn
