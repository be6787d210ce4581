#pragma once
// The events collected between two polls, bounded in count and in bytes.
//
// When a new event does not fit, the engine's thread that reports it waits until the next poll takes the queue:
// the engine reads nothing more from its connections on that thread meanwhile, so a capture that outpaces the
// app slows down instead of losing events. Only an event larger than the whole bound in bytes cannot wait its
// turn: it is dropped, and the next take carries one error log item (memory usage at its limit) with the number
// dropped. Once closed (the proxy is stopping), nothing waits any more and nothing is dropped. Body files are
// never removed here: the tunnel host removes those of events nobody took at its clean stop.
// Safe to use from any thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "App/Model/Events.h"

namespace tarn {

class EventQueue {
public:
    EventQueue(std::size_t maxCount, std::size_t maxBytes) : maxCount_(maxCount), maxBytes_(maxBytes) {}

    // Waits while the queue is full; false when the event was dropped.
    bool push(Events::Proxy event);
    // Everything collected since the last take, in the order it happened; wakes the waiting. The queue hands
    // over what it holds as it is, so the reporting threads wait on it only for the exchange of two lists.
    std::deque<Events::Proxy> take();
    // Stops all waiting, now and later.
    void close();

    std::size_t droppedCount() const;
    // The body files that dropped events named: no document will ever take them in.
    std::vector<foundation::UUID> droppedBodyFiles() const;
    // How many pushes had to wait for a take.
    std::size_t waitCount() const;

    // What an event costs the queue: its inline payload bytes and a fixed allowance for the rest.
    static std::size_t cost(const Events::Proxy& event);
    // The UUIDs of the body files an event names.
    static std::vector<foundation::UUID> bodyFiles(const Events::Proxy& event);

private:
    std::size_t maxCount_;
    std::size_t maxBytes_;
    mutable std::mutex lock_;
    std::condition_variable space_;
    std::deque<Events::Proxy> events_;
    std::size_t bytes_ = 0;
    bool closed_ = false;
    std::size_t dropped_ = 0;
    std::size_t unreportedDrops_ = 0;
    std::size_t waits_ = 0;
    std::vector<foundation::UUID> droppedBodyFiles_;
};

}  // namespace tarn
