#pragma once
// The answer to the CA download ("GET http://wirepath.internal/ca.der"): the proxy's CA certificate in DER, with
// "Connection: close", the connection closed once it is out, and the download logged.

namespace wirepath {

class ChannelHandlerContext;
class Proxy;

// Sends the certificate through `ctx`. False, with the failure logged and nothing written, when the
// certificate cannot be read: the caller answers 500.
bool sendCACertificate(ChannelHandlerContext& ctx, Proxy& proxy);

}  // namespace wirepath
