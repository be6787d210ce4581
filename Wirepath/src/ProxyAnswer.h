#pragma once
// The proxy's own answer to a request it cannot take further (400, 500, 502, 504): the status with its standard
// reason phrase, the reason line as a text/plain body when there is one, "Connection: close", and the
// connection closed once the answer is written.

#include <string>

#include "net/ByteBuffer.h"
#include "net/Messages.h"

namespace wirepath {

class ChannelHandlerContext;

struct ProxyAnswer {
    ResponseHead head;
    ByteBuffer body;

    // `reason` is one line without its line end; empty, the answer has no body.
    static ProxyAnswer make(int status, const std::string& reason = {});
    // Writes the answer through `ctx` and closes the connection once it is out.
    void send(ChannelHandlerContext& ctx) &&;
};

}  // namespace wirepath
