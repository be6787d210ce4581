#pragma once
// Holds a channel's read requests while the body files fed from that channel have more than kHighWater
// bytes waiting for the disk between them, and issues one held read once that falls below kLowWater.
// The count spans every file of the channel, not one: on a keep-alive connection each message's file may
// stay under the mark while the files of the messages before it are still being written.
// The bytes every body file of the process has waiting are bounded too: above kProcessHighWater every
// channel's reads are held, and they resume, each on its own loop, once the total falls below
// kProcessLowWater. Body files report their bytes to that total themselves (processWaitingBytesChanged).
// A channel sees the hold at its next read request, so the total can pass the mark by what the channels
// read meanwhile (a few receive buffers each): the mark is kept low enough that, with a thousand
// connections streaming at once, the bytes waiting stay a small part of the process's memory.
// Used by the request and response writers; one instance per channel, on its loop.

#include <cstddef>
#include <memory>

#include "net/Pipeline.h"

namespace wirepath {

class BodyFileBacklog {
public:
    static constexpr std::size_t kHighWater = 1024 * 1024;
    static constexpr std::size_t kLowWater = 256 * 1024;
    static constexpr std::size_t kProcessHighWater = 24 * 1024 * 1024;
    static constexpr std::size_t kProcessLowWater = 12 * 1024 * 1024;

    BodyFileBacklog() = default;
    BodyFileBacklog(const BodyFileBacklog&) = delete;
    BodyFileBacklog& operator=(const BodyFileBacklog&) = delete;
    ~BodyFileBacklog();

    // From a writer's read(ctx): true when the read is held back (and remembered).
    bool holdsRead(ChannelHandlerContext& ctx);

    // From a body file's handler: the bytes it has waiting for the disk went from `before` to `after`.
    void waitingBytesChanged(std::size_t before, std::size_t after, ChannelHandlerContext* ctx);

    std::size_t waitingBytes() const { return waitingBytes_; }

    // Every body file's change of its waiting bytes, from any loop.
    static void processWaitingBytesChanged(std::size_t before, std::size_t after);
    static std::size_t processWaitingBytes();

    struct Waiter;

private:
    void releaseHeldRead(ChannelHandlerContext* ctx);

    std::size_t waitingBytes_ = 0;
    bool backlogged_ = false;
    bool readHeld_ = false;
    // Registered with the process while a read is held for the process's backlog.
    std::shared_ptr<Waiter> waiter_;
};

}  // namespace wirepath
