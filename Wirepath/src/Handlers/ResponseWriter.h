#pragma once
// Records each response of the upstream connection through the TransactionCoordinator that the
// RequestWriter of the same connection pair handed over (awaitResponse).
// In:  ResponseHead, ByteBuffer (body part), ResponseEnd; passed on unchanged after recording.
// The coordinator gets a copy of the head without "transfer-encoding" fields. A part that does not fit
// the state is logged (responseWriterIncorrectState) and discarded. Reads of the upstream connection are
// held while the body files of its responses, together, are behind the network (BodyFileBacklog).
// Sits after the second response decoder, before ErrorHandler. Runs on the pair's event loop.

#include <memory>
#include <string>
#include <variant>

#include "BodyFileBacklog.h"
#include "RecordingHost.h"
#include "net/Pipeline.h"

namespace wirepath {

class TransactionCoordinator;

class ResponseWriter final : public ChannelHandler, public std::enable_shared_from_this<ResponseWriter> {
public:
    ResponseWriter(std::shared_ptr<RecordingHost> host, std::string hostName);
    ResponseWriter(std::shared_ptr<Proxy> proxy, std::string hostName);

    MessageKinds inboundIn() const override { return kHttpResponseParts; }
    MessageKinds inboundOut() const override { return kHttpResponseParts; }

    // The coordinator of a request head just accepted; refused (logged) unless no response is under way.
    void awaitResponse(std::shared_ptr<TransactionCoordinator> coordinator);

    void handlerAdded(ChannelHandlerContext& ctx) override;
    void handlerRemoved(ChannelHandlerContext& ctx) override;
    void channelRead(ChannelHandlerContext& ctx, Message message) override;
    void channelInactive(ChannelHandlerContext& ctx) override;
    void errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) override;
    void read(ChannelHandlerContext& ctx) override;

    // The transaction awaiting or receiving its response, if any (the proxy may answer it itself).
    std::shared_ptr<TransactionCoordinator> coordinator() const;

private:
    struct Ready {};
    struct AwaitingResponse {
        std::shared_ptr<TransactionCoordinator> coordinator;
    };
    struct ReceivingResponse {
        std::shared_ptr<TransactionCoordinator> coordinator;
    };

    void logIncorrectState();

    std::shared_ptr<RecordingHost> host_;
    std::string hostName_;
    std::variant<Ready, AwaitingResponse, ReceivingResponse> state_ = Ready{};
    ChannelHandlerContext* context_ = nullptr;
    BodyFileBacklog backlog_;
};

}  // namespace wirepath
