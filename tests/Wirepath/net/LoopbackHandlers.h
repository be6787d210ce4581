#pragma once
// Handlers that end the pipelines of loopback tests.

#include "net/NetError.h"
#include "net/Pipeline.h"

#include <string>
#include <vector>

namespace wirepath::test {

// Writes back every read, flushing at the end of each burst.
class EchoHandler final : public ChannelHandler {
  public:
    void channelRead(ChannelHandlerContext& ctx, Message message) override { ctx.write(std::move(message)); }
    void channelReadComplete(ChannelHandlerContext& ctx) override { ctx.flush(); }
};

// Keeps the bytes read and the errors caught. `finished` succeeds with the bytes once they hold `awaited`
// (when given) or the channel is inactive, whichever comes first.
class CollectingHandler final : public ChannelHandler {
  public:
    explicit CollectingHandler(EventLoop& loop, std::string awaited = {})
        : finished_(loop), awaited_(std::move(awaited)) {}

    Future<std::string> finished() const { return finished_.future(); }
    // Read once `finished` has completed.
    const std::vector<std::exception_ptr>& errors() const { return errors_; }

    void channelRead(ChannelHandlerContext&, Message message) override {
        if (auto* bytes = std::get_if<ByteBuffer>(&message)) text_ += bytes->readableText();
        if (!awaited_.empty() && text_.find(awaited_) != std::string::npos) finished_.succeed(text_);
    }
    void errorCaught(ChannelHandlerContext&, std::exception_ptr error) override { errors_.push_back(error); }
    void channelInactive(ChannelHandlerContext& ctx) override {
        finished_.succeed(text_);
        ctx.fireChannelInactive();
    }

  private:
    Promise<std::string> finished_;
    std::string awaited_;
    std::string text_;
    std::vector<std::exception_ptr> errors_;
};

}  // namespace wirepath::test
