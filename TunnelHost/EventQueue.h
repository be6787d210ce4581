#pragma once
// The events collected between two polls, bounded in count and in bytes. When a new event does not fit, the
// oldest are dropped, and one error log item (memory usage at its limit) says so until the next poll takes
// the queue. Body files of dropped events are removed. Safe to use from any thread.

#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <vector>

#include "App/Model/Events.h"

namespace tarn {

class EventQueue {
public:
    EventQueue(std::size_t maxCount, std::size_t maxBytes, std::filesystem::path dataDirectory)
        : maxCount_(maxCount), maxBytes_(maxBytes), dataDirectory_(std::move(dataDirectory)) {}

    void push(Events::Proxy event);
    // Everything collected since the last take, in the order it happened.
    std::vector<Events::Proxy> take();
    std::size_t droppedCount() const;

    // What an event costs the queue: its payload bytes and a fixed allowance for the rest.
    static std::size_t cost(const Events::Proxy& event);

private:
    void dropOldest();

    std::size_t maxCount_;
    std::size_t maxBytes_;
    std::filesystem::path dataDirectory_;
    mutable std::mutex lock_;
    std::deque<Events::Proxy> events_;
    std::size_t bytes_ = 0;
    std::size_t dropped_ = 0;
    bool reportedOverflow_ = false;
};

}  // namespace tarn
