#include "net/TlsEngine.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <limits>
#include <utility>

namespace wirepath {

namespace {

bool isIpLiteral(const std::string& host) {
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// SNI carries a DNS name of 1 to 255 bytes; anything else is not sent rather than cut short.
bool isSendableServerName(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name.find('\0') == std::string::npos;
}

// Why the peer's certificate did not verify; empty when it did (or was not checked yet).
std::string verificationReason(SSL* ssl) {
    const long verification = SSL_get_verify_result(ssl);
    return verification == X509_V_OK ? std::string() : X509_verify_cert_error_string(verification);
}

// Each failing call leaves its reasons on OpenSSL's per-thread queue; a reason left behind would be
// reported by an unrelated connection on the same thread.
std::string describeFailure(SSL* ssl) {
    std::string detail = takeOpenSslErrors();
    if (const std::string verification = verificationReason(ssl); !verification.empty()) {
        if (!detail.empty()) detail += "; ";
        detail += verification;
    }
    return detail;
}

}  // namespace

TlsEngine::TlsEngine(std::shared_ptr<const TlsContext> context)
    : context_(std::move(context)), ssl_(SSL_new(context_->native())) {
    if (!ssl_) throw TlsFailure(TlsError::configurationFailed, takeOpenSslErrors());
    ciphertextIn_ = BIO_new(BIO_s_mem());
    ciphertextOut_ = BIO_new(BIO_s_mem());
    if (ciphertextIn_ == nullptr || ciphertextOut_ == nullptr) {
        BIO_free(ciphertextIn_);
        BIO_free(ciphertextOut_);
        throw TlsFailure(TlsError::configurationFailed, takeOpenSslErrors());
    }
    // An empty input BIO means "wait for more", never end of stream: the owner reports EOF through endOfInput().
    BIO_set_mem_eof_return(ciphertextIn_, -1);
    SSL_set_bio(ssl_.get(), ciphertextIn_, ciphertextOut_);
}

TlsEngine TlsEngine::server(std::shared_ptr<const TlsContext> context) {
    TlsEngine engine(std::move(context));
    SSL_set_accept_state(engine.ssl_.get());
    return engine;
}

TlsEngine TlsEngine::client(std::shared_ptr<const TlsContext> context, const std::string& serverName) {
    TlsEngine engine(std::move(context));
    SSL* ssl = engine.ssl_.get();
    SSL_set_connect_state(ssl);
    bool isAddress = isIpLiteral(serverName);
    if (!isAddress && isSendableServerName(serverName)) SSL_set_tlsext_host_name(ssl, serverName.c_str());
    if (engine.context_->verifiesCertificate() && !serverName.empty()) {
        X509_VERIFY_PARAM* parameters = SSL_get0_param(ssl);
        // set1_host takes the length, so a name with an embedded zero byte is refused, not truncated.
        int accepted = isAddress ? X509_VERIFY_PARAM_set1_ip_asc(parameters, serverName.c_str())
                                 : X509_VERIFY_PARAM_set1_host(parameters, serverName.data(), serverName.size());
        if (accepted != 1) {
            ERR_clear_error();
            const std::string why = "the server name cannot be verified: it is not a valid host name";
            engine.fail(TlsError::handshakeFailed, why, TlsHandshakeFault::certificateNotVerified, why);
        }
    }
    return engine;
}

std::error_code TlsEngine::startHandshake() {
    if (state_ != State::handshaking) return error_;
    return advanceHandshake();
}

std::error_code TlsEngine::receiveCiphertext(std::span<const std::uint8_t> bytes) {
    if (state_ == State::failed) return error_;
    while (!bytes.empty()) {
        int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), std::numeric_limits<int>::max()));
        int written = BIO_write(ciphertextIn_, bytes.data(), chunk);
        if (written <= 0) return fail(TlsError::protocolFailure, "cannot buffer received bytes");
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    if (state_ == State::handshaking) return advanceHandshake();
    return {};
}

TlsEngine::Read TlsEngine::readPlaintext(std::span<std::uint8_t> into) {
    if (state_ == State::failed) return {0, error_};
    if (state_ == State::handshaking || peerClosed_ || into.empty()) return {};
    std::size_t size = 0;
    if (SSL_read_ex(ssl_.get(), into.data(), into.size(), &size) == 1) return {size, flushPendingPlaintext()};
    switch (SSL_get_error(ssl_.get(), 0)) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        return {0, flushPendingPlaintext()};
    case SSL_ERROR_ZERO_RETURN:
        peerClosed_ = true;
        return {};
    default:
        return {0, fail(TlsError::protocolFailure, describeFailure(ssl_.get()))};
    }
}

std::error_code TlsEngine::writePlaintext(std::span<const std::uint8_t> bytes) {
    if (state_ == State::failed) return error_;
    if (state_ == State::closed) return std::make_error_code(std::errc::not_connected);
    pendingPlaintext_.insert(pendingPlaintext_.end(), bytes.begin(), bytes.end());
    return state_ == State::established ? flushPendingPlaintext() : std::error_code{};
}

void TlsEngine::close() {
    if (state_ == State::established) {
        flushPendingPlaintext();
        // Only close_notify is sent; the peer's answer is not awaited (the transport closes after it).
        SSL_shutdown(ssl_.get());
        ERR_clear_error();
    }
    if (state_ != State::failed) state_ = State::closed;
    pendingPlaintext_.clear();
    pendingOffset_ = 0;
}

std::error_code TlsEngine::endOfInput() {
    switch (state_) {
    case State::handshaking:
        return fail(TlsError::handshakeFailed, "the connection closed during the handshake",
                    TlsHandshakeFault::closedDuringHandshake);
    case State::established:
        if (peerClosed_) return {};
        return fail(TlsError::uncleanShutdown, "the connection closed without close_notify");
    case State::closed:
        return {};
    case State::failed:
        return error_;
    }
    return error_;
}

std::size_t TlsEngine::pendingCiphertext() const { return BIO_ctrl_pending(ciphertextOut_); }

std::size_t TlsEngine::readCiphertext(std::span<std::uint8_t> into) {
    std::size_t size = 0;
    if (into.empty() || BIO_read_ex(ciphertextOut_, into.data(), into.size(), &size) != 1) return 0;
    return size;
}

bool TlsEngine::takeHandshakeCompleted() { return std::exchange(handshakeCompleted_, false); }

std::error_code TlsEngine::advanceHandshake() {
    int result = SSL_do_handshake(ssl_.get());
    if (result == 1) {
        state_ = State::established;
        handshakeCompleted_ = true;
        return flushPendingPlaintext();
    }
    switch (SSL_get_error(ssl_.get(), result)) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        return {};
    default: {
        // A certificate checked and refused ends the handshake there: that is why it failed.
        std::string verification = context_->verifiesCertificate() ? verificationReason(ssl_.get()) : std::string();
        const auto fault = verification.empty() ? TlsHandshakeFault::other : TlsHandshakeFault::certificateNotVerified;
        return fail(TlsError::handshakeFailed, describeFailure(ssl_.get()), fault, std::move(verification));
    }
    }
}

std::error_code TlsEngine::flushPendingPlaintext() {
    while (pendingOffset_ < pendingPlaintext_.size()) {
        std::size_t written = 0;
        if (SSL_write_ex(ssl_.get(), pendingPlaintext_.data() + pendingOffset_,
                         pendingPlaintext_.size() - pendingOffset_, &written) != 1) {
            int reason = SSL_get_error(ssl_.get(), 0);
            // A renegotiation in progress blocks writes until the peer's handshake messages have been read.
            if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) return {};
            return fail(TlsError::protocolFailure, describeFailure(ssl_.get()));
        }
        pendingOffset_ += written;
    }
    pendingPlaintext_.clear();
    pendingOffset_ = 0;
    return {};
}

std::error_code TlsEngine::fail(TlsError error, std::string detail, TlsHandshakeFault fault, std::string verification) {
    state_ = State::failed;
    error_ = error;
    errorDetail_ = std::move(detail);
    handshakeFault_ = fault;
    verificationFailure_ = std::move(verification);
    pendingPlaintext_.clear();
    pendingOffset_ = 0;
    return error_;
}

}  // namespace wirepath
