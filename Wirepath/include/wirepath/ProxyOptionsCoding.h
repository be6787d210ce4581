#pragma once
// The keyed form of the engine's options, written from any record with the options' 38 fields: the engine's
// `ProxyOptions`, and the app's copy of the record that it sends to the tunnel, so both write the same keys in
// the same order. Header only and free of the engine's types, so the app uses it without linking the engine.

#include "Platform/Foundation/Coding.h"

namespace wirepath {

template <class Options> void encodeProxyOptions(foundation::KeyedEncoder& e, const Options& o) {
    e.encode("listenerAddress", o.listenerAddress);
    e.encode("listenerPort", o.listenerPort);
    e.encodeIfPresent("redirectHost", o.redirectHost);
    e.encodeIfPresent("redirectPort", o.redirectPort);
    e.encode("forceTLS", o.forceTLS);
    e.encode("httpProxy", o.httpProxy);
    e.encode("httpsProxy", o.httpsProxy);
    e.encode("socksProxy", o.socksProxy);
    e.encode("hostResolutions", o.hostResolutions);
    e.encode("connectionTimeoutEnabled", o.connectionTimeoutEnabled);
    e.encode("connectionTimeout", o.connectionTimeout);
    e.encode("requestConnectionClose", o.requestConnectionClose);
    e.encode("removeCacheHeaders", o.removeCacheHeaders);
    e.encode("tlsProxyEnabled", o.tlsProxyEnabled);
    e.encode("tlsHostsInclude", o.tlsHostsInclude);
    e.encode("tlsHostsExclude", o.tlsHostsExclude);
    e.encode("writeContentTypesLimited", o.writeContentTypesLimited);
    e.encode("writeContentTypes", o.writeContentTypes);
    e.encode("writeWebSockets", o.writeWebSockets);
    e.encode("interceptRequests", o.interceptRequests);
    e.encode("interceptResponses", o.interceptResponses);
    e.encode("interceptHosts", o.interceptHosts);
    e.encode("interceptContentTypesLimited", o.interceptContentTypesLimited);
    e.encode("interceptContentTypes", o.interceptContentTypes);
    e.encode("interceptRules", o.interceptRules);
    e.encode("rewrites", o.rewrites);
    e.encode("channelLimitEnabled", o.channelLimitEnabled);
    e.encode("channelLimit", o.channelLimit);
    e.encode("memoryLimitEnabled", o.memoryLimitEnabled);
    e.encode("memoryMarginBytes", o.memoryMarginBytes);
    e.encode("closeIdleChannels", o.closeIdleChannels);
    e.encode("idleChannelTimeout", o.idleChannelTimeout);
    e.encode("certificateVerification", o.certificateVerification);
    e.encode("renegotiationSupport", o.renegotiationSupport);
    e.encode("fileStorageEnabled", o.fileStorageEnabled);
    e.encode("fileStorageBodySize", o.fileStorageBodySize);
    e.encode("fileStorageMaxSize", o.fileStorageMaxSize);
    e.encode("fileStorageURL", o.fileStorageURL);
}

}  // namespace wirepath
