#include "TunnelHost/TunnelHost.h"

#include <sys/stat.h>

#include <cctype>
#include <string>

#include "App/Capture/Directories.h"
#include "App/Capture/TunnelManager.h"
#include "App/Capture/TunnelMessage.h"
#include "App/MacLink/ConnectionStatus.h"
#include "TunnelHost/EngineRecords.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UserNotifications/UserNotifications.h"
#include "wirepath/CertificateAuthority.h"
#include "wirepath/Proxy.h"
#include "wirepath/ProxyOptions.h"

namespace tarn {

namespace {

std::optional<std::string> headerValue(const std::vector<wirepath::Header>& headers, std::string_view lowercaseName) {
    for (const auto& header : headers) {
        if (header.name.size() != lowercaseName.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < header.name.size() && same; ++i)
            same = static_cast<char>(std::tolower(static_cast<unsigned char>(header.name[i]))) == lowercaseName[i];
        if (same) return header.value;
    }
    return std::nullopt;
}

// The app's form of an engine message: the family comes from the message's content type.
template <class Message> void convertCommon(const std::vector<wirepath::Header>& headers, const std::string& version,
                                            const wirepath::Transaction::Body& body, Message& out) {
    out.version = HTTP::versionFromRawValue(version).value_or(HTTP::Version::http11);
    out.headers.reserve(headers.size());
    for (const auto& header : headers) out.headers.push_back({header.name, header.value});
    const auto contentType = headerValue(headers, "content-type");
    const Family family = contentType ? familyForContentType(*contentType) : Family::other;
    if (contentType) out.family = family;
    std::visit(
        [&](const auto& content) {
            using T = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<T, wirepath::Transaction::Body::InMemory>)
                out.body = HTTP::Body::inlineData(content.bytes, family, content.size);
            else if constexpr (std::is_same_v<T, wirepath::Transaction::Body::File>)
                out.body = HTTP::Body::file(content.uuid, family, content.size);
            else
                out.body = HTTP::Body::none();
        },
        body.content);
}

template <class To, class From> To recoded(const From& record) {
    return foundation::decode<To>(foundation::encode(record));
}

HTTP::Request convert(const wirepath::Transaction::Request& request) {
    HTTP::Request out;
    out.uri = request.uri;
    out.method = request.method;
    convertCommon(request.headers, request.version, request.body, out);
    return out;
}

HTTP::Response convert(const wirepath::Transaction::Response& response) {
    HTTP::Response out;
    out.status = response.status;
    convertCommon(response.headers, response.version, response.body, out);
    return out;
}

// "127.0.0.1:8080", "[::1]:8080".
std::string listenerText(const WirepathOptions& options) {
    const bool isIPv6 = options.listenerAddress.find(':') != std::string::npos;
    return (isIPv6 ? "[" + options.listenerAddress + "]" : options.listenerAddress) + ":" +
           std::to_string(options.listenerPort);
}

// The address is fixed (there is no setting for it), so the way out is to free it: which program holds it, and
// what to do about that.
std::string addressInUseText(const WirepathOptions& options) {
    const std::string address = listenerText(options);
    const std::string port = std::to_string(options.listenerPort);
    return address + " is already in use. The proxy always listens on " + address + ": stop the program that holds it (" +
           "ss -ltnp 'sport = :" + port + "' names it), then turn the proxy on again.";
}

ConnectionStatus receiverStatus(const TunnelOptions& options) {
    if (!options.receiver) return {ConnectionStatus::Idle{}};
    return {ConnectionStatus::Error{"Sending to a Mac is not available here: the captured traffic stays on this machine."}};
}

std::string notificationBody(const LogItem& item) {
    std::string body(tarn::text(item.event));
    if (item.address) body += " " + *item.address;
    return body;
}

}  // namespace

class TunnelHost::Delegate final : public wirepath::ProxyDelegate {
public:
    explicit Delegate(std::weak_ptr<TunnelHost> host) : host_(std::move(host)) {}

    void didReceiveRequest(const foundation::UUID& uuid, const wirepath::Target& target,
                           const wirepath::Transaction::Request& request,
                           const wirepath::Transaction::Metrics& metrics) override {
        deliver([&] {
            return Events::Proxy{Event::Request{uuid, appRecord(target), convert(request), appRecord(metrics)}};
        });
    }
    void didReceiveResponse(const foundation::UUID& uuid, const wirepath::Transaction::Response& response,
                            const wirepath::Transaction::Metrics& metrics) override {
        deliver([&] { return Events::Proxy{Event::Response{uuid, convert(response), appRecord(metrics)}}; });
    }
    void didOpenWebSocket(const foundation::UUID& uuid, const wirepath::Target& target, const std::string& uri,
                          const wirepath::WebSocket::Metrics& metrics) override {
        deliver([&] {
            return Events::Proxy{Event::WebSocketOpen{uuid, appRecord(target), uri,
                                                      recoded<WebSocket::Metrics>(metrics)}};
        });
    }
    void didReceiveWebSocketMessage(const foundation::UUID& uuid, bool isFromClient, const foundation::Data& data,
                                    foundation::Date date) override {
        deliver([&] {
            return Events::Proxy{Event::WebSocketMessage{uuid, isFromClient ? Direction::outgoing : Direction::incoming, data, date}};
        });
    }
    void didCloseWebSocket(const foundation::UUID& uuid, foundation::Date date) override {
        deliver([&] { return Events::Proxy{Event::WebSocketClose{uuid, date}}; });
    }
    void didReachBodyFileLimit(std::int64_t limit) override {
        if (auto host = host_.lock()) host->bodyFileLimitReached(limit);
    }
    void log(const wirepath::LogItem& item) override {
        deliver([&] {
            auto converted = recoded<LogItem>(item);
            if (auto host = host_.lock()) host->notify(converted);
            return Events::Proxy{Event::Log{std::move(converted)}};
        });
    }

private:
    template <class Make> void deliver(Make make) {
        auto host = host_.lock();
        if (!host) return;
        try {
            host->enqueue(make());
        } catch (const foundation::DecodingError&) {
            // A record the app cannot read is not sent; the engine's own records always convert.
        }
    }
    std::weak_ptr<TunnelHost> host_;
};

TunnelHost::~TunnelHost() {
    std::shared_ptr<wirepath::Proxy> proxy;
    std::shared_ptr<EventQueue> queue;
    {
        std::lock_guard lock(lock_);
        proxy = std::move(proxy_);
        queue = queue_;
    }
    // Nothing may wait for a poll that will not come while the engine's threads are joined.
    if (queue) queue->close();
    if (proxy) proxy->stop();
}

void TunnelHost::registerAsProvider(Limits limits) {
    ne::registerProvider(std::string(tunnelProviderBundleIdentifier),
                         [limits] { return std::make_shared<TunnelHost>(limits); });
}

std::shared_ptr<EventQueue> TunnelHost::queue() const {
    std::lock_guard lock(lock_);
    return queue_;
}

void TunnelHost::startTunnel(const foundation::Object& options, std::function<void(std::optional<std::string>)> completion) {
    TunnelOptions decoded;
    std::shared_ptr<wirepath::Proxy> proxy;
    try {
        decoded = foundation::decode<TunnelOptions>(foundation::Value(options));
        const foundation::Value engineOptions = foundation::encode(decoded.proxyOptions);
        std::filesystem::path dataDirectory;
        if (decoded.proxyOptions.fileStorageEnabled) {
            // The directory the engine writes body files into, read the way the engine reads it. What is in it
            // stays: files of earlier runs may be named by saved projects, or belong to another capture.
            if (auto directory = wirepath::ProxyOptions::fromDictionary(engineOptions).fileStorageDirectory()) {
                dataDirectory = *directory;
                if (const auto error = createPrivateDirectories(dataDirectory))
                    throw std::filesystem::filesystem_error("cannot create the folder for body files", dataDirectory, error);
            }
        }
        proxy = wirepath::Proxy::make(engineOptions);
        {
            std::lock_guard lock(lock_);
            queue_ = std::make_shared<EventQueue>(limits_.maxQueuedEvents, limits_.maxQueuedBytes);
            delegate_ = std::make_shared<Delegate>(weak_from_this());
            options_ = decoded;
            dataDirectory_ = dataDirectory;
            receiverStatus_ = receiverStatus(decoded);
            switchedOff_ = false;
        }
        proxy->setDelegate(delegate_);
        proxy->start();
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::address_in_use) return completion(addressInUseText(decoded.proxyOptions));
        return completion(std::string(error.what()));
    } catch (const std::exception& error) {
        return completion(std::string(error.what()));
    }
    {
        std::lock_guard lock(lock_);
        proxy_ = proxy;
    }
    const ConnectionStatus receiver = receiverStatus(decoded);
    if (const auto* failure = receiver.error()) post(NotificationKind::receiverStatus, failure->text);
    completion(std::nullopt);
}

void TunnelHost::stopTunnel(std::function<void()> completion) {
    std::shared_ptr<wirepath::Proxy> proxy;
    std::shared_ptr<EventQueue> queue;
    {
        std::lock_guard lock(lock_);
        proxy = std::move(proxy_);
        queue = queue_;
    }
    if (queue) queue->close();
    if (proxy) proxy->stop();
    // A stop the app asked for first (or a switch-off) finishes before what is left is counted.
    control_.sync();
    // A clean stop: what no poll took will never reach a document.
    if (queue) removeUndeliveredBodyFiles(queue->take());
    completion();
}

void TunnelHost::removeUndeliveredBodyFiles(const std::deque<Events::Proxy>& undelivered) {
    std::filesystem::path directory;
    std::shared_ptr<EventQueue> queue;
    {
        std::lock_guard lock(lock_);
        directory = dataDirectory_;
        queue = queue_;
    }
    if (directory.empty()) return;
    std::vector<foundation::UUID> files = queue ? queue->droppedBodyFiles() : std::vector<foundation::UUID>{};
    for (const auto& event : undelivered)
        for (const auto& uuid : EventQueue::bodyFiles(event)) files.push_back(uuid);
    for (const auto& uuid : files) {
        std::error_code ignored;
        std::filesystem::remove(directory / uuid.uuidString(), ignored);
    }
}

void TunnelHost::enqueue(Events::Proxy event) {
    std::shared_ptr<EventQueue> queue;
    {
        std::lock_guard lock(lock_);
        queue = queue_;
    }
    // Outside the lock: this may wait for the next poll, which takes the lock.
    if (queue) queue->push(std::move(event));
}

void TunnelHost::bodyFileLimitReached(std::int64_t limit) {
    {
        std::lock_guard lock(lock_);
        if (switchedOff_) return;
        switchedOff_ = true;
    }
    control_.async([weak = weak_from_this(), limit] {
        if (auto self = weak.lock()) self->switchOffForSize(limit);
    });
}

void TunnelHost::switchOffForSize(std::int64_t limit) {
    std::shared_ptr<wirepath::Proxy> proxy;
    std::shared_ptr<EventQueue> queue;
    {
        std::lock_guard lock(lock_);
        proxy = std::move(proxy_);
        queue = queue_;
    }
    LogItem item;
    item.level = LogLevel::error;
    item.event = LogEvent::proxyStopped;
    item.date = foundation::Date::now();
    item.address = "because the recorded bodies reached their size limit of " + std::to_string(limit) + " bytes";
    if (queue) {
        // The proxy stops now: nothing is to wait for a poll any more.
        queue->close();
        queue->push(Events::Proxy{Event::Log{item}});
    }
    notify(item);
    if (proxy) proxy->stop();
}

void TunnelHost::notify(const LogItem& item) {
    NotificationKind kind;
    switch (item.event) {
    case LogEvent::proxyStarted:
    case LogEvent::proxyStopped: kind = NotificationKind::proxyStatus; break;
    case LogEvent::matchedRequestForwarded:
    case LogEvent::matchedRequestEdited:
    case LogEvent::matchedRequestResponded:
    case LogEvent::matchedRequestDropped:
    case LogEvent::matchedResponseForwarded:
    case LogEvent::matchedResponseEdited:
    case LogEvent::matchedResponseDropped: kind = NotificationKind::matchReplace; break;
    case LogEvent::channelCountAtLimit: kind = NotificationKind::channelLimit; break;
    default:
        if (item.level != LogLevel::error) return;
        kind = NotificationKind::errors;
    }
    post(kind, notificationBody(item));
    // An error that is also a change of the proxy's status is announced by either switch.
    if (kind == NotificationKind::proxyStatus && item.level == LogLevel::error) post(NotificationKind::errors, notificationBody(item));
}

void TunnelHost::post(NotificationKind kind, const std::string& body) {
    static constexpr const char* titles[] = {"Error", "Match and Replace", "Channel Limit", "Send to Mac", "Proxy Status"};
    const auto index = static_cast<std::size_t>(kind);
    {
        std::lock_guard lock(lock_);
        if (!options_) return;
        const bool enabled = kind == NotificationKind::errors         ? options_->notificationErrors
                             : kind == NotificationKind::matchReplace ? options_->notificationMatchReplace
                             : kind == NotificationKind::channelLimit ? options_->notificationChannelLimit
                             : kind == NotificationKind::receiverStatus ? options_->notificationReceiverStatus
                                                                        : options_->notificationProxyStatus;
        if (!enabled) return;
        // A burst of one kind (every failing connection, every rule applied) is one notification a second; the
        // status changes are rare and each is posted.
        const bool bursty = kind == NotificationKind::errors || kind == NotificationKind::matchReplace ||
                            kind == NotificationKind::channelLimit;
        const auto now = std::chrono::steady_clock::now();
        if (bursty && lastPosted_[index] != std::chrono::steady_clock::time_point{} &&
            now - lastPosted_[index] < std::chrono::seconds(1))
            return;
        lastPosted_[index] = now;
    }
    un::UserNotificationCenter::current().add({foundation::UUID().uuidString(), titles[index], body, "proxy"});
}

void TunnelHost::handleAppMessage(const foundation::Data& message, std::function<void(std::optional<foundation::Data>)> reply) {
    TunnelMessage decoded;
    try {
        decoded = TunnelMessage::decode(message);
    } catch (const std::exception&) {
        return reply(std::nullopt);
    }
    switch (decoded.kind) {
    case TunnelMessage::Kind::events: {
        std::deque<Events::Proxy> events;
        if (auto queue = this->queue()) events = queue->take();
        return reply(Events::encodeQueuedPollReply(events));
    }
    case TunnelMessage::Kind::options: {
        std::shared_ptr<wirepath::Proxy> proxy;
        std::optional<std::string> receiverChange;
        {
            std::lock_guard lock(lock_);
            proxy = proxy_;
            if (decoded.options) {
                options_ = decoded.options;
                const auto status = receiverStatus(*decoded.options);
                if (status.encode() != receiverStatus_.encode()) {
                    receiverStatus_ = status;
                    receiverChange = status.error() ? status.error()->text : std::string("No Mac receiver is in use.");
                }
            }
        }
        try {
            if (proxy && decoded.options) proxy->update(foundation::encode(decoded.options->proxyOptions));
        } catch (const std::exception&) {
            // The running options stay; the app learns nothing from this message's reply.
        }
        if (receiverChange) post(NotificationKind::receiverStatus, *receiverChange);
        return reply(std::nullopt);
    }
    case TunnelMessage::Kind::connectionStatus: {
        ConnectionStatus status;
        {
            std::lock_guard lock(lock_);
            status = receiverStatus_;
        }
        return reply(foundation::toBinaryPropertyList(status.encode()));
    }
    case TunnelMessage::Kind::certificateData:
        return reply(wirepath::CertificateAuthority::caCertificateData());
    case TunnelMessage::Kind::reset:
        return reply(std::nullopt);
    case TunnelMessage::Kind::stopProxy: {
        // The proxy ends every exchange under way as it stops and reports each one; the queue stays open, so the
        // app's polls take those reports in while the stop runs (away from this queue, which answers the polls).
        std::shared_ptr<wirepath::Proxy> proxy;
        {
            std::lock_guard lock(lock_);
            proxy = std::move(proxy_);
        }
        if (!proxy) return reply(std::nullopt);
        control_.async([proxy = std::move(proxy), reply = std::move(reply)] {
            proxy->stop();
            reply(std::nullopt);
        });
        return;
    }
    }
}

}  // namespace tarn
