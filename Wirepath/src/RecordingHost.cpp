#include "RecordingHost.h"

namespace wirepath {

void logEvent(const RecordingHost& host, LogEvent event, const std::string& address) {
    if (auto delegate = host.delegate()) delegate->log(LogItem::make(event, address));
}

}  // namespace wirepath
