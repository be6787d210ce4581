#include "UpstreamFailure.h"

#include "Handlers/HTTPProxyConnector.h"
#include "net/NetError.h"
#include "net/Socks5Handshake.h"
#include "net/TlsError.h"

#include "Platform/Foundation/TrustStore.h"

namespace wirepath {

UpstreamFailure UpstreamFailure::of(const std::exception_ptr& error) {
    UpstreamFailure failure;
    if (!error) {
        failure.reason = failure.logged = "The upstream server closed the connection before it answered.";
        return failure;
    }
    failure.kind = Kind::other;
    try {
        std::rethrow_exception(error);
    } catch (const TlsFailure& e) {
        failure.code = e.code();
        failure.reason = e.what();
        failure.logged = e.code().message();
        const bool handshake = e.error() == TlsError::handshakeFailed;
        const TlsHandshakeFault fault = handshake ? e.fault() : TlsHandshakeFault::other;
        switch (fault) {
        case TlsHandshakeFault::certificateNotVerified:
            failure.kind = Kind::certificateNotVerified;
            failure.detail = e.verification();
            break;
        case TlsHandshakeFault::closedDuringHandshake:
            failure.kind = Kind::closedDuringHandshake;
            failure.detail = e.detail();
            break;
        case TlsHandshakeFault::other:
            failure.kind = handshake ? Kind::handshakeFailed : Kind::connectionBroke;
            failure.detail = e.detail();
            break;
        }
    } catch (const std::system_error& e) {
        failure.code = e.code();
        failure.reason = e.what();
        failure.logged = e.code().message();
        failure.detail = e.code().message();
        const std::string category = e.code().category().name();
        if (e.code() == make_error_code(ChannelErrc::connectTimeout)) failure.kind = Kind::connectTimedOut;
        else if (category == "asio.netdb" || category == "asio.addrinfo") failure.kind = Kind::nameNotResolved;
        else if (category == "system" || category == "generic") failure.kind = Kind::connectFailed;
    } catch (const HTTPProxyConnector::Error& e) {
        failure.kind = Kind::upstreamProxy;
        failure.code = e.code();
        failure.reason = failure.logged = e.reason();
    } catch (...) {
        failure.reason = failure.logged = describe(error);
    }
    return failure;
}

bool UpstreamFailure::timedOut() const {
    return code && (*code == make_error_code(ChannelErrc::connectTimeout) ||
                    *code == make_error_code(Socks5Error::handshakeTimeout) ||
                    *code == make_error_code(HTTPProxyConnector::Error::Kind::httpProxyHandshakeTimeout));
}

std::string UpstreamFailure::answer(const std::string& origin) const {
    switch (kind) {
    case Kind::closedBeforeAnswer: return origin + " closed the connection before it answered.";
    case Kind::certificateNotVerified:
        return "The proxy could not verify the certificate of " + origin + ": " + detail +
               ". To trust its authority, put it (a PEM file) in " + foundation::trustedFolder().string() +
               " and turn the proxy off and on; Settings › Advanced › TLS Certificate Verification turns this check off.";
    case Kind::closedDuringHandshake: return origin + " closed the connection during the TLS handshake.";
    case Kind::handshakeFailed: return "The TLS handshake with " + origin + " failed: " + detail + ".";
    case Kind::connectionBroke: return "The connection to " + origin + " broke before it answered: " + detail + ".";
    case Kind::connectTimedOut: return "The proxy could not connect to " + origin + ": no answer in time.";
    case Kind::nameNotResolved:
        return "The proxy could not resolve the name " + origin.substr(0, origin.rfind(':')) + ": " + detail + ".";
    case Kind::connectFailed: return "The proxy could not connect to " + origin + ": " + detail + ".";
    case Kind::upstreamProxy:
    case Kind::other: return reason;
    }
    return reason;
}

}  // namespace wirepath
