#include "TunnelHost/EventQueue.h"

#include <fstream>

#include <gtest/gtest.h>

#include "App/Capture/CaptureTesting.h"

namespace tarn {
namespace {

TEST(EventQueueTest, KeepsOrderAndDropsTheOldestWithOneNotice) {
    test::TemporaryDirectory directory;
    EventQueue queue(3, 1 << 20, directory.path());
    const foundation::UUID body;
    std::ofstream(directory / body.uuidString()) << "file";
    std::vector<foundation::UUID> uuids(5);
    queue.push(test::requestEvent(uuids[0], test::getRequest("/", HTTP::Body::file(body, Family::media, 4))));
    for (std::size_t i = 1; i < uuids.size(); ++i) queue.push(test::requestEvent(uuids[i]));
    const auto taken = queue.take();
    // The notice counts against the limit like any event.
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(std::get<Event::Request>(taken[0].value).uuid, uuids[3]);
    const auto* notice = std::get_if<Event::Log>(&taken[1].value);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->item.level, LogLevel::error);
    EXPECT_EQ(std::get<Event::Request>(taken[2].value).uuid, uuids[4]);
    EXPECT_FALSE(std::filesystem::exists(directory / body.uuidString()));
    EXPECT_TRUE(queue.take().empty());
}

TEST(EventQueueTest, BoundedInBytes) {
    test::TemporaryDirectory directory;
    EventQueue queue(1000, 10000, directory.path());
    for (int i = 0; i < 10; ++i)
        queue.push(test::requestEvent(foundation::UUID(), test::getRequest("/", HTTP::Body::inlineData(foundation::Data(3000, 'a'), Family::text))));
    const auto taken = queue.take();
    std::size_t bytes = 0;
    for (const auto& event : taken) bytes += EventQueue::cost(event);
    EXPECT_LE(bytes, 10000u + EventQueue::cost({Event::Log{}}));
    EXPECT_GE(queue.droppedCount(), 7u);
    EXPECT_EQ(std::get<Event::Request>(taken.back().value).request.body.inlineBody()->size, 3000);
}

}  // namespace
}  // namespace tarn
