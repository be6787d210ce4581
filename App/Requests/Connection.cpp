#include "App/Requests/Connection.h"

#include "Platform/Dispatch/Dispatch.h"
#include "Platform/Foundation/TrustStore.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>

#include "App/Requests/ResponseFramer.h"
#include "App/Model/RawMessage.h"

namespace tarn {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

struct Connection::Session {
    Session(asio::io_context& loop, std::string hostName, bool tls)
        : host(std::move(hostName)), useTLS(tls), resolver(loop), context(asio::ssl::context::tls_client),
          stream(loop, context), timer(loop) {}

    // Closes the socket and stops the resolver and the timer; their pending handlers see a stale session.
    void shutdown() {
        error_code ignored;
        resolver.cancel();
        timer.cancel();
        stream.next_layer().close(ignored);
    }

    std::string host;
    bool useTLS;
    bool isOpen = false;
    tcp::resolver resolver;
    asio::ssl::context context;
    asio::ssl::stream<tcp::socket> stream;
    asio::steady_timer timer;
    std::uint64_t timerSerial = 0;
    bool isReading = false;
    std::deque<bool> pendingHeads;  // per request sent and not yet answered: whether it was HEAD
    foundation::Data buffer;        // bytes not yet part of a complete response
    foundation::Data responseData;  // complete responses since the last send, in arrival order
    std::array<std::uint8_t, maximumReadLength> readBuffer{};
};

namespace {

using Domain = Connection::NetworkError::Domain;

Connection::NetworkError networkError(Domain domain, const error_code& error) {
    return {domain, error.value(), error.message()};
}

bool isTLSError(const error_code& error) {
    return error.category() == asio::error::get_ssl_category() ||
           error.category() == asio::ssl::error::get_stream_category();
}

// A failure of an open connection: the TLS layer's own, or the socket's below it (a reset is a reset, over
// TLS too).
Connection::NetworkError transferError(const error_code& error) {
    if (!isTLSError(error)) return networkError(Domain::posix, error);
    auto result = networkError(Domain::tls, error);
    if (const char* reason = ERR_reason_error_string(static_cast<unsigned long>(error.value())))
        result.statusMessage = reason;
    return result;
}

bool isEndOfStream(const error_code& error) {
    // A TLS server that closes without a close notice has ended its stream all the same.
    return error == asio::error::eof || error == asio::ssl::error::stream_truncated;
}

// A failed handshake: the verification result when the certificate was refused, else the TLS alert. A refused
// certificate is said for the host, with where an authority of one's own goes; the TLS layer's verdict is the
// detail.
Connection::NetworkError handshakeError(SSL* ssl, const error_code& error, const std::string& host) {
    const long verification = SSL_get_verify_result(ssl);
    if (verification != X509_V_OK) {
        const std::string verdict = X509_verify_cert_error_string(verification);
        return {Domain::tls, static_cast<int>(verification),
                "The certificate of " + host + " was not trusted. An authority of your own (a PEM file) goes in " +
                    foundation::trustedFolder().string() + "; Settings › Advanced › TLS Certificate Verification "
                    "turns the check off.",
                verdict};
    }
    // The server went away before the handshake finished: a TLS failure, with no status of its own.
    if (isEndOfStream(error)) return networkError(Domain::tls, error);
    return transferError(error);
}

bool isIPLiteral(const std::string& host) {
    error_code error;
    asio::ip::make_address(host, error);
    return !error;
}

}  // namespace

const char* Connection::Failure::what() const noexcept {
    switch (error_) {
        case ConnectionError::incorrectStatus: return "Incorrect connection status.";
        case ConnectionError::internalError: return "Internal error.";
        case ConnectionError::badPort: return "Invalid port number.";
        case ConnectionError::timedOut: return "Connection timed out.";
        case ConnectionError::noPath: return "No network path.";
        case ConnectionError::closed: return "Connection was closed.";
        case ConnectionError::responseTooLarge: return "Response is too large.";
    }
    return "";
}

std::string description(Connection::ConnectionError error) { return Connection::Failure(error).what(); }

std::string description(const Connection::Error& error) {
    if (const auto* own = std::get_if<Connection::ConnectionError>(&error)) return description(*own);
    return std::get<Connection::NetworkError>(error).description;
}

std::shared_ptr<Connection> Connection::make(asio::io_context& loop, Options options) {
    return std::make_shared<Connection>(loop, options);
}

std::shared_ptr<Connection> Connection::make(Options options) { return make(dispatch::mainContext(), options); }

Connection::Connection(asio::io_context& loop, Options options) : loop_(loop), options_(options) {}

Connection::~Connection() {
    if (session_) session_->shutdown();
}

Connection::State Connection::state() const {
    if (!session_) return State::closed;
    return session_->isOpen ? State::open : State::opening;
}

bool Connection::isCurrent(const std::shared_ptr<Session>& session) const { return session_ == session; }

void Connection::open(const std::string& host, std::int64_t port, bool useTLS) {
    if (session_) throw Failure(ConnectionError::incorrectStatus);
    if (port < 1 || port > 65535) throw Failure(ConnectionError::badPort);

    auto session = std::make_shared<Session>(loop_, host, useTLS);
    if (useTLS) {
        SSL* ssl = session->stream.native_handle();
        const bool isAddress = isIPLiteral(host);
        if (!isAddress) SSL_set_tlsext_host_name(ssl, host.c_str());
        if (options_.verifyCertificate) {
            // The machine's trust, which the proxy's verification of servers reads as well.
            foundation::addDefaultTrust(SSL_CTX_get_cert_store(session->context.native_handle()));
            session->stream.set_verify_mode(asio::ssl::verify_peer);
            X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
            X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            if (isAddress) X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
            else X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
        } else {
            session->stream.set_verify_mode(asio::ssl::verify_none);
        }
    }
    session_ = session;
    startTimer(session);
    session->resolver.async_resolve(
        host, std::to_string(port), tcp::resolver::numeric_service,
        [self = shared_from_this(), session](const error_code& error, const tcp::resolver::results_type& results) {
            if (!self->isCurrent(session)) return;
            if (error) return self->close(networkError(Domain::dns, error));
            asio::async_connect(session->stream.next_layer(), results,
                                [self, session](const error_code& connectError, const tcp::endpoint&) {
                                    if (!self->isCurrent(session)) return;
                                    if (connectError) return self->close(networkError(Domain::posix, connectError));
                                    self->onConnected(session);
                                });
        });
}

void Connection::onConnected(const std::shared_ptr<Session>& session) {
    error_code ignored;
    session->stream.next_layer().set_option(tcp::no_delay(true), ignored);
    if (!session->useTLS) return becomeOpen(session);
    session->stream.async_handshake(asio::ssl::stream_base::client,
                                    [self = shared_from_this(), session](const error_code& error) {
                                        if (!self->isCurrent(session)) return;
                                        if (error)
                                            return self->close(handshakeError(session->stream.native_handle(), error, session->host));
                                        self->becomeOpen(session);
                                    });
}

void Connection::becomeOpen(const std::shared_ptr<Session>& session) {
    ++session->timerSerial;
    session->timer.cancel();
    error_code localError, remoteError;
    const auto local = session->stream.next_layer().local_endpoint(localError);
    const auto remote = session->stream.next_layer().remote_endpoint(remoteError);
    if (localError || remoteError) return close(ConnectionError::noPath);
    session->isOpen = true;
    if (auto callback = onOpen)
        callback(Path{local.address().to_string(), local.port(), remote.address().to_string(), remote.port()});
}

void Connection::startTimer(const std::shared_ptr<Session>& session) {
    const auto serial = ++session->timerSerial;
    session->timer.cancel();
    if (!options_.timeoutInterval) return;
    session->timer.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(*options_.timeoutInterval)));
    session->timer.async_wait([self = shared_from_this(), session, serial](const error_code& error) {
        if (!error && self->isCurrent(session) && session->timerSerial == serial) self->timeout();
    });
}

void Connection::timeout() { close(ConnectionError::timedOut); }

void Connection::send(const foundation::Data& bytes) {
    if (!session_ || !session_->isOpen) throw Failure(ConnectionError::incorrectStatus);
    const auto session = session_;
    startTimer(session);
    session->buffer.clear();
    session->responseData.clear();
    session->pendingHeads.clear();
    for (const auto& method : requestMethods(bytes)) session->pendingHeads.push_back(method == "HEAD");
    if (!session->isReading) startRead(session);

    auto written = std::make_shared<foundation::Data>(bytes);
    const auto completion = [self = shared_from_this(), session, written](const error_code& error, std::size_t) {
        if (error && self->isCurrent(session)) self->close(transferError(error));
    };
    if (session->useTLS) asio::async_write(session->stream, asio::buffer(*written), completion);
    else asio::async_write(session->stream.next_layer(), asio::buffer(*written), completion);
}

void Connection::startRead(const std::shared_ptr<Session>& session) {
    session->isReading = true;
    auto completion = [self = shared_from_this(), session](const error_code& error, std::size_t size) {
        session->isReading = false;
        self->onRead(session, error, size);
    };
    if (session->useTLS) session->stream.async_read_some(asio::buffer(session->readBuffer), completion);
    else session->stream.next_layer().async_read_some(asio::buffer(session->readBuffer), completion);
}

void Connection::onRead(const std::shared_ptr<Session>& session, const error_code& error, std::size_t size) {
    if (!isCurrent(session) || !session->isOpen) return;
    // The timeout covers only the wait for the first bytes of an answer.
    ++session->timerSerial;
    session->timer.cancel();
    const bool ended = isEndOfStream(error);
    if (error && !ended) return close(transferError(error));
    const std::size_t room = options_.maximumResponseLength -
                             std::min(options_.maximumResponseLength, session->buffer.size() + session->responseData.size());
    session->buffer.insert(session->buffer.end(), session->readBuffer.begin(),
                           session->readBuffer.begin() + static_cast<std::ptrdiff_t>(std::min(size, room)));
    if (size > room) return close(ConnectionError::responseTooLarge);
    reportCompleteResponses(session);
    if (!isCurrent(session)) return;
    if (!ended) return startRead(session);

    // The end of the stream completes a response that runs to the close.
    if (!session->buffer.empty()) {
        const auto response = HTTP::parseResponse(session->buffer);
        session->responseData.insert(session->responseData.end(), session->buffer.begin(), session->buffer.end());
        session->buffer.clear();
        if (response && response->status >= 200 && response->status <= 599) {
            if (auto callback = onResponse) callback(*response);
            if (!isCurrent(session)) return;
        }
    }
    if (session->responseData.empty()) close(ConnectionError::closed);
    else close();
}

void Connection::reportCompleteResponses(const std::shared_ptr<Session>& session) {
    while (isCurrent(session)) {
        const bool isResponseToHead = !session->pendingHeads.empty() && session->pendingHeads.front();
        const auto length = completeResponseLength(session->buffer, isResponseToHead);
        if (!length) return;
        const auto end = session->buffer.begin() + static_cast<std::ptrdiff_t>(*length);
        const auto response = HTTP::parseResponse(std::span(session->buffer.data(), *length));
        const bool isInterim = response && response->status >= 100 && response->status < 200;
        if (!isInterim && !session->pendingHeads.empty()) session->pendingHeads.pop_front();
        session->responseData.insert(session->responseData.end(), session->buffer.begin(), end);
        session->buffer.erase(session->buffer.begin(), end);
        if (response && response->status >= 200 && response->status <= 599) {
            if (auto callback = onResponse) callback(*response);
        }
    }
}

void Connection::cancel() {
    if (!session_) throw Failure(ConnectionError::incorrectStatus);
    close();
}

void Connection::close(std::optional<Error> error) {
    if (!session_) return;
    const auto session = std::move(session_);
    session->shutdown();
    auto closing = std::move(onClose);
    onOpen = nullptr;
    onResponse = nullptr;
    onClose = nullptr;
    if (error) {
        if (auto callback = onError) callback(*error);
    }
    if (closing) {
        foundation::Data received = std::move(session->responseData);
        received.insert(received.end(), session->buffer.begin(), session->buffer.end());
        closing(received);
    }
}

}  // namespace tarn
