#include "Platform/Network/MdnsBrowser.h"

#include "Platform/Dispatch/Dispatch.h"

#include <boost/asio/ip/multicast.hpp>

#include <algorithm>
#include <cctype>

namespace network {

namespace {
std::string lowerJoined(const dns::Name& name) {
    std::string text;
    for (const auto& label : name) {
        if (!text.empty()) text += '.';
        for (char c : label) text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The shared_ptr the factory hands out owns the browser; the unique_ptr interface wraps it.
class BrowserHandle final : public Browser {
public:
    explicit BrowserHandle(std::shared_ptr<MdnsBrowser> inner) : inner_(std::move(inner)) {
        inner_->stateUpdateHandler = [this](const BrowserState& s) {
            if (auto handler = stateUpdateHandler) handler(s);
        };
        inner_->browseResultsChangedHandler = [this](const BrowseResults& r) {
            if (auto handler = browseResultsChangedHandler) handler(r);
        };
    }
    ~BrowserHandle() override { inner_->cancel(); }
    void start() override { inner_->start(); }
    void cancel() override { inner_->cancel(); }

private:
    std::shared_ptr<MdnsBrowser> inner_;
};
}  // namespace

MdnsBrowser::MdnsBrowser(boost::asio::io_context& loop, std::string serviceType, MdnsBrowserOptions options)
    : loop_(loop),
      serviceType_(std::move(serviceType)),
      options_(std::move(options)),
      socket_(loop),
      timer_(loop),
      interval_(options_.firstInterval) {
    serviceName_ = dns::nameFromText(serviceType_ + "." + options_.domain);
}

std::shared_ptr<MdnsBrowser> MdnsBrowser::make(boost::asio::io_context& loop, std::string serviceType,
                                               MdnsBrowserOptions options) {
    return std::make_shared<MdnsBrowser>(loop, std::move(serviceType), std::move(options));
}

MdnsBrowser::~MdnsBrowser() {
    boost::system::error_code ignored;
    socket_.close(ignored);
}

void MdnsBrowser::start() {
    if (socket_.is_open() || cancelled_) return;
    report(BrowserState::Kind::setup);
    boost::system::error_code error;
    const auto protocol = options_.destination.protocol();
    socket_.open(protocol, error);
    if (!error) socket_.bind(boost::asio::ip::udp::endpoint(protocol, 0), error);
    if (!error && options_.destination.address().is_multicast()) {
        socket_.set_option(boost::asio::ip::multicast::hops(255), error);
    }
    if (error) {
        report(BrowserState::Kind::failed, error.message());
        return;
    }
    report(BrowserState::Kind::ready);
    startReceive();
    sendQuery();
}

void MdnsBrowser::cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    timer_.cancel();
    boost::system::error_code ignored;
    socket_.close(ignored);
    stateUpdateHandler = nullptr;
    browseResultsChangedHandler = nullptr;
}

void MdnsBrowser::sendQuery() {
    if (cancelled_) return;
    auto query = std::make_shared<std::vector<std::uint8_t>>(dns::makeQuery(serviceName_, dns::RecordType::ptr));
    socket_.async_send_to(boost::asio::buffer(*query), options_.destination,
                          [self = shared_from_this(), query](boost::system::error_code error, std::size_t) {
                              // A network that is down is a wait, not a failure: the next question may go out.
                              if (error && !self->cancelled_ && error != boost::asio::error::operation_aborted)
                                  self->report(BrowserState::Kind::waiting, error.message());
                          });
    timer_.expires_after(interval_);
    interval_ = std::min(interval_ * 3, options_.longestInterval);
    timer_.async_wait([self = shared_from_this()](boost::system::error_code error) {
        if (!error) self->sendQuery();
    });
}

void MdnsBrowser::startReceive() {
    socket_.async_receive_from(boost::asio::buffer(buffer_), sender_,
                               [self = shared_from_this()](boost::system::error_code error, std::size_t size) {
                                   if (self->cancelled_ || error == boost::asio::error::operation_aborted) return;
                                   if (error) {
                                       self->report(BrowserState::Kind::failed, error.message());
                                       self->cancel();
                                       return;
                                   }
                                   self->onResponse(size);
                                   if (!self->cancelled_) self->startReceive();
                               });
}

void MdnsBrowser::onResponse(std::size_t size) {
    const auto records = dns::parseResponse(std::span(buffer_.data(), size));
    if (!records) return;  // not a response we can read; others may follow
    const BrowseResults before = currentResults();
    for (const auto& r : *records) {
        if (r.type == static_cast<std::uint16_t>(dns::RecordType::a) ||
            r.type == static_cast<std::uint16_t>(dns::RecordType::aaaa)) {
            if (r.ttl == 0) addresses_.erase(lowerJoined(r.name));
            else addresses_.emplace(lowerJoined(r.name), r.address);
        }
    }
    for (const auto& r : *records) {
        if (r.type == static_cast<std::uint16_t>(dns::RecordType::ptr) && dns::sameName(r.name, serviceName_) &&
            r.target.size() == serviceName_.size() + 1 &&
            dns::sameName(dns::Name(r.target.begin() + 1, r.target.end()), serviceName_)) {
            if (r.ttl == 0) instances_.erase(r.target.front());
            else instances_.try_emplace(r.target.front(), Instance{r.target.front(), std::nullopt, 0});
        }
    }
    for (const auto& r : *records) {
        if (r.type != static_cast<std::uint16_t>(dns::RecordType::srv) || r.name.empty()) continue;
        auto it = instances_.find(r.name.front());
        if (it == instances_.end()) continue;
        it->second.host = lowerJoined(r.target);
        it->second.port = r.port;
    }
    const BrowseResults after = currentResults();
    // Copies: a handler may cancel the browse, which clears the handlers.
    if (auto handler = browseResultsChangedHandler; after != before && handler) handler(after);
}

BrowseResults MdnsBrowser::currentResults() const {
    BrowseResults results;
    for (const auto& [label, instance] : instances_) {
        ServiceEndpoint endpoint{instance.name, serviceType_, options_.domain + ".", std::nullopt};
        if (instance.host) {
            auto address = addresses_.find(*instance.host);
            endpoint.resolved = HostPort{address != addresses_.end() ? address->second : *instance.host, instance.port};
        }
        results.insert(BrowseResult{std::move(endpoint)});
    }
    return results;
}

void MdnsBrowser::report(BrowserState::Kind kind, std::string error) {
    if (auto handler = stateUpdateHandler) handler(BrowserState{kind, std::move(error)});
}

BrowserFactory mdnsBrowserFactory(boost::asio::io_context& loop, MdnsBrowserOptions options) {
    return [&loop, options](const std::string& serviceType) -> std::unique_ptr<Browser> {
        return std::make_unique<BrowserHandle>(MdnsBrowser::make(loop, serviceType, options));
    };
}

}  // namespace network

namespace network {

std::shared_ptr<MdnsBrowser> MdnsBrowser::make(std::string serviceType, MdnsBrowserOptions options) {
    return make(dispatch::mainContext(), std::move(serviceType), std::move(options));
}

BrowserFactory mdnsBrowserFactory(MdnsBrowserOptions options) { return mdnsBrowserFactory(dispatch::mainContext(), std::move(options)); }

}  // namespace network
