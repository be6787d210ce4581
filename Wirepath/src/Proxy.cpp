#include "wirepath/Proxy.h"

#include <atomic>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <stdexcept>

#include "PipelineAssembly.h"
#include "ProxyLog.h"
#include "SSLServerBuilder.h"
#include "SharedRecord.h"
#include "net/BlockingPool.h"
#include "net/Bootstrap.h"
#include "net/EventLoop.h"
#include "net/FileIO.h"
#include "net/SocketChannel.h"
#include "net/TlsContext.h"
#include "wirepath/CertificateAuthority.h"

namespace wirepath {

namespace {

class ProxyLifecycleCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "wirepath.proxy"; }
    std::string message(int code) const override {
        switch (static_cast<ProxyLifecycleError>(code)) {
        case ProxyLifecycleError::invalidListenerAddress: return "The listener address is not an IP address literal.";
        case ProxyLifecycleError::invalidListenerPort: return "The listener port is outside 0 to 65535.";
        case ProxyLifecycleError::alreadyStopped: return "The proxy has been stopped and cannot be started again.";
        }
        return "Unknown proxy error.";
    }
};

// Listening socket: one accept per read, a deep backlog. Accepted connections: small adaptive
// receive buffers and one read per event, Nagle off on both.
ChannelOptions listeningOptions() {
    ChannelOptions options;
    options.reuseAddress = true;
    options.tcpNoDelay = true;
    options.backlog = 8192;
    options.maxMessagesPerRead = 1;
    return options;
}

// A channel limit below 1 would refuse every connection: it counts as no limit.
bool hasUnusableChannelLimit(const ProxyOptions& options) { return options.channelLimitEnabled && options.channelLimit < 1; }

// The exchanges under way, counted so that a stop can wait until each has been reported.
struct ExchangesUnderway {
    std::mutex lock;
    std::condition_variable changed;
    std::size_t count = 0;
};

// Why the connections of a stopping proxy end, as the client's 502 and the log items tell it.
class ProxyStopped final : public std::runtime_error {
public:
    ProxyStopped() : std::runtime_error("the proxy stopped") {}
};

std::shared_ptr<const TlsContext> clientContext(const ProxyOptions& options) {
    return TlsContext::client(
        {.verifiesCertificate = options.certificateVerification, .acceptsRenegotiation = options.renegotiationSupport});
}

}  // namespace

const std::error_category& proxyLifecycleCategory() {
    static const ProxyLifecycleCategory category;
    return category;
}
std::error_code make_error_code(ProxyLifecycleError error) { return {static_cast<int>(error), proxyLifecycleCategory()}; }

struct Proxy::Impl {
    std::unique_ptr<EventLoopGroup> loopGroup = std::make_unique<EventLoopGroup>(2);
    // Body files are written side by side, each file's writes in order.
    BlockingPool threadPool{BlockingPool::defaultFileThreads()};
    std::once_flag fileIOMade;
    std::unique_ptr<FileIO> fileIO;
    // Made for the options' two upstream TLS settings; replaced when an update changes them.
    SharedRecord<std::shared_ptr<const TlsContext>> sslClientContext{nullptr};
    std::mutex clientContextLock;  // serialises updates that replace it
    std::shared_ptr<const SSLServerBuilder> sslServerBuilder;
    // Replaced whole by update() and setDelegate() while the loops read them.
    SharedRecord<std::shared_ptr<const Options>> options{nullptr};
    SharedRecord<std::weak_ptr<ProxyDelegate>> delegate{{}};

    mutable std::mutex lifecycle;  // start() and stop() from host threads
    State state = State::shutdown;
    bool hasRun = false;
    // Read by the loops while they serve requests: under a lock of its own, never held while stop()
    // waits for those loops.
    mutable std::mutex addressLock;
    std::optional<SocketAddress> boundAddress;
    // The unusable channel limit last logged, so that repeated updates with it log it once.
    std::optional<std::int64_t> loggedChannelLimit;
    std::shared_ptr<ExchangesUnderway> underway = std::make_shared<ExchangesUnderway>();
    // Body-file bytes this run has let through (admitBodyFileBytes), and whether the delegate has been
    // told that they reached the limit.
    std::atomic<std::uint64_t> bodyFileBytes{0};
    std::atomic<bool> bodyFileLimitReached{false};
};

std::shared_ptr<Proxy> Proxy::make(const foundation::Value& options) {
    auto impl = std::make_unique<Impl>();
    // The key is loaded (or made and stored) before the options are read.
    impl->sslServerBuilder = CertificateAuthority::makeSSLServerBuilder();
    auto decoded = std::make_shared<const Options>(Options::fromDictionary(options));
    impl->sslClientContext.store(clientContext(*decoded));
    impl->options.store(std::move(decoded));
    impl->threadPool.start();
    return std::shared_ptr<Proxy>(new Proxy(std::move(impl)));
}

Proxy::Proxy(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Proxy::~Proxy() { impl_->threadPool.shutdownGracefully(); }

void Proxy::start() {
    std::unique_lock lock(impl_->lifecycle);
    if (impl_->hasRun && impl_->state == State::shutdown) throw std::system_error(ProxyLifecycleError::alreadyStopped);
    if (impl_->state == State::listening) return;
    auto current = options();
    if (current->listenerPort < 0 || current->listenerPort > 65535)
        throw std::system_error(ProxyLifecycleError::invalidListenerPort, std::to_string(current->listenerPort));
    auto address = SocketAddress::fromLiteral(current->listenerAddress, static_cast<std::uint16_t>(current->listenerPort));
    if (!address) throw std::system_error(ProxyLifecycleError::invalidListenerAddress, current->listenerAddress);

    std::weak_ptr<Proxy> weakSelf = weak_from_this();
    auto bound = ServerBootstrap(*impl_->loopGroup)
                     .serverOptions(listeningOptions())
                     .childOptions(connectionOptions())
                     .serverInitializer([weakSelf](Channel& channel) { return installListeningPipeline(channel, weakSelf.lock()); })
                     .childInitializer([weakSelf](Channel& channel) {
                         return installAcceptedConnectionPipeline(channel, weakSelf.lock());
                     })
                     .bind(*address)
                     .waitResult();
    // A failed bind leaves the proxy stopped; a later start() may try again.
    auto channel = bound.value();
    impl_->state = State::listening;
    impl_->hasRun = true;
    auto local = channel->localAddress();
    {
        std::lock_guard addressLock(impl_->addressLock);
        impl_->boundAddress = local;
    }
    auto text = local ? local->description() : address->description();
    lock.unlock();
    logEvent(*this, LogEvent::proxyStarted, text);
    logChannelLimit(*current);
}

void Proxy::logChannelLimit(const Options& options) {
    std::optional<std::int64_t> unusable;
    if (hasUnusableChannelLimit(options)) unusable = options.channelLimit;
    {
        std::lock_guard lock(impl_->addressLock);
        if (impl_->loggedChannelLimit == unusable) return;
        impl_->loggedChannelLimit = unusable;
    }
    if (!unusable) return;
    logEvent(*this, LogEvent::channelLimitIgnored,
             "the maximum channel count " + std::to_string(*unusable) + " is below 1, so no limit applies");
}

void Proxy::stop() {
    std::unique_lock lock(impl_->lifecycle);
    if (impl_->state == State::shutdown) return;
    impl_->state = State::shutdown;
    std::optional<std::string> text;
    {
        std::lock_guard addressLock(impl_->addressLock);
        if (impl_->boundAddress) text = impl_->boundAddress->description();
        impl_->boundAddress.reset();
    }
    endExchangesUnderway();
    impl_->threadPool.shutdownGracefully();
    impl_->loopGroup->shutdownGracefully();
    lock.unlock();
    logEvent(*this, LogEvent::proxyStopped, text);
}

// Ends what is under way while the loops and the body-file thread still run, so that every exchange is
// reported with what its client had: first the listeners and the upstream connections (made by this side,
// not accepted), failing with ProxyStopped so that the client's side answers or cuts short; then, on a
// later turn, everything else. Then waits until the exchanges have been reported (body files written).
void Proxy::endExchangesUnderway() {
    const auto stopped = std::make_exception_ptr(ProxyStopped());
    try {
        impl_->loopGroup->withOpenChannels([&](const std::vector<std::shared_ptr<Channel>>& channels) {
            for (const auto& channel : channels) {
                auto* socket = dynamic_cast<SocketChannel*>(channel.get());
                if (!socket) channel->close();
                else if (!socket->isAdopted()) socket->closeNow(stopped);
            }
        });
        impl_->loopGroup->withOpenChannels([](const std::vector<std::shared_ptr<Channel>>& channels) {
            for (const auto& channel : channels) channel->close();
        });
    } catch (const std::exception& error) {
        // The shutdown that follows closes whatever is left; the stop itself does not fail.
        std::cerr << "wirepath: ending the connections under way: " << error.what() << '\n';
    }
    auto& underway = *impl_->underway;
    std::unique_lock lock(underway.lock);
    underway.changed.wait_for(lock, kStopReportLimit, [&] { return underway.count == 0; });
}

std::shared_ptr<void> Proxy::exchangeUnderway() {
    auto underway = impl_->underway;
    {
        std::lock_guard lock(underway->lock);
        ++underway->count;
    }
    return std::shared_ptr<void>(nullptr, [underway](void*) {
        {
            std::lock_guard lock(underway->lock);
            --underway->count;
        }
        underway->changed.notify_all();
    });
}

std::uint64_t Proxy::admitBodyFileBytes(std::uint64_t requested) {
    const std::int64_t limit = options()->fileStorageMaxSize;
    if (limit <= 0) return requested;
    const auto bound = static_cast<std::uint64_t>(limit);
    std::uint64_t admitted = 0;
    std::uint64_t current = impl_->bodyFileBytes.load();
    do {
        admitted = current >= bound ? 0 : std::min(requested, bound - current);
    } while (admitted > 0 && !impl_->bodyFileBytes.compare_exchange_weak(current, current + admitted));
    if (admitted < requested && !impl_->bodyFileLimitReached.exchange(true)) {
        if (auto delegate = this->delegate()) delegate->didReachBodyFileLimit(limit);
    }
    return admitted;
}

void Proxy::update(const foundation::Value& options) {
    auto decoded = std::make_shared<const Options>(Options::fromDictionary(options));
    {
        // A security setting never lags: connections made from now on use the new TLS client settings.
        std::lock_guard lock(impl_->clientContextLock);
        auto previous = impl_->options.load();
        if (!previous || previous->certificateVerification != decoded->certificateVerification ||
            previous->renegotiationSupport != decoded->renegotiationSupport)
            impl_->sslClientContext.store(clientContext(*decoded));
        impl_->options.store(decoded);
    }
    logChannelLimit(*decoded);
}

std::optional<foundation::Value> Proxy::encodedOptions() const {
    auto encoded = options()->dictionary();
    if (!encoded.isObject()) return std::nullopt;
    return encoded;
}

Proxy::State Proxy::state() const {
    std::lock_guard lock(impl_->lifecycle);
    return impl_->state;
}

std::optional<std::string> Proxy::listeningAddress() const {
    std::lock_guard lock(impl_->addressLock);
    if (!impl_->boundAddress) return std::nullopt;
    return impl_->boundAddress->description();
}

std::optional<std::uint16_t> Proxy::listeningPort() const {
    std::lock_guard lock(impl_->addressLock);
    if (!impl_->boundAddress) return std::nullopt;
    return impl_->boundAddress->port;
}

std::shared_ptr<ProxyDelegate> Proxy::delegate() const { return impl_->delegate.load().lock(); }
void Proxy::setDelegate(const std::shared_ptr<ProxyDelegate>& delegate) { impl_->delegate.store(delegate); }

std::shared_ptr<const Proxy::Options> Proxy::options() const { return impl_->options.load(); }
std::shared_ptr<const TlsContext> Proxy::sslClientContext() const { return impl_->sslClientContext.load(); }
const SSLServerBuilder& Proxy::sslServerBuilder() const { return *impl_->sslServerBuilder; }

FileIO& Proxy::fileIO() {
    std::call_once(impl_->fileIOMade, [this] { impl_->fileIO = std::make_unique<FileIO>(impl_->threadPool); });
    return *impl_->fileIO;
}

std::vector<std::uint8_t> Proxy::caCertificateData() { return CertificateAuthority::caCertificateData(); }
std::vector<std::uint8_t> Proxy::caPrivateKeyData() { return CertificateAuthority::caPrivateKeyData(); }
void Proxy::importCAPrivateKey(std::span<const std::uint8_t> der) { CertificateAuthority::importCAPrivateKey(der); }
void Proxy::resetCA() { CertificateAuthority::resetCA(); }
std::filesystem::path Proxy::caKeyPEMPath() { return CertificateAuthority::caKeyPEMPath(); }
std::filesystem::path Proxy::caKeyP12Path() { return CertificateAuthority::caKeyP12Path(); }

}  // namespace wirepath
