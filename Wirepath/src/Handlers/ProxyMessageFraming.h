#pragma once
// The framing a proxy owes both its peers (RFC 9110 7.6.1, RFC 9112 6 and 9):
// - hop-by-hop fields leave every request and response: those the Connection field names, and
//   Keep-Alive, TE, Trailer, Proxy-Connection, Upgrade. Connection keeps only "close" and
//   "keep-alive"; a WebSocket upgrade keeps "Connection: Upgrade" and its Upgrade field.
// - a response to HEAD, a 204, a 304 or a 2xx to CONNECT carries no body bytes and no last chunk,
//   whatever its head says;
// - an HTTP/1.0 client gets no 1xx and no Transfer-Encoding: a response without a length goes out
//   as an HTTP/1.0 one that the connection's close ends.
// - a request that does not keep the connection alive ("Connection: close", an HTTP/1.0 one without
//   "keep-alive") gets its response with "Connection: close", and the connection closes once that
//   response has been written (RFC 9112 9.6): a client reading to the end is not left waiting.
// It learns each request's method and version from the request heads it reads, in order.
// In: request parts. Out: response parts. Sits right behind the HTTP server decoder, so the
// pipelining handler in front of it has seen each response's end before the end is rewritten.

#include <deque>
#include <string>

#include "net/Pipeline.h"

namespace wirepath {

class ProxyMessageFraming final : public ChannelHandler {
public:
    MessageKinds inboundIn() const override { return kHttpRequestParts; }
    MessageKinds inboundOut() const override { return kHttpRequestParts; }
    MessageKinds outboundIn() const override { return kHttpResponseParts; }
    MessageKinds outboundOut() const override { return kHttpResponseParts; }

    void channelRead(ChannelHandlerContext& ctx, Message message) override;
    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;

    // Removes the hop-by-hop fields of one message (see above).
    static void removeHopByHopFields(HttpHeaders& headers);

private:
    struct Request {
        bool isHead = false;
        bool isConnect = false;
        bool closesConnection = false;
        HttpVersion version;
    };
    void writeHead(ChannelHandlerContext& ctx, ResponseHead head, Promise<void> promise);
    void writeEnd(ChannelHandlerContext& ctx, ResponseEnd end, Promise<void> promise);

    std::deque<Request> requests_;
    bool interim_ = false;       // the response being written is a 1xx
    bool dropsInterim_ = false;  // ... to an HTTP/1.0 client, which gets none
    bool bodiless_ = false;      // the final response being written carries no body
    bool closesAfter_ = false;   // its end is the connection's close
};

}  // namespace wirepath
