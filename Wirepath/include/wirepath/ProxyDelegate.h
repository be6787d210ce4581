#pragma once
// The host's receiver of everything the engine reports. The engine holds it weakly and calls it
// synchronously: calls made for a connection run on that connection's event loop, the limiters'
// log items on the listening loop, and the start and stop items on the thread that called
// Proxy::start() or Proxy::stop(). Every operation has an empty default, so a host overrides what
// it listens to.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/UUID.h"
#include "Platform/Foundation/Value.h"
#include "wirepath/LogItem.h"
#include "wirepath/Transaction.h"
#include "wirepath/ValueRecords.h"

namespace wirepath {

// The answer to a held message: the edited raw HTTP/1.x bytes, or a failure. Complete it once,
// from any thread; the engine continues on the connection's event loop.
class InterceptPromise {
public:
    using Completion = std::function<void(std::optional<foundation::Data> bytes, std::exception_ptr error)>;
    explicit InterceptPromise(Completion completion) : completion_(std::move(completion)) {}
    void succeed(foundation::Data bytes) const { completion_(std::move(bytes), nullptr); }
    void fail(std::exception_ptr error) const { completion_(std::nullopt, std::move(error)); }

private:
    Completion completion_;
};

class ProxyDelegate {
public:
    virtual ~ProxyDelegate() = default;

    virtual void didReceiveRequest(const foundation::UUID& /*uuid*/, const Target& /*target*/,
                                   const Transaction::Request& /*request*/, const Transaction::Metrics& /*metrics*/) {}
    virtual void didReceiveResponse(const foundation::UUID& /*uuid*/, const Transaction::Response& /*response*/,
                                    const Transaction::Metrics& /*metrics*/) {}
    virtual void didOpenWebSocket(const foundation::UUID& /*uuid*/, const Target& /*target*/, const std::string& /*uri*/,
                                  const WebSocket::Metrics& /*metrics*/) {}
    virtual void didReceiveWebSocketMessage(const foundation::UUID& /*uuid*/, bool /*isFromClient*/,
                                            const foundation::Data& /*data*/, foundation::Date /*date*/) {}
    virtual void didCloseWebSocket(const foundation::UUID& /*uuid*/, foundation::Date /*date*/) {}
    virtual void interceptRequest(const Target& /*target*/, const std::string& /*method*/, const std::string& /*uri*/,
                                  const foundation::Data& data, InterceptPromise promise) {
        promise.succeed(data);
    }
    virtual void interceptResponse(const Target& /*target*/, const std::optional<std::string>& /*method*/,
                                   const std::optional<std::string>& /*uri*/, std::int64_t /*status*/,
                                   const foundation::Data& data, InterceptPromise promise) {
        promise.succeed(data);
    }
    // An upstream connection: its addresses in the text form of log items, when the channel has them.
    virtual void didOpenConnection(const foundation::UUID& /*uuid*/, const std::optional<std::string>& /*localAddress*/,
                                   const std::optional<std::string>& /*remoteAddress*/) {}
    virtual void didUpdateConnection(const foundation::UUID& /*uuid*/, std::int64_t /*bytesIn*/, std::int64_t /*bytesOut*/) {}
    virtual void didCloseConnection(const foundation::UUID& /*uuid*/) {}
    virtual void log(const LogItem& /*item*/) {}
    // The body files of this run reached the options' size limit (fileStorageMaxSize, in bytes): bodies
    // being written keep no more bytes and are reported cut short. Called once per run, on the loop of the
    // connection whose body reached it; the host decides whether the proxy goes on.
    virtual void didReachBodyFileLimit(std::int64_t /*limit*/) {}
};

}  // namespace wirepath
