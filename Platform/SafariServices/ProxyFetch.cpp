#include "Platform/SafariServices/ProxyFetch.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <cctype>
#include <optional>

#include "Platform/Dispatch/Dispatch.h"
#include "Platform/Foundation/URL.h"

namespace safari {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

std::string lowercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct Target {
    bool secure = false;
    std::string host;       // decoded, without brackets
    std::string authority;  // host (bracketed when IPv6) and port, for CONNECT and Host
    std::uint16_t port = 80;
    std::string absolute;   // the URL without its fragment
    std::string origin;     // path and query
};

std::optional<Target> targetOf(const std::string& text) {
    auto url = foundation::URL::parse(text);
    if (!url || !url->scheme()) return std::nullopt;
    const std::string scheme = lowercase(*url->scheme());
    if (scheme != "http" && scheme != "https") return std::nullopt;
    const auto& components = url->components();
    const auto& encodedHost = components.percentEncodedHost();
    auto host = url->host();
    if (!encodedHost || !host || host->empty()) return std::nullopt;
    Target target;
    target.secure = scheme == "https";
    target.port = static_cast<std::uint16_t>(url->port().value_or(target.secure ? 443 : 80));
    if (url->port() && (*url->port() < 1 || *url->port() > 65535)) return std::nullopt;
    target.host = *host;
    const bool defaultPort = target.port == (target.secure ? 443 : 80);
    target.authority = *encodedHost + (defaultPort ? "" : ":" + std::to_string(target.port));
    std::string origin = components.percentEncodedPath().empty() ? "/" : components.percentEncodedPath();
    if (components.percentEncodedQuery()) origin += "?" + *components.percentEncodedQuery();
    target.origin = origin;
    target.absolute = scheme + "://" + target.authority + origin;
    return target;
}

// A Location against the address it came from.
std::string resolve(const Target& base, const std::string& location) {
    const auto colon = location.find(':');
    const auto slash = location.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) return location;
    const std::string scheme = base.secure ? "https:" : "http:";
    if (location.starts_with("//")) return scheme + location;
    const std::string root = scheme + "//" + base.authority;
    if (location.starts_with("/")) return root + location;
    std::string directory = base.origin.substr(0, base.origin.find('?'));
    directory = directory.substr(0, directory.rfind('/') + 1);
    return root + directory + location;
}

bool isAddress(const std::string& host) {
    unsigned char buffer[16];
    return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 || ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

class Fetch final : public ProxyFetch, public std::enable_shared_from_this<Fetch> {
public:
    Fetch(std::string url, FetchOptions options, Completion completion)
        : url_(std::move(url)), options_(std::move(options)), completion_(std::move(completion)),
          tlsContext_(asio::ssl::context::tls_client) {}

    void begin() {
        asio::post(dispatch::mainContext(), [self = shared_from_this()] { self->fetch(); });
    }

    void cancel() override {
        cancelled_ = true;
        completion_ = nullptr;
        close();
    }

private:
    void fetch() {
        if (cancelled_) return;
        auto target = targetOf(url_);
        if (!target) return fail(FetchFailure::Kind::other, "The address " + url_ + " cannot be loaded.");
        target_ = *target;
        boost::system::error_code error;
        const auto address = asio::ip::make_address(options_.proxy.host, error);
        if (error) return fail(FetchFailure::Kind::other, "The proxy's address " + options_.proxy.host + " is not an IP address.");
        close();
        tls_.reset();
        stream_.emplace(dispatch::mainContext());
        buffer_.clear();
        stream_->expires_after(options_.timeout);
        stream_->async_connect(tcp::endpoint(address, options_.proxy.port), [self = shared_from_this()](beast::error_code failed) {
            if (self->cancelled_) return;
            if (failed) return self->connectFailed(failed);
            if (self->target_.secure) self->openTunnel();
            else self->sendRequest(self->target_.absolute);
        });
    }

    void connectFailed(const beast::error_code& error) {
        if (error == asio::error::connection_refused) {
            return fail(FetchFailure::Kind::proxyNotRunning,
                        "Nothing answers at " + options_.proxy.text() + ": the proxy is not running. Start it, then reload.");
        }
        failWith(error, "The proxy at " + options_.proxy.text() + " could not be reached");
    }

    void openTunnel() {
        auto request = std::make_shared<http::request<http::empty_body>>(http::verb::connect, target_.host.find(':') != std::string::npos
                                                                                                  ? "[" + target_.host + "]:" + std::to_string(target_.port)
                                                                                                  : target_.host + ":" + std::to_string(target_.port),
                                                                          11);
        request->set(http::field::host, request->target());
        stream_->expires_after(options_.timeout);
        http::async_write(*stream_, *request, [self = shared_from_this(), request](beast::error_code error, std::size_t) {
            if (self->cancelled_) return;
            if (error) return self->failWith(error, "The request could not be sent to the proxy");
            self->connectParser_.emplace();
            // The answer to CONNECT has no body of interest: the tunnel follows it.
            self->connectParser_->skip(true);
            self->stream_->expires_after(self->options_.timeout);
            http::async_read_header(*self->stream_, self->buffer_, *self->connectParser_,
                                    [self](beast::error_code failed, std::size_t) {
                                        if (self->cancelled_) return;
                                        if (failed) return self->failWith(failed, "The proxy did not answer");
                                        const auto& head = self->connectParser_->get();
                                        if (head.result_int() != 200) {
                                            return self->fail(FetchFailure::Kind::proxyRefused,
                                                              "The proxy could not connect to " + self->target_.authority + ": " +
                                                                  std::to_string(head.result_int()) + " " + std::string(head.reason()) + ".");
                                        }
                                        self->startTLS();
                                    });
        });
    }

    void startTLS() {
        boost::system::error_code ignored;
        // A store that cannot be read trusts nothing; the handshake then says why.
        tlsContext_.set_default_verify_paths(ignored);
        ERR_clear_error();
        tls_.emplace(std::move(*stream_), tlsContext_);
        stream_.reset();
        SSL* ssl = tls_->native_handle();
        SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
        X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
        if (isAddress(target_.host)) {
            X509_VERIFY_PARAM_set1_ip_asc(param, target_.host.c_str());
        } else {
            SSL_set_tlsext_host_name(ssl, target_.host.c_str());
            X509_VERIFY_PARAM_set1_host(param, target_.host.c_str(), 0);
        }
        beast::get_lowest_layer(*tls_).expires_after(options_.timeout);
        tls_->async_handshake(asio::ssl::stream_base::client, [self = shared_from_this()](beast::error_code error) {
            if (self->cancelled_) return;
            if (error) {
                const long verification = SSL_get_verify_result(self->tls_->native_handle());
                if (verification != X509_V_OK) {
                    return self->fail(FetchFailure::Kind::secureConnection,
                                      "The certificate of " + self->target_.host + " is not trusted: " +
                                          X509_verify_cert_error_string(verification) + ".");
                }
                return self->fail(FetchFailure::Kind::secureConnection,
                                  "The secure connection to " + self->target_.host + " failed: " + error.message() + ".");
            }
            self->sendRequest(self->target_.origin);
        });
    }

    void sendRequest(const std::string& requestTarget) {
        auto request = std::make_shared<http::request<http::empty_body>>(http::verb::get, requestTarget, 11);
        request->set(http::field::host, target_.authority);
        request->set(http::field::accept, "text/html,application/xhtml+xml,*/*;q=0.8");
        request->set(http::field::accept_encoding, "identity");
        request->set(http::field::connection, "close");
        parser_.emplace();
        parser_->header_limit(64 * 1024);
        parser_->body_limit(options_.maxBodyBytes);
        auto written = [self = shared_from_this(), request](beast::error_code error, std::size_t) {
            if (self->cancelled_) return;
            if (error) return self->failWith(error, "The request could not be sent");
            auto read = [self](beast::error_code failed, std::size_t) {
                if (self->cancelled_) return;
                // A server that closes without ending TLS properly has still sent a whole response when its
                // body runs to the end of the connection.
                if (failed == asio::ssl::error::stream_truncated && self->parser_->is_header_done() && !self->parser_->is_done()) {
                    beast::error_code ended;
                    self->parser_->put_eof(ended);
                    if (!ended) failed = {};
                }
                if (failed == asio::ssl::error::stream_truncated && self->parser_->is_done()) failed = {};
                if (failed && failed != http::error::end_of_stream) return self->failWith(failed, "The response could not be read");
                self->received();
            };
            if (self->tls_) {
                beast::get_lowest_layer(*self->tls_).expires_after(self->options_.timeout);
                http::async_read(*self->tls_, self->buffer_, *self->parser_, read);
            } else {
                self->stream_->expires_after(self->options_.timeout);
                http::async_read(*self->stream_, self->buffer_, *self->parser_, read);
            }
        };
        if (tls_) {
            beast::get_lowest_layer(*tls_).expires_after(options_.timeout);
            http::async_write(*tls_, *request, written);
        } else {
            stream_->expires_after(options_.timeout);
            http::async_write(*stream_, *request, written);
        }
    }

    void received() {
        auto response = parser_->release();
        close();
        const int status = response.result_int();
        const auto location = response.find(http::field::location);
        if (status >= 300 && status < 400 && status != 304 && location != response.end() && redirects_ < options_.maxRedirects) {
            ++redirects_;
            url_ = resolve(target_, std::string(location->value()));
            return fetch();
        }
        FetchedResponse result;
        result.url = target_.absolute;
        result.status = status;
        result.reason = std::string(response.reason());
        if (auto type = response.find(http::field::content_type); type != response.end()) result.contentType = std::string(type->value());
        if (auto disposition = response.find(http::field::content_disposition); disposition != response.end())
            result.contentDisposition = std::string(disposition->value());
        result.body = std::move(response.body());
        finish(std::move(result));
    }

    void failWith(const beast::error_code& error, const std::string& what) {
        if (error == beast::error::timeout) return fail(FetchFailure::Kind::timedOut, what + ": no answer within " + std::to_string(options_.timeout.count()) + " seconds.");
        if (error == http::error::body_limit) {
            return fail(FetchFailure::Kind::tooLarge,
                        "The page is larger than " + std::to_string(options_.maxBodyBytes >> 20) + " MB, so it was not loaded.");
        }
        fail(FetchFailure::Kind::other, what + ": " + error.message() + ".");
    }

    void fail(FetchFailure::Kind kind, std::string description) {
        close();
        finish(FetchFailure{kind, std::move(description)});
    }

    void finish(FetchResult result) {
        if (cancelled_ || !completion_) return;
        auto completion = std::move(completion_);
        completion_ = nullptr;
        completion(std::move(result));
    }

    void close() {
        beast::error_code ignored;
        if (stream_) stream_->socket().close(ignored);
        if (tls_) beast::get_lowest_layer(*tls_).socket().close(ignored);
    }

    std::string url_;
    FetchOptions options_;
    Completion completion_;
    Target target_;
    int redirects_ = 0;
    bool cancelled_ = false;
    asio::ssl::context tlsContext_;
    std::optional<beast::tcp_stream> stream_;
    std::optional<beast::ssl_stream<beast::tcp_stream>> tls_;
    beast::flat_buffer buffer_;
    std::optional<http::response_parser<http::empty_body>> connectParser_;
    std::optional<http::response_parser<http::string_body>> parser_;
};

}  // namespace

std::shared_ptr<ProxyFetch> ProxyFetch::start(std::string url, FetchOptions options, Completion completion) {
    auto fetch = std::make_shared<Fetch>(std::move(url), std::move(options), std::move(completion));
    fetch->begin();
    return fetch;
}

}  // namespace safari
