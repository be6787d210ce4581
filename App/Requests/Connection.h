#pragma once
// The request editor's own HTTP/1.x client: one TCP or TLS connection to a host and port, on the app's main
// loop. Its user sends raw request bytes; the connection reads the answer, recognises where each response
// ends and reports through four callbacks. It does not build or inspect requests (beyond noticing HEAD,
// whose response has no body), follow redirects or retry.
//
// Callbacks for one open: onOpen once when connected; after a send, onResponse for each complete response
// with a status in 200...599 (interim 1xx responses are skipped); at the end exactly one close, which calls
// onError (only for a failure) and then onClose with every byte received since the last send. Nothing of
// that open follows onClose.
//
// What one exchange may receive is bounded (`maximumResponseLength`, counted from the last send): past it the
// connection closes with responseTooLarge, and onClose gets the bytes received up to the bound.
//
// TLS: with verifyCertificate, the chain is checked against the machine's trust (the system trust store, with
// SSL_CERT_FILE and SSL_CERT_DIR honoured, and the app's folder of trusted certificates: TrustStore.h) and the
// certificate must name the host (or IP address); without it the connection
// is encrypted but the server is not authenticated. SNI carries the host unless it is an IP literal. A server
// that closes without a TLS close notice has simply ended its stream.

#include <boost/asio/io_context.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "App/Model/HTTP.h"
#include "Platform/Foundation/Value.h"

namespace tarn {

class Connection : public std::enable_shared_from_this<Connection> {
public:
    enum class ConnectionError { incorrectStatus, internalError, badPort, timedOut, noPath, closed, responseTooLarge };

    // A failure of the network below the connection, passed on as it came.
    struct NetworkError {
        enum class Domain { posix, dns, tls };
        Domain domain = Domain::posix;
        int code = 0;             // errno, getaddrinfo's EAI_ code, or the TLS layer's status
        std::string description;  // the system's sentence for it
        // TLS only: the TLS layer's own text for the status (the certificate check's verdict, the reason of a
        // handshake failure); none when it has no text for it.
        std::optional<std::string> statusMessage{};
        friend bool operator==(const NetworkError&, const NetworkError&) = default;
    };

    using Error = std::variant<ConnectionError, NetworkError>;

    // Thrown by open, send and cancel; never passed to onError.
    class Failure : public std::exception {
    public:
        explicit Failure(ConnectionError error) : error_(error) {}
        ConnectionError error() const { return error_; }
        const char* what() const noexcept override;

    private:
        ConnectionError error_;
    };

    static constexpr std::size_t defaultMaximumResponseLength = std::size_t{64} * 1024 * 1024;

    struct Options {
        bool verifyCertificate = true;
        std::optional<double> timeoutInterval{};  // seconds; absent means no timeout
        // The most bytes received after one send.
        std::size_t maximumResponseLength = defaultMaximumResponseLength;
    };

    // The connection's addresses once it is open.
    struct Path {
        std::string localAddress;
        std::uint16_t localPort = 0;
        std::string remoteAddress;
        std::uint16_t remotePort = 0;
    };

    enum class State { closed, opening, open };

    static constexpr std::size_t maximumReadLength = 65536;

    static std::shared_ptr<Connection> make(boost::asio::io_context& loop, Options options);
    // On the main loop's context, as the app makes its connections.
    static std::shared_ptr<Connection> make(Options options);
    Connection(boost::asio::io_context& loop, Options options);
    ~Connection();

    std::function<void(const Path&)> onOpen;
    std::function<void(const HTTP::Response&)> onResponse;
    std::function<void(const foundation::Data&)> onClose;
    std::function<void(const Error&)> onError;

    const Options& options() const { return options_; }
    State state() const;

    // Starts connecting; the outcome arrives through the callbacks. Throws Failure: incorrectStatus unless
    // closed, badPort for a port outside 1...65535.
    void open(const std::string& host, std::int64_t port, bool useTLS);
    // Writes the bytes and reads the answer. Throws Failure(incorrectStatus) unless open.
    void send(const foundation::Data& bytes);
    // Throws Failure(incorrectStatus) when closed; otherwise closes without error.
    void cancel();
    // Closes and reports once; nothing when already closed.
    void close(std::optional<Error> error = std::nullopt);
    // What the timeout timer does: close with timedOut.
    void timeout();

private:
    struct Session;

    void onConnected(const std::shared_ptr<Session>& session);
    void onHandshake(const std::shared_ptr<Session>& session);
    void becomeOpen(const std::shared_ptr<Session>& session);
    void startTimer(const std::shared_ptr<Session>& session);
    void startRead(const std::shared_ptr<Session>& session);
    void onRead(const std::shared_ptr<Session>& session, const boost::system::error_code& error, std::size_t size);
    void reportCompleteResponses(const std::shared_ptr<Session>& session);
    bool isCurrent(const std::shared_ptr<Session>& session) const;

    boost::asio::io_context& loop_;
    Options options_;
    // The open or opening connection's model; none while closed.
    std::shared_ptr<Session> session_;
};

std::string description(Connection::ConnectionError error);
std::string description(const Connection::Error& error);

}  // namespace tarn
