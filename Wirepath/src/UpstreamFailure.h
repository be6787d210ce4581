#pragma once
// Why an origin could not be reached, or ended before it answered: the error that said so, classified once.
// The client's answer (502, or 504 for a connect or upstream proxy handshake that ran out of time), its one
// line and the reason a log item gives are all made from the kind and the fields here; nothing is read back
// out of a description.

#include <exception>
#include <optional>
#include <string>
#include <system_error>

namespace wirepath {

struct UpstreamFailure {
    enum class Kind {
        closedBeforeAnswer,      // no error: the origin closed the connection before it answered
        certificateNotVerified,  // the TLS handshake failed on the check of the origin's certificate
        closedDuringHandshake,   // the origin closed the connection inside the TLS handshake
        handshakeFailed,         // any other failed TLS handshake
        connectionBroke,         // TLS failed after the handshake
        connectTimedOut,         // the connect got no answer within the connection timeout
        nameNotResolved,         // the origin's name did not resolve
        connectFailed,           // the operating system refused the connect ("Connection refused")
        upstreamProxy,           // an upstream HTTP proxy refused or broke its CONNECT handshake
        other,                   // anything else: the error's own text
    };

    Kind kind = Kind::closedBeforeAnswer;
    // The error's code, when it carries one (an upstream HTTP proxy's kind is one, in its own category).
    std::optional<std::error_code> code;
    // What the client is told why: the upstream proxy's reason without its raising site, else the error's text.
    std::string reason;
    // The reason in a log item that names the origin already: a system error's own message, else `reason`.
    std::string logged;
    // The TLS layer's words without the code's message (certificateNotVerified: the verification's reason
    // alone, "unable to get local issuer certificate"), or the system's message ("Connection refused").
    std::string detail;

    static UpstreamFailure of(const std::exception_ptr& error);

    // A connect, or an upstream proxy's handshake, that did not finish within the connection timeout.
    bool timedOut() const;
    int status() const { return timedOut() ? 504 : 502; }
    // The one line of the 502 or 504 answer: which side failed (the origin's certificate, its name, connecting
    // to it, the origin closing) and, where a setting decides, which. `origin` is host:port.
    std::string answer(const std::string& origin) const;
};

}  // namespace wirepath
