#pragma once
// Keeps an upstream channel from reading until its road is decided: a tunnel's channel is made before
// the CONNECT is answered, and bytes its server sends first (a banner) must wait for the relay
// instead of reaching a pipeline that has nothing to take them. Its removal issues the read it held.
// Sits last in the upstream channel's initializer.

#include "net/Pipeline.h"

namespace wirepath {

class UpstreamReadHold final : public ChannelHandler {
public:
    void read(ChannelHandlerContext&) override { readRequested_ = true; }
    void removeHandler(ChannelHandlerContext& ctx, RemovalToken token) override {
        if (readRequested_) ctx.read();
        ctx.leavePipeline(std::move(token));
    }

private:
    bool readRequested_ = false;
};

}  // namespace wirepath
