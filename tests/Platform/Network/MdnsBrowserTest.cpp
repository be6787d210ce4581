#include "Platform/Network/MdnsBrowser.h"

#include <gtest/gtest.h>

#include "Platform/Network/TestResponder.h"

namespace network {
namespace {

TEST(MdnsBrowserTest, FindsAndResolvesAServiceThenSeesItLeave) {
    boost::asio::io_context loop;
    TestResponder responder(loop);
    responder.records = localService("Studio.local", "studio", 50123);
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
