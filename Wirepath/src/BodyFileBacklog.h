#pragma once
// Holds a channel's read requests while any body file fed from that channel is behind the network, and
// issues one held read when the last of them has caught up. Used by the request and response writers.

#include "net/Pipeline.h"

namespace wirepath {

class BodyFileBacklog {
public:
    // From a writer's read(ctx): true when the read is held back (and remembered).
    bool holdsRead() {
        if (backloggedFiles_ == 0) return false;
        readHeld_ = true;
        return true;
    }

    // From a body file's backlog handler; each file reports true and false alternately, ending with false.
    void backlogChanged(bool isBacklogged, ChannelHandlerContext* ctx) {
        backloggedFiles_ += isBacklogged ? 1 : -1;
        if (backloggedFiles_ > 0 || !readHeld_) return;
        readHeld_ = false;
        if (ctx && !ctx->isRemoved()) ctx->read();
    }

private:
    int backloggedFiles_ = 0;
    bool readHeld_ = false;
};

}  // namespace wirepath
