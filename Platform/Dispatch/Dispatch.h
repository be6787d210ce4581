#pragma once
// Work across threads. The main queue (ui::MainQueue) belongs to the main thread alone; other threads hand it
// work through `asyncOnMain`, which the main thread takes in with `pumpMain`. `SerialQueue` runs work one item
// after another on a thread of its own: the executor of an actor, or of a document's file access.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace dispatch {

// Callable from any thread: `work` runs on a later turn of the main queue, in the order of the calls.
void asyncOnMain(std::function<void()> work);

// Main thread only: moves the work handed over by other threads into the main queue and runs what is due.
// Returns how many items ran.
std::size_t pumpMain();

// Main thread only: runs the main queue in real time (its clock follows the wall clock) until `done` holds or
// `limit` has passed; returns whether `done` held.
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
