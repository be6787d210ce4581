#pragma once
// A Browser over multicast DNS (RFC 6762/6763): one-shot PTR questions for the service type, repeated
// with growing intervals, sent from an ephemeral port so that responders answer by unicast. Answers
// with their SRV and address records resolve each instance; a record with TTL 0 removes it.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <chrono>
#include <map>

#include "Platform/Network/Browser.h"
#include "Platform/Network/DnsMessage.h"

namespace network {

struct MdnsBrowserOptions {
    // Where questions go: the mDNS group by default; tests name a responder on loopback.
    boost::asio::ip::udp::endpoint destination{boost::asio::ip::make_address("224.0.0.251"), 5353};
    std::string domain = "local";
    std::chrono::milliseconds firstInterval{1000};
    std::chrono::milliseconds longestInterval{60000};
};

class MdnsBrowser final : public Browser, public std::enable_shared_from_this<MdnsBrowser> {
public:
    static std::shared_ptr<MdnsBrowser> make(boost::asio::io_context& loop, std::string serviceType,
                                             MdnsBrowserOptions options = {});
    // On the main loop's context: results arrive on the main thread as the main loop turns.
    static std::shared_ptr<MdnsBrowser> make(std::string serviceType, MdnsBrowserOptions options = {});
    ~MdnsBrowser() override;

    void start() override;
    void cancel() override;

    MdnsBrowser(boost::asio::io_context& loop, std::string serviceType, MdnsBrowserOptions options);

private:
    struct Instance {
        std::string name;
        std::optional<std::string> host;
        std::uint16_t port = 0;
    };

    void sendQuery();
    void startReceive();
    void onResponse(std::size_t size);
    void report(BrowserState::Kind kind, std::string error = {});
    BrowseResults currentResults() const;

    boost::asio::io_context& loop_;
    std::string serviceType_;
    MdnsBrowserOptions options_;
    dns::Name serviceName_;
    boost::asio::ip::udp::socket socket_;
    boost::asio::steady_timer timer_;
    boost::asio::ip::udp::endpoint sender_;
    std::array<std::uint8_t, 9000> buffer_{};
    std::chrono::milliseconds interval_;
    std::map<std::string, Instance> instances_;  // by instance label
    std::map<std::string, std::string> addresses_;  // host name (lower case) -> address
    bool cancelled_ = false;
};

// A factory that makes MdnsBrowsers on `loop`.
BrowserFactory mdnsBrowserFactory(boost::asio::io_context& loop, MdnsBrowserOptions options = {});
// A factory that makes MdnsBrowsers on the main loop's context.
BrowserFactory mdnsBrowserFactory(MdnsBrowserOptions options = {});

}  // namespace network
