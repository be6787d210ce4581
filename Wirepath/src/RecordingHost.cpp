#include "RecordingHost.h"

namespace wirepath {

ProxyRecordingHost::ProxyRecordingHost(std::shared_ptr<Proxy> proxy)
    : proxy_(std::move(proxy)), fileIO_(proxy_->fileIO()) {}

std::shared_ptr<const ProxyOptions> ProxyRecordingHost::options() const { return proxy_->options(); }
std::shared_ptr<ProxyDelegate> ProxyRecordingHost::delegate() const { return proxy_->delegate(); }

void logEvent(const RecordingHost& host, LogEvent event, const std::string& address) {
    if (auto delegate = host.delegate()) delegate->log(LogItem::make(event, address));
}

}  // namespace wirepath
