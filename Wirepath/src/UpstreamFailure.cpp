#include "UpstreamFailure.h"

#include "Handlers/HTTPProxyConnector.h"
#include "net/NetError.h"
#include "net/Socks5Handshake.h"
#include "net/TlsError.h"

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
        // The TLS layer gives OpenSSL's words first and the verification's reason last ("...:certificate verify
        // failed; unable to get local issuer certificate"), then ": " and the code's message.
        std::string detail = e.what();
        if (const std::string suffix = ": " + e.code().message(); detail.ends_with(suffix))
            detail.resize(detail.size() - suffix.size());
        if (e.error() == TlsError::handshakeFailed && detail.find("verif") != std::string::npos) {
            failure.kind = Kind::certificateNotVerified;
            const auto separator = detail.rfind("; ");
            failure.detail = detail.substr(separator == std::string::npos ? 0 : separator + 2);
        } else {
            failure.kind = detail == "the connection closed during the handshake" ? Kind::closedDuringHandshake
                           : e.error() == TlsError::handshakeFailed                 ? Kind::handshakeFailed
                                                                                    : Kind::connectionBroke;
            failure.detail = std::move(detail);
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
               ". Settings › Advanced › TLS Certificate Verification turns this check off.";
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
