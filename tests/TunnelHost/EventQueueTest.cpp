#include "TunnelHost/EventQueue.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "App/Capture/CaptureTesting.h"

namespace tarn {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> uris(const std::deque<Events::Proxy>& events) {
    std::vector<std::string> out;
    for (const auto& event : events)
        if (const auto* request = std::get_if<Event::Request>(&event.value)) out.push_back(request->request.uri);
    return out;
}

// Waits (a few seconds at most) until the queue says a push is waiting for a take.
bool writerWaits(const EventQueue& queue, std::size_t waits = 1) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (queue.waitCount() < waits) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

// A full queue holds the reporting thread until a poll takes the queue: nothing is lost, the order stays.
TEST(EventQueueTest, AFullQueueMakesTheWriterWaitForTheNextTake) {
    EventQueue queue(2, 1 << 20);
    std::atomic<int> pushed = 0;
    std::thread writer([&] {
        for (int i = 0; i < 5; ++i) {
            queue.push(test::requestEvent(foundation::UUID(), test::getRequest("/" + std::to_string(i))));
            ++pushed;
        }
    });
    EXPECT_TRUE(writerWaits(queue)) << "the third push did not wait";
    EXPECT_EQ(pushed, 2) << "the third event was taken in while the queue was full";
    std::vector<std::string> taken;
    while (taken.size() < 5) {
        for (auto& uri : uris(queue.take())) taken.push_back(uri);
        std::this_thread::sleep_for(1ms);
    }
    writer.join();
    EXPECT_EQ(taken, (std::vector<std::string>{"/0", "/1", "/2", "/3", "/4"}));
    EXPECT_GE(queue.waitCount(), 1u);
    EXPECT_EQ(queue.droppedCount(), 0u);
}

// An event larger than the whole bound cannot wait its turn: it is dropped, its body files are listed for the
// host's clean stop, and the next take says how many were dropped.
TEST(EventQueueTest, AnEventLargerThanTheBoundIsDroppedWithOneErrorItemCountingThem) {
    EventQueue queue(100, 2000);
    const foundation::UUID body;
    queue.push(test::requestEvent(foundation::UUID(), test::getRequest("/kept")));
    auto tooLarge = test::okResponse(HTTP::Body::inlineData(foundation::Data(4000, 'x'), Family::text, 4000));
    EXPECT_FALSE(queue.push(test::responseEvent(foundation::UUID(), tooLarge)));
    EXPECT_FALSE(queue.push(test::requestEvent(foundation::UUID(), test::getRequest("/", HTTP::Body::inlineData(foundation::Data(3000, 'y'), Family::text, 3000)))));
    const auto taken = queue.take();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(uris(taken), std::vector<std::string>{"/kept"});
    const auto* notice = std::get_if<Event::Log>(&taken.back().value);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->item.level, LogLevel::error);
    EXPECT_EQ(notice->item.address, "2 events larger than the tunnel's event queue dropped");
    EXPECT_EQ(queue.droppedCount(), 2u);
    EXPECT_TRUE(queue.take().empty()) << "the drop is reported once";
    EXPECT_TRUE(queue.droppedBodyFiles().empty());

    const auto withFile = test::okResponse(HTTP::Body::file(body, Family::media, 10));
    EXPECT_EQ(EventQueue::bodyFiles(test::responseEvent(foundation::UUID(), withFile)), std::vector<foundation::UUID>{body});
}

// Closing (the proxy stops) lets a waiting writer through and keeps what arrives after it.
TEST(EventQueueTest, ClosingReleasesTheWaitingWriter) {
    EventQueue queue(1, 1 << 20);
    queue.push(test::requestEvent(foundation::UUID(), test::getRequest("/first")));
    std::thread writer([&] { queue.push(test::requestEvent(foundation::UUID(), test::getRequest("/second"))); });
    EXPECT_TRUE(writerWaits(queue)) << "the second push did not wait";
    queue.close();
    writer.join();
    queue.push(test::requestEvent(foundation::UUID(), test::getRequest("/third")));
    EXPECT_EQ(uris(queue.take()), (std::vector<std::string>{"/first", "/second", "/third"}));
}

}  // namespace
}  // namespace tarn
