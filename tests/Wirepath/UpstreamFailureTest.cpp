#include "UpstreamFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

#include "Handlers/HTTPProxyConnector.h"
#include "net/NetError.h"
#include "net/Socks5Handshake.h"
#include "net/TlsError.h"
#include "Platform/Foundation/TrustStore.h"

namespace wirepath {
namespace {

using Kind = UpstreamFailure::Kind;
using ProxyKind = HTTPProxyConnector::Error::Kind;

// Each error is classified once; the status, the client's line and the logged reason come from the kind and the
// fields, so an upstream proxy's reason never carries the site that raised it.
TEST(UpstreamFailureTest, ClassifiesEachErrorOnceAndMakesItsTextsFromTheKind) {
    const std::string origin = "example.test:443";
    struct Case {
        std::string name;
        std::exception_ptr error;
        Kind kind;
        int status;
        std::string reason;
        std::string logged;
        std::string answer;
    };
    const auto refused = std::make_exception_ptr(std::system_error(ECONNREFUSED, std::system_category(), "connect"));
    const Case cases[] = {
        {"no error", nullptr, Kind::closedBeforeAnswer, 502,
         "The upstream server closed the connection before it answered.",
         "The upstream server closed the connection before it answered.",
         "example.test:443 closed the connection before it answered."},
        {"connect timed out", makeError(ChannelErrc::connectTimeout), Kind::connectTimedOut, 504,
         NetError(make_error_code(ChannelErrc::connectTimeout)).what(), make_error_code(ChannelErrc::connectTimeout).message(),
         "The proxy could not connect to example.test:443: no answer in time."},
        {"refused", refused, Kind::connectFailed, 502, "connect: Connection refused", "Connection refused",
         "The proxy could not connect to example.test:443: Connection refused."},
        {"SOCKS5 handshake timed out", makeError(Socks5Error::handshakeTimeout), Kind::other, 504,
         make_error_code(Socks5Error::handshakeTimeout).message(), make_error_code(Socks5Error::handshakeTimeout).message(),
         make_error_code(Socks5Error::handshakeTimeout).message()},
        {"upstream proxy timed out", std::make_exception_ptr(HTTPProxyConnector::Error::httpProxyHandshakeTimeout()),
         Kind::upstreamProxy, 504, "HTTP Proxy Handshake Timeout", "HTTP Proxy Handshake Timeout",
         "HTTP Proxy Handshake Timeout"},
        {"upstream proxy refused",
         std::make_exception_ptr(HTTPProxyConnector::Error::invalidProxyResponseHead(
             ResponseHead{.version = {1, 1}, .status = 403, .reason = "Forbidden (policy)", .headers = {}})),
         Kind::upstreamProxy, 502, "Invalid Proxy Response Head: HTTP/1.1 403 Forbidden (policy)",
         "Invalid Proxy Response Head: HTTP/1.1 403 Forbidden (policy)",
         "Invalid Proxy Response Head: HTTP/1.1 403 Forbidden (policy)"},
        {"certificate refused",
         std::make_exception_ptr(TlsFailure(TlsError::handshakeFailed,
                                            "error:0A000086:SSL routines::certificate verify failed; unable to get "
                                            "local issuer certificate",
                                            TlsHandshakeFault::certificateNotVerified, "unable to get local issuer certificate")),
         Kind::certificateNotVerified, 502,
         "error:0A000086:SSL routines::certificate verify failed; unable to get local issuer certificate: " +
             make_error_code(TlsError::handshakeFailed).message(),
         make_error_code(TlsError::handshakeFailed).message(),
         "The proxy could not verify the certificate of example.test:443: unable to get local issuer certificate. To "
         "trust its authority, put it (a PEM file) in " + foundation::trustedFolder().string() + " and turn the proxy off "
         "and on; Settings › Advanced › TLS Certificate Verification turns this check off."},
        {"closed in the handshake",
         std::make_exception_ptr(TlsFailure(TlsError::handshakeFailed, "the connection closed during the handshake",
                                            TlsHandshakeFault::closedDuringHandshake)),
         Kind::closedDuringHandshake, 502,
         "the connection closed during the handshake: " + make_error_code(TlsError::handshakeFailed).message(),
         make_error_code(TlsError::handshakeFailed).message(),
         "example.test:443 closed the connection during the TLS handshake."},
        // The kind is the fault the TLS layer gave, whatever its words: here no certificate was checked.
        {"a handshake failure whose words speak of verifying",
         std::make_exception_ptr(TlsFailure(TlsError::handshakeFailed, "tlsv1 alert unknown ca; unable to verify the first certificate")),
         Kind::handshakeFailed, 502,
         "tlsv1 alert unknown ca; unable to verify the first certificate: " + make_error_code(TlsError::handshakeFailed).message(),
         make_error_code(TlsError::handshakeFailed).message(),
         "The TLS handshake with example.test:443 failed: tlsv1 alert unknown ca; unable to verify the first certificate."},
        {"broken after the handshake", std::make_exception_ptr(TlsFailure(TlsError::protocolFailure, "bad record mac")),
         Kind::connectionBroke, 502, "bad record mac: " + make_error_code(TlsError::protocolFailure).message(),
         make_error_code(TlsError::protocolFailure).message(),
         "The connection to example.test:443 broke before it answered: bad record mac."},
        {"anything else", std::make_exception_ptr(std::runtime_error("odd: failure (here)")), Kind::other, 502,
         "odd: failure (here)", "odd: failure (here)", "odd: failure (here)"},
    };
    for (const Case& c : cases) {
        const auto failure = UpstreamFailure::of(c.error);
        EXPECT_EQ(failure.kind, c.kind) << c.name;
        EXPECT_EQ(failure.status(), c.status) << c.name;
        EXPECT_EQ(failure.reason, c.reason) << c.name;
        EXPECT_EQ(failure.logged, c.logged) << c.name;
        EXPECT_EQ(failure.answer(origin), c.answer) << c.name;
    }
}

// An upstream proxy's failure crosses into std::error_code by its kind, in a category of its own; the reason is
// the kind's text (with the refusing head), and the description adds the raising site to it.
TEST(UpstreamFailureTest, AnUpstreamProxyErrorIsAnErrorCodeOfItsKind) {
    const auto error = HTTPProxyConnector::Error::proxyAuthenticationRequired();
    EXPECT_EQ(error.code(), ProxyKind::proxyAuthenticationRequired);
    EXPECT_NE(error.code(), ProxyKind::httpProxyHandshakeTimeout);
    EXPECT_STREQ(error.code().category().name(), "wirepath.httpProxyConnector");
    EXPECT_EQ(error.code().message(), "Proxy Authentication Required");
    EXPECT_EQ(std::error_code(ProxyKind::invalidProxyResponseHead).message(), "Invalid Proxy Response Head");
    EXPECT_TRUE(error.code()) << "no kind is the success value 0";
    EXPECT_EQ(error.description(), error.reason() + " (" + error.file() + ": " + std::to_string(error.line()) + ")");
    EXPECT_EQ(UpstreamFailure::of(std::make_exception_ptr(error)).code, error.code());
}

}  // namespace
}  // namespace wirepath
