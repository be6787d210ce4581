#include "TunnelHost/EngineRecords.h"

namespace tarn {

HTTP::Target appRecord(const wirepath::Target& target) { return {target.host, target.port, target.isSSL}; }

HTTP::Metrics appRecord(const wirepath::Transaction::Metrics& metrics) {
    HTTP::Metrics out;
    out.requestStartDate = metrics.requestStartDate;
    out.requestEndDate = metrics.requestEndDate;
    out.responseStartDate = metrics.responseStartDate;
    out.responseEndDate = metrics.responseEndDate;
    out.countOfRequestBodyBytesSent = metrics.countOfRequestBodyBytesSent;
    out.countOfResponseBodyBytesReceived = metrics.countOfResponseBodyBytesReceived;
    out.localAddress = metrics.localAddress;
    out.localPort = metrics.localPort;
    out.remoteAddress = metrics.remoteAddress;
    out.remotePort = metrics.remotePort;
    out.networkProtocolName = metrics.networkProtocolName;
    out.responseInterval = metrics.responseInterval;
    return out;
}

}  // namespace tarn
