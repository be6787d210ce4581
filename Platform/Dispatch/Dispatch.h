#pragma once
// Work across threads. The main queue (ui::MainQueue) belongs to the main thread alone; other threads hand it
// work through `asyncOnMain`, which the main thread takes in with `pumpMain`. The main loop also runs the Asio
// context of the app's own connections and browsers (`mainContext`), so their handlers run on the main thread
// beside the interface. `SerialQueue` runs work one item after another on a thread of its own: the executor of
// an actor, or of a document's file access.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace boost::asio {
class io_context;
}

namespace dispatch {

// The Asio context of the main loop: sockets, timers and resolvers made on it complete on the main thread
// when the main loop turns (`pumpMain`, `runMainUntil`).
boost::asio::io_context& mainContext();

// Callable from any thread: `work` runs on a later turn of the main queue, in the order of the calls.
void asyncOnMain(std::function<void()> work);

// Callable from any thread: like `asyncOnMain`, for what a person did (the page's messages), which is taken into
// the main queue before the other work handed over meanwhile, in the order of these calls.
void asyncOnMainFirst(std::function<void()> work);

// Main thread only: moves the work handed over by other threads into the main queue, runs the ready handlers
// of the main context and what is due on the main queue. Returns how many items ran.
std::size_t pumpMain();
// Main thread only: moves only the work handed over by `asyncOnMainFirst` into the main queue and runs what is
// due there (that work and what it queues for now), leaving the rest handed over for `pumpMain`. Returns how
// many items ran.
std::size_t pumpMainFirst();

// Main thread only: runs the main loop in real time (the main queue's clock follows the wall clock, the main
// context's sockets and timers complete as they become ready) until `done` holds or `limit` has passed;
// returns whether `done` held.
bool runMainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

class SerialQueue {
public:
    SerialQueue();
    // Runs the work already queued, then stops the thread.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> work);
    // Waits until everything queued before this call has run. Not from the queue itself.
    void sync();

private:
    void run();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace dispatch
