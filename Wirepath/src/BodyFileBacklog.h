#pragma once
// Holds a channel's read requests while the body files fed from that channel have more than kHighWater
// bytes waiting for the disk between them, and issues one held read once that falls below kLowWater.
// The count spans every file of the channel, not one: on a keep-alive connection each message's file may
// stay under the mark while the files of the messages before it are still being written. Used by the
// request and response writers.

#include <cstddef>

#include "net/Pipeline.h"

namespace wirepath {

class BodyFileBacklog {
public:
    static constexpr std::size_t kHighWater = 1024 * 1024;
    static constexpr std::size_t kLowWater = 256 * 1024;

    // From a writer's read(ctx): true when the read is held back (and remembered).
    bool holdsRead() {
        if (!backlogged_) return false;
        readHeld_ = true;
        return true;
    }

    // From a body file's handler: the bytes it has waiting for the disk went from `before` to `after`.
    void waitingBytesChanged(std::size_t before, std::size_t after, ChannelHandlerContext* ctx) {
        waitingBytes_ = waitingBytes_ - before + after;
        if (!backlogged_) {
            backlogged_ = waitingBytes_ > kHighWater;
            return;
        }
        if (waitingBytes_ >= kLowWater) return;
        backlogged_ = false;
        if (!readHeld_) return;
        readHeld_ = false;
        if (ctx && !ctx->isRemoved()) ctx->read();
    }

    std::size_t waitingBytes() const { return waitingBytes_; }

private:
    std::size_t waitingBytes_ = 0;
    bool backlogged_ = false;
    bool readHeld_ = false;
};

}  // namespace wirepath
