#pragma once
// What the recording (transaction coordinator, writers, body files) needs of the running proxy: its current
// options, its delegate (which may be gone), its non-blocking file I/O and the clock. The proxy provides it;
// tests provide their own.

#include <memory>
#include <string>

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/UUID.h"
#include "BodyFileWriter.h"
#include "wirepath/LogItem.h"
#include "wirepath/ProxyOptions.h"
#include "wirepath/Transaction.h"
#include "wirepath/ValueRecords.h"

namespace wirepath {

// The reports the recording makes; called synchronously on the connection's event loop.
class RecordingDelegate {
public:
    virtual ~RecordingDelegate() = default;
    virtual void didReceiveRequest(const foundation::UUID& uuid, const Target& target, const Transaction::Request& request,
                                   const Transaction::Metrics& metrics) = 0;
    virtual void didReceiveResponse(const foundation::UUID& uuid, const Transaction::Response& response,
                                    const Transaction::Metrics& metrics) = 0;
    virtual void log(const LogItem& item) = 0;
};

class RecordingHost {
public:
    virtual ~RecordingHost() = default;
    // Read afresh at each message head, so an update applies from the next message on.
    virtual std::shared_ptr<const ProxyOptions> options() const = 0;
    // Loaded afresh for every call; none means reports and log items are skipped.
    virtual std::shared_ptr<RecordingDelegate> delegate() const = 0;
    virtual BodyFileIO& fileIO() = 0;
    virtual foundation::Date now() const { return foundation::Date::now(); }
};

// Logs `event` with `address` when there is a delegate.
void logEvent(const RecordingHost& host, LogEvent event, const std::string& address);

}  // namespace wirepath
