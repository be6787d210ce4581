#pragma once
// Records one HTTP/1.x exchange of a joined connection and reports it to the delegate: the request at its
// end (once its body file is complete), then the response at its end (once the request was reported and
// the response's body file is complete), both under one transaction UUID. The history keeps what the
// client was given, also when the exchange breaks off:
// - the client connection closes or fails before its request ended but after the whole response was
//   relayed (an origin that answered an upload early, a client that gave up its upload on that answer): the
//   request is reported as far as it came, without a requestEndDate (and the response without a
//   responseInterval);
// - either connection closes or fails after the response's head and before its end (an origin reset
//   mid-body, a short or truncated body, a download the client cancels, the proxy stopping): the response
//   is reported as the client received it (status, headers, the body bytes that arrived) without a
//   responseEndDate, which marks it as ended early; an error log item names host:port, the reason and the
//   byte count; a request still under way is reported as far as it came;
// - the client connection closes or fails before any answer began (a client that gave up waiting, one that
//   gave up its upload half-way): the request is reported as far as it came (without a requestEndDate when
//   it had not ended, its body holding the bytes that arrived) and the response as no response (status 0, no
//   head, no body, no response dates), with an error log item naming host:port and why;
// - the client's request breaks off in bytes the HTTP decoder refuses before any answer began: the proxy's
//   "400 Bad Request" is recorded as its response, the request as far as it came, and an error item says why;
// - the proxy answers the client itself because the origin could not be reached or ended before answering
//   (answeredLocally): that answer is recorded as the response.
// A body file is reported with the bytes it holds, never more: a file the disk refused (full, failing) is
// logged as an error item, and a body that kept no byte is reported as none and its file removed. Body files
// keep bytes only within the recorded bodies' size limit (RecordingHost::admitBodyFileBytes), counted as the
// bytes arrive: a body that reaches it keeps what it had, is reported cut short (no end date) once its
// message ends, and an error item says so.
// The writers (RequestWriter, ResponseWriter) feed it every part they pass on; it never passes parts on
// itself, and never delays them.
//
// Bodies are kept in memory, written to a body file, or not kept (their bytes are still counted):
// - not kept when writeContentTypesLimited is on and the content type is not an enabled writeContentTypes
//   name;
// - a file when fileStorageEnabled is on and the announced content-length exceeds fileStorageBodySize;
// - otherwise memory, kept as the parts that arrived (by reference, see BufferedBody). A body in memory that grows past
//   fileStorageBodySize (file storage on) moves to a file; with file storage off, past kMaxInMemoryBodySize
//   it is no longer kept.
// Each body file reports the bytes it has waiting for the disk to the writer on its side
// (onRequestBacklogChanged, onResponseBacklogChanged), which pauses reading while too much waits.
//
// One instance per transaction, on the connection pair's event loop; no locking.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "RecordingHost.h"
#include "TransactionCoordinatorRecords.h"
#include "net/ByteBuffer.h"
#include "net/Pipeline.h"
#include "net/SocketAddress.h"

namespace wirepath {

class TransactionCoordinator : public std::enable_shared_from_this<TransactionCoordinator> {
public:
    static constexpr std::size_t kMaxInMemoryBodySize = 32 * 1024 * 1024;

    TransactionCoordinator(std::shared_ptr<RecordingHost> host, std::optional<SocketAddress> remoteAddress, Target target);

    // Each takes the calling writer's context: its loop makes the promises, its channel the local address.
    void requestHead(RequestHeadRecord head, ChannelHandlerContext& ctx);
    void requestBody(const ByteBuffer& part, ChannelHandlerContext& ctx);
    void requestEnd(std::optional<std::vector<Header>> trailer, ChannelHandlerContext& ctx);
    void responseHead(ResponseHeadRecord head, ChannelHandlerContext& ctx);
    void responseBody(const ByteBuffer& part, ChannelHandlerContext& ctx);
    void responseEnd(std::optional<std::vector<Header>> trailer, ChannelHandlerContext& ctx);
    void connectionClosed(ChannelHandlerContext& ctx);
    void connectionFailed(std::exception_ptr error, ChannelHandlerContext& ctx);
    // The proxy wrote this answer to the client itself, in place of a response the origin never began. Ignored
    // once a response has been recorded.
    void answeredLocally(ResponseHeadRecord head, const ByteBuffer& body, ChannelHandlerContext& ctx);
    // Whether a response has been recorded, begun or whole.
    bool hasResponse() const;

    // Back-pressure of the request's and the response's body files: each change of a file's waiting bytes
    // (see BodyFileWriter). Set before the message's head; files made earlier keep the handler they got.
    using BacklogHandler = std::function<void(std::size_t before, std::size_t after)>;
    void onRequestBacklogChanged(BacklogHandler handler);
    void onResponseBacklogChanged(BacklogHandler handler);

    // Whether a body with these headers is recorded at all under `options`.
    static bool shouldRecordBody(const ProxyOptions& options, const std::vector<Header>& headers);
    // The first content-length as a decimal integer with optional sign; 0 when missing, malformed, out of
    // range or negative.
    static std::int64_t announcedLength(const std::vector<Header>& headers);

private:
    enum class Side { request, response };

    // How one message's body is kept, fixed at its head from the options of that moment.
    struct BodyPolicy {
        bool fileStorageEnabled = false;
        std::size_t inMemoryLimit = kMaxInMemoryBodySize;  // beyond it: a file, or not kept
        // The options of that moment: their body-file folder is looked up once a file starts.
        std::shared_ptr<const ProxyOptions> options{};
    };

    struct Ready {};
    struct SendingAndReceiving {
        foundation::UUID uuid{};
        coordinator::Request request{};
        std::optional<coordinator::Response> response{};
        Transaction::Metrics metrics{};
        bool responseEnded = false;    // its end arrived, or it was cut short
        bool requestCutShort = false;  // the client went away before the end; reported as far as it came
        bool responseCutShort = false; // a connection ended before the response's end; reported as it came
    };

    coordinator::Body decideBody(const std::vector<Header>& headers, BodyPolicy& policy, Side side,
                                 ChannelHandlerContext& ctx);
    coordinator::FileWrite startBodyFile(const BodyPolicy& policy, Side side, ChannelHandlerContext& ctx);
    void recordBodyPart(coordinator::Body& body, const BodyPolicy& policy, Side side, const ByteBuffer& part,
                        ChannelHandlerContext& ctx);
    void writeToBodyFile(BodyFileWriter& writer, ByteBuffer part);
    void reportRequest();
    void reportResponse(const coordinator::Response& response, const Transaction::Metrics& metrics);
    void connectionEnded(ChannelHandlerContext& ctx, std::exception_ptr error);
    void cutResponseShort(SendingAndReceiving& transaction, std::exception_ptr error, ChannelHandlerContext& ctx);
    void reportNoResponse(SendingAndReceiving& transaction, std::exception_ptr error, ChannelHandlerContext& ctx);
    void refusedRequest(SendingAndReceiving& transaction, const std::exception_ptr& error, ChannelHandlerContext& ctx);
    std::string origin() const;
    std::string why(const std::exception_ptr& error, ChannelHandlerContext& ctx) const;
    void awaitAndReportResponse(SendingAndReceiving& transaction, coordinator::Response response,
                                Transaction::Metrics metrics, ChannelHandlerContext& ctx);
    // A body file's report: marks the file as named (it stays) when it holds bytes, and logs a disk failure
    // once; answers whether the disk refused part of it.
    bool settleBodyFile(const coordinator::Body& body, std::int64_t countedBytes, std::string_view side);
    void forEachBodyFile(const std::function<void(BodyFileWriter&)>& action, bool requestUnderWay = true);
    void finishRequest(SendingAndReceiving& transaction);
    void reportCutShortRequest(ChannelHandlerContext& ctx);
    void logIncorrectState();

    std::shared_ptr<RecordingHost> host_;
    std::optional<SocketAddress> remoteAddress_;
    Target target_;
    std::variant<Ready, SendingAndReceiving> state_ = Ready{};
    const Channel* requestChannel_ = nullptr;  // compared only: which side a close or error comes from
    // Held from the request head until the response has been reported or the exchange was given up: the
    // proxy's stop waits for every one of these.
    std::shared_ptr<void> underway_;
    // The client connection's failure while its request waits for an answer: the reason once it closes.
    std::exception_ptr clientFailure_;
    BodyPolicy requestPolicy_{};
    BodyPolicy responsePolicy_{};
    BacklogHandler requestBacklogChanged_;
    BacklogHandler responseBacklogChanged_;
};

// What the writers hand the coordinator: the head without its "transfer-encoding" fields, which describe the
// framing on the wire and not the recorded body; trailers as they came.
RequestHeadRecord recordedHead(const RequestHead& head);
ResponseHeadRecord recordedHead(const ResponseHead& head);
std::optional<std::vector<Header>> recordedTrailers(const std::optional<HttpHeaders>& trailers);

}  // namespace wirepath
