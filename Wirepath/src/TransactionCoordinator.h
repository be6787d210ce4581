#pragma once
// Records one HTTP exchange and hands it to the delegate: the request once it has ended
// (didReceiveRequest), the response once it has ended (didReceiveResponse), with the metrics of
// both. Bodies are kept in memory. Without a delegate nothing is built. A part in a state that
// does not expect it is logged as transactionCoordinatorIncorrectState.
// Made by RequestWriter for each request; ResponseWriter finishes it. Runs on the connection's loop.

#include <memory>
#include <optional>

#include "TransactionCoordinatorRecords.h"
#include "net/Messages.h"
#include "net/SocketAddress.h"
#include "wirepath/Proxy.h"
#include "wirepath/Transaction.h"

namespace wirepath {

class TransactionCoordinator {
public:
    TransactionCoordinator(std::shared_ptr<Proxy> proxy, std::optional<SocketAddress> localAddress,
                           std::optional<SocketAddress> remoteAddress, Target target);

    void requestHead(const RequestHead& head);
    void requestBody(const ByteBuffer& bytes);
    void requestEnd(const RequestEnd& end);
    void responseHead(const ResponseHead& head);
    void responseBody(const ByteBuffer& bytes);
    void responseEnd(const ResponseEnd& end);

    const foundation::UUID& uuid() const { return uuid_; }

private:
    enum class Stage { awaitingRequest, readingRequest, awaitingResponse, readingResponse, finished };
    bool expect(Stage stage);
    static void append(coordinator::Body& body, const ByteBuffer& bytes);

    std::shared_ptr<Proxy> proxy_;
    std::optional<SocketAddress> localAddress_;
    std::optional<SocketAddress> remoteAddress_;
    Target target_;
    foundation::UUID uuid_;
    Stage stage_ = Stage::awaitingRequest;
    bool recordsBodies_ = false;
    coordinator::Request request_;
    coordinator::Response response_;
    Transaction::Metrics metrics_;
};

}  // namespace wirepath
