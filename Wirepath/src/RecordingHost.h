#pragma once
// What the recording (transaction coordinator, writers, body files) needs of the running proxy: its current
// options, its delegate (which may be gone), its non-blocking file I/O and the clock. ProxyRecordingHost
// provides it over a Proxy; tests provide their own.

#include <memory>
#include <string>

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/UUID.h"
#include "BodyFileWriter.h"
#include "wirepath/LogItem.h"
#include "wirepath/Proxy.h"
#include "wirepath/ProxyDelegate.h"
#include "wirepath/ProxyOptions.h"

namespace wirepath {

class RecordingHost {
public:
    virtual ~RecordingHost() = default;
    // Read afresh at each message head, so an update applies from the next message on.
    virtual std::shared_ptr<const ProxyOptions> options() const = 0;
    // Loaded afresh for every call; none means reports and log items are skipped.
    virtual std::shared_ptr<ProxyDelegate> delegate() const = 0;
    virtual BodyFileIO& fileIO() = 0;
    virtual foundation::Date now() const { return foundation::Date::now(); }
    // A token held while one exchange is under way (from its request head until it is reported or given up).
    virtual std::shared_ptr<void> exchangeUnderway() { return nullptr; }
    // How many of `requested` more body-file bytes may be kept under the recorded bodies' size limit.
    virtual std::uint64_t admitBodyFileBytes(std::uint64_t requested) { return requested; }
};

class ProxyRecordingHost final : public RecordingHost {
public:
    explicit ProxyRecordingHost(std::shared_ptr<Proxy> proxy);
    std::shared_ptr<const ProxyOptions> options() const override;
    std::shared_ptr<ProxyDelegate> delegate() const override;
    BodyFileIO& fileIO() override { return fileIO_; }
    std::shared_ptr<void> exchangeUnderway() override { return proxy_->exchangeUnderway(); }
    std::uint64_t admitBodyFileBytes(std::uint64_t requested) override { return proxy_->admitBodyFileBytes(requested); }

private:
    std::shared_ptr<Proxy> proxy_;
    PooledBodyFileIO fileIO_;
};

// Logs `event` with `address` when there is a delegate.
void logEvent(const RecordingHost& host, LogEvent event, const std::string& address);

}  // namespace wirepath
