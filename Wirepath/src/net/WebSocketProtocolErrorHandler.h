#pragma once
// Answers a frame the decoder refused with a close frame carrying the matching close code (1002 protocol
// error, 1009 too big), then closes the channel once it is written. The error is passed on, so the handlers
// behind (the glue pair) learn why the connection ends. Other errors pass unchanged.
// Sits right after the frame decoder on the side that speaks to a WebSocket client (it writes unmasked
// frames, as a server does): encoder, decoder, this handler.

#include "net/Pipeline.h"

namespace wirepath {

class WebSocketProtocolErrorHandler final : public ChannelHandler {
  public:
    void errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) override;

  private:
    bool closing_ = false;
};

}  // namespace wirepath
