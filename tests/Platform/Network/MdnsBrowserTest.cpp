#include "Platform/Network/MdnsBrowser.h"

#include <gtest/gtest.h>

namespace network {
namespace {

using boost::asio::ip::udp;

// A responder on loopback that answers every PTR question for the service with the records it holds.
class TestResponder {
public:
    explicit TestResponder(boost::asio::io_context& loop)
        : socket_(loop, udp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)) {
        receive();
    }
    udp::endpoint endpoint() const { return socket_.local_endpoint(); }
    std::vector<dns::Record> records;
    int questions = 0;

private:
    void receive() {
        socket_.async_receive_from(boost::asio::buffer(buffer_), sender_, [this](boost::system::error_code error, std::size_t) {
            if (error) return;
            ++questions;
            auto reply = std::make_shared<std::vector<std::uint8_t>>(dns::makeResponse(records));
            socket_.async_send_to(boost::asio::buffer(*reply), sender_, [reply](auto, auto) {});
            receive();
        });
    }
    udp::socket socket_;
    udp::endpoint sender_;
    std::array<std::uint8_t, 1500> buffer_{};
};

dns::Record ptr(const std::string& instance, std::uint32_t ttl = 120) {
    return {{"_tarnwick", "_tcp", "local"}, 12, ttl, {instance, "_tarnwick", "_tcp", "local"}, 0, {}};
}

TEST(MdnsBrowserTest, FindsAndResolvesAServiceThenSeesItLeave) {
    boost::asio::io_context loop;
    TestResponder responder(loop);
    responder.records = {
        ptr("Studio.local"),
        {{"Studio.local", "_tarnwick", "_tcp", "local"}, 33, 120, {"studio", "local"}, 50123, {}},
        {{"studio", "local"}, 1, 120, {}, 0, "127.0.0.1"},
    };
    auto browser = MdnsBrowser::make(loop, "_tarnwick._tcp",
                                     {.destination = responder.endpoint(), .firstInterval = std::chrono::milliseconds(50)});
    std::vector<BrowseResults> updates;
    std::vector<BrowserState::Kind> states;
    browser->browseResultsChangedHandler = [&](const BrowseResults& r) { updates.push_back(r); };
    browser->stateUpdateHandler = [&](const BrowserState& s) { states.push_back(s.kind); };
    browser->start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (updates.empty() && std::chrono::steady_clock::now() < deadline) loop.run_for(std::chrono::milliseconds(20));
    ASSERT_EQ(updates.size(), 1u);
    const auto& endpoint = updates[0].begin()->endpoint;
    EXPECT_EQ(endpoint.name, "Studio.local");
    EXPECT_EQ(serviceName(Endpoint(endpoint)), "Studio");
    ASSERT_TRUE(endpoint.resolved);
    EXPECT_EQ(*endpoint.resolved, (HostPort{"127.0.0.1", 50123}));
    EXPECT_EQ(states.front(), BrowserState::Kind::setup);

    responder.records = {ptr("Studio.local", 0)};  // goodbye
    while (updates.size() < 2 && std::chrono::steady_clock::now() < deadline) loop.run_for(std::chrono::milliseconds(20));
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_TRUE(updates[1].empty());
    browser->cancel();
    const int asked = responder.questions;
    loop.run_for(std::chrono::milliseconds(300));
    EXPECT_EQ(responder.questions, asked);
}

}  // namespace
}  // namespace network
