#include "TunnelHost/TunnelHost.h"

#include <sys/stat.h>

#include <cctype>
#include <string>

#include "App/Capture/TunnelManager.h"
#include "App/Capture/TunnelMessage.h"
#include "App/MacLink/ConnectionStatus.h"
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

std::int64_t fileBytes(const wirepath::Transaction::Body& body) {
    const auto* file = std::get_if<wirepath::Transaction::Body::File>(&body.content);
    return file ? file->size : 0;
}

// Removes the body files an earlier run left behind: files named by a UUID text.
void clearEarlierRuns(const std::filesystem::path& directory) {
    std::error_code error;
    for (const auto& child : std::filesystem::directory_iterator(directory, error)) {
        if (!child.is_regular_file(error)) continue;
        if (foundation::UUID::fromString(child.path().filename().string())) std::filesystem::remove(child.path(), error);
    }
}

}  // namespace

class TunnelHost::Delegate final : public wirepath::ProxyDelegate {
public:
    explicit Delegate(std::weak_ptr<TunnelHost> host) : host_(std::move(host)) {}

    void didReceiveRequest(const foundation::UUID& uuid, const wirepath::Target& target,
                           const wirepath::Transaction::Request& request,
                           const wirepath::Transaction::Metrics& metrics) override {
        deliver([&] {
            return Events::Proxy{Event::Request{uuid, recoded<HTTP::Target>(target), convert(request),
                                                recoded<HTTP::Metrics>(metrics)}};
        });
        record(fileBytes(request.body));
    }
    void didReceiveResponse(const foundation::UUID& uuid, const wirepath::Transaction::Response& response,
                            const wirepath::Transaction::Metrics& metrics) override {
        deliver([&] { return Events::Proxy{Event::Response{uuid, convert(response), recoded<HTTP::Metrics>(metrics)}}; });
        record(fileBytes(response.body));
    }
    void didOpenWebSocket(const foundation::UUID& uuid, const wirepath::Target& target, const std::string& uri,
                          const wirepath::WebSocket::Metrics& metrics) override {
        deliver([&] {
            return Events::Proxy{Event::WebSocketOpen{uuid, recoded<HTTP::Target>(target), uri,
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
    void log(const wirepath::LogItem& item) override {
        deliver([&] { return Events::Proxy{Event::Log{recoded<LogItem>(item)}}; });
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
    void record(std::int64_t bytes) {
        if (bytes <= 0) return;
        if (auto host = host_.lock()) host->recordBodyFile(bytes);
    }

    std::weak_ptr<TunnelHost> host_;
};

TunnelHost::~TunnelHost() {
    std::shared_ptr<wirepath::Proxy> proxy;
    {
        std::lock_guard lock(lock_);
        proxy = std::move(proxy_);
    }
    if (proxy) proxy->stop();
}

void TunnelHost::registerAsProvider(Limits limits) {
    ne::registerProvider(std::string(tunnelProviderBundleIdentifier),
                         [limits] { return std::make_shared<TunnelHost>(limits); });
}

void TunnelHost::startTunnel(const foundation::Object& options, std::function<void(std::optional<std::string>)> completion) {
    TunnelOptions decoded;
    std::shared_ptr<wirepath::Proxy> proxy;
    try {
        decoded = foundation::decode<TunnelOptions>(foundation::Value(options));
        const foundation::Value engineOptions = foundation::encode(decoded.proxyOptions);
        std::filesystem::path dataDirectory;
        if (decoded.proxyOptions.fileStorageEnabled) {
            // The directory the engine writes body files into, read the way the engine reads it.
            if (auto directory = wirepath::ProxyOptions::fromDictionary(engineOptions).fileStorageDirectory()) {
                dataDirectory = *directory;
                std::filesystem::create_directories(dataDirectory);
                ::chmod(dataDirectory.c_str(), 0700);
                clearEarlierRuns(dataDirectory);
            }
        }
        proxy = wirepath::Proxy::make(engineOptions);
        {
            std::lock_guard lock(lock_);
            queue_ = std::make_unique<EventQueue>(limits_.maxQueuedEvents, limits_.maxQueuedBytes, dataDirectory);
            delegate_ = std::make_shared<Delegate>(weak_from_this());
            options_ = decoded;
            recordedBytes_ = 0;
            switchedOff_ = false;
        }
        proxy->setDelegate(delegate_);
        proxy->start();
    } catch (const std::exception& error) {
        return completion(std::string(error.what()));
    }
    {
        std::lock_guard lock(lock_);
        proxy_ = proxy;
    }
    completion(std::nullopt);
}

void TunnelHost::stopTunnel(std::function<void()> completion) {
    std::shared_ptr<wirepath::Proxy> proxy;
    {
        std::lock_guard lock(lock_);
        proxy = std::move(proxy_);
    }
    if (proxy) proxy->stop();
    completion();
}

void TunnelHost::enqueue(Events::Proxy event) {
    std::lock_guard lock(lock_);
    if (queue_) queue_->push(std::move(event));
}

void TunnelHost::recordBodyFile(std::int64_t size) {
    bool exceeded = false;
    {
        std::lock_guard lock(lock_);
        recordedBytes_ += size;
        const auto limit = options_ ? options_->proxyOptions.fileStorageMaxSize : 0;
        exceeded = limit > 0 && recordedBytes_ > limit && !switchedOff_;
        if (exceeded) switchedOff_ = true;
    }
    if (exceeded) control_.async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->switchOffForSize();
    });
}

void TunnelHost::switchOffForSize() {
    std::shared_ptr<wirepath::Proxy> proxy;
    bool announce = false;
    {
        std::lock_guard lock(lock_);
        proxy = std::move(proxy_);
        announce = options_ && options_->notificationProxyStatus;
    }
    if (proxy) proxy->stop();
    if (announce)
        un::UserNotificationCenter::current().add(
            {foundation::UUID().uuidString(), "Proxy stopped", "The recorded bodies reached their size limit.", "proxy"});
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
        std::vector<Events::Proxy> events;
        {
            std::lock_guard lock(lock_);
            if (queue_) events = queue_->take();
        }
        return reply(Events::encodePollReply(events));
    }
    case TunnelMessage::Kind::options: {
        std::shared_ptr<wirepath::Proxy> proxy;
        {
            std::lock_guard lock(lock_);
            proxy = proxy_;
            if (decoded.options) options_ = decoded.options;
        }
        try {
            if (proxy && decoded.options) proxy->update(foundation::encode(decoded.options->proxyOptions));
        } catch (const std::exception&) {
            // The running options stay; the app learns nothing from this message's reply.
        }
        return reply(std::nullopt);
    }
    case TunnelMessage::Kind::connectionStatus:
        return reply(foundation::toBinaryPropertyList(foundation::encode(ConnectionStatus{ConnectionStatus::Idle{}})));
    case TunnelMessage::Kind::certificateData:
        return reply(wirepath::CertificateAuthority::caCertificateData());
    case TunnelMessage::Kind::reset:
        return reply(std::nullopt);
    }
}

}  // namespace tarn
