#include "Platform/WebUI/Server.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Platform/Foundation/Base64.h"
#include "Platform/WebUI/Fonts.h"
#include "Platform/WebUI/StaticFiles.h"

namespace webui {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// The loader: the one page served without the token. It holds no data; it loads the client from under the
// token in the fragment and nothing else. A new fragment (a later run's address pasted into the tab, which the
// browser takes without loading the page) loads the page again, for the run that token belongs to.
constexpr std::string_view loaderScript =
    "const t=location.hash.slice(1);addEventListener('hashchange',()=>{if(location.hash.slice(1)!==t)location.reload()});"
    "if(/^[0-9a-f]{64}$/.test(t))import('/'+t+'/app.js').then(m=>m.start(t));"
    "else document.body.textContent='Open the address the app printed, with its #token.';";

std::string scriptHash(std::string_view script) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(script.data()), script.size(), digest);
    return foundation::base64Encode(foundation::Data(digest, digest + sizeof digest));
}

const std::string& loaderPage() {
    static const std::string page = "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                                    "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                                    "<title>Tarnwick</title><meta name=\"color-scheme\" content=\"light dark\">"
                                    // An icon of its own that the policy allows (img-src data:): the browser
                                    // asks for no /favicon.ico, which the policy would refuse.
                                    "<link rel=\"icon\" href=\"data:,\"></head>"
                                    "<body><script type=\"module\">" +
                                    std::string(loaderScript) + "</script></body></html>";
    return page;
}

std::string pagePolicy() {
    static const std::string hash = scriptHash(loaderScript);
    return "default-src 'none'; script-src 'self' 'sha256-" + hash +
           "'; style-src 'self'; img-src data:; font-src 'self' data:; connect-src 'self'; frame-src 'self'; "
           "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

// Keys the window around a frame hears of, which the frame's document would keep: handed to the window by
// message, with nothing more than their names. Escape is the window's (it closes the screen showing the page);
// Tab still moves the focus as the browser does, and the window says where it went.
constexpr std::string_view frameKeyScript =
    "addEventListener('keydown',function(e){if(e.ctrlKey||e.metaKey||e.altKey)return;"
    "if(e.key==='Escape'){e.preventDefault();parent.postMessage({frameKey:'Escape'},'*');}"
    "else if(e.key==='Tab'){parent.postMessage({frameKey:'Tab'},'*');}},true);";

// Rendered HTML runs nothing of its own and loads nothing: no scripts but the key script above (by its hash),
// no fetches, its own opaque origin.
const std::string& framePolicy() {
    static const std::string policy =
        "default-src 'none'; style-src 'unsafe-inline'; img-src data:; font-src data:; script-src 'sha256-" +
        scriptHash(frameKeyScript) + "'; base-uri 'none'; form-action 'none'; frame-ancestors 'self'; sandbox allow-scripts";
    return policy;
}

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The token directory of a target ("/TOKEN/rest"): the rest, or none when the token is not ours.
std::optional<std::string_view> underToken(std::string_view target, std::string_view token) {
    if (target.size() < 2 || target[0] != '/') return std::nullopt;
    const std::size_t slash = target.find('/', 1);
    const std::string_view first = target.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1);
    if (!sameText(first, token)) return std::nullopt;
    return slash == std::string_view::npos ? std::string_view() : target.substr(slash + 1);
}

std::string_view withoutQuery(std::string_view target) { return target.substr(0, target.find('?')); }

// A downloaded file's name for Content-Disposition: an ASCII stand-in in quotes, and the name itself encoded.
std::string contentDisposition(const std::string& name) {
    std::string plain, encoded;
    static const char* digits = "0123456789ABCDEF";
    for (unsigned char c : name) {
        plain.push_back(c < 0x20 || c >= 0x7f || c == '"' || c == '\\' ? '_' : static_cast<char>(c));
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 15];
        }
    }
    return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" + encoded;
}

// A content type as given when it is one, else the generic one.
std::string safeContentType(const std::string& type) {
    const bool plain = !type.empty() && type.size() < 200 && std::all_of(type.begin(), type.end(), [](unsigned char c) {
        return std::isalnum(c) || std::strchr("!#$&^_.+-/;= ", c);
    });
    return plain ? type : "application/octet-stream";
}

}  // namespace

std::string randomToken() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for the interface's token");
    static const char* digits = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += digits[b >> 4];
        token += digits[b & 15];
    }
    return token;
}

Server::Verdict Server::judge(const Request& r, std::uint16_t port, std::string_view token) {
    // The Host header names us exactly: a page elsewhere whose name resolves to 127.0.0.1 is not us.
    if (r.host != "127.0.0.1:" + std::to_string(port)) return Verdict::refused;
    const std::string ownOrigin = "http://127.0.0.1:" + std::to_string(port);
    if (!r.origin.empty() && r.origin != ownOrigin) return Verdict::refused;
    if (!r.fetchSite.empty() && r.fetchSite != "same-origin" && r.fetchSite != "none") return Verdict::refused;
    if (r.method != "GET" && r.method != "HEAD") return Verdict::badMethod;
    const std::string_view path = withoutQuery(r.target);
    if (path == "/" && !r.upgrade) return Verdict::loader;
    auto rest = underToken(path, token);
    if (!rest) return Verdict::refused;
    if (r.upgrade) return *rest == "ws" && r.origin == ownOrigin ? Verdict::socket : Verdict::refused;
    if (rest->starts_with("frame/")) return Verdict::page;
    if (rest->starts_with("download/")) return Verdict::download;
    if (*rest == "fonts.css" || rest->starts_with("fonts/")) return Verdict::font;
    return staticFile(*rest) ? Verdict::file : Verdict::notFound;
}

class Server::Impl : public std::enable_shared_from_this<Server::Impl> {
public:
    Impl(ServerOptions options, Listener listener)
        : options_(std::move(options)), listener_(std::move(listener)), acceptor_(context_) {
        if (options_.token.empty()) options_.token = randomToken();
    }

    void start() {
        const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), options_.port);
        acceptor_.open(endpoint.protocol());
        acceptor_.set_option(asio::socket_base::reuse_address(true));
        acceptor_.bind(endpoint);
        acceptor_.listen();
        port_ = acceptor_.local_endpoint().port();
        accept();
        thread_ = std::thread([self = shared_from_this()] { self->context_.run(); });
    }

    void stop() {
        if (!thread_.joinable()) return;
        asio::post(context_, [self = shared_from_this()] {
            beast::error_code ignored;
            self->acceptor_.close(ignored);
            self->acceptPause_.cancel();
            self->closeAll();
            self->context_.stop();
        });
        thread_.join();
        // Handlers still waiting hold this object, which holds them in its io_context: closing what they wait
        // on and running them once more lets them go.
        beast::error_code ignored;
        acceptor_.close(ignored);
        acceptPause_.cancel();
        for (const auto& weak : connections_)
            if (auto connection = weak.lock()) connection->shut();
        connections_.clear();
        const auto sockets = sockets_;
        for (const auto& [id, socket] : sockets) socket->shut();
        context_.restart();
        context_.poll();
        sockets_.clear();
    }

    void send(ClientID client, std::string message) {
        asio::post(context_, [self = shared_from_this(), client, message = std::move(message)]() mutable {
            auto found = self->sockets_.find(client);
            if (found != self->sockets_.end()) found->second->send(std::move(message));
        });
    }

    void sendEncoded(ClientID client, std::function<std::string()> encode) {
        asio::post(context_, [self = shared_from_this(), client, encode = std::move(encode)] {
            auto found = self->sockets_.find(client);
            if (found != self->sockets_.end()) found->second->send(encode());
        });
    }

    void disconnectAll() {
        asio::post(context_, [self = shared_from_this()] { self->closeAll(); });
    }

    std::uint16_t port() const { return port_; }
    const std::string& token() const { return options_.token; }

    std::string offerDownload(Download download) {
        const std::string id = randomToken().substr(0, 32);
        std::lock_guard lock(downloadsLock_);
        // Offers nobody fetched do not pile up.
        while (!downloadOrder_.empty() && downloads_.size() >= 64) {
            downloads_.erase(downloadOrder_.front());
            downloadOrder_.pop_front();
        }
        downloads_[id] = std::move(download);
        downloadOrder_.push_back(id);
        return "/" + options_.token + "/download/" + id;
    }

    bool withdrawDownload(const std::string& path) {
        const std::string id = path.substr(path.rfind('/') + 1);
        std::lock_guard lock(downloadsLock_);
        std::erase(downloadOrder_, id);
        return downloads_.erase(id) > 0;
    }

    // The offer at a path, taken away unless only its head is asked for.
    std::optional<Download> takeDownload(std::string_view id, bool keep) {
        std::lock_guard lock(downloadsLock_);
        auto found = downloads_.find(std::string(id));
        if (found == downloads_.end()) return std::nullopt;
        Download download = found->second;
        if (!keep) {
            downloads_.erase(found);
            std::erase(downloadOrder_, std::string(id));
        }
        return download;
    }

private:
    class Socket : public std::enable_shared_from_this<Socket> {
    public:
        Socket(Impl& server, ClientID id, tcp::socket socket) : server_(server), id_(id), stream_(std::move(socket)) {
            stream_.read_message_max(4 << 20);
            stream_.text(true);
        }

        void accept(http::request<http::string_body> request) {
            stream_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
            // A tree goes out as one frame, in one write, however large.
            stream_.auto_fragment(false);
            stream_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
                response.set(http::field::cache_control, "no-store");
            }));
            stream_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
                if (error) return;
                self->server_.sockets_[self->id_] = self;
                if (self->server_.listener_.connected) self->server_.listener_.connected(self->id_);
                self->read();
            });
        }

        void send(std::string message) {
            outbox_.push_back(std::move(message));
            if (outbox_.size() == 1) write();
        }

        void close() {
            stream_.async_close(websocket::close_code::going_away, [self = shared_from_this()](beast::error_code) {});
        }

        // At once, without the closing handshake: what waits on the socket ends with an error.
        void shut() { beast::get_lowest_layer(stream_).close(); }

    private:
        void read() {
            stream_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
                if (error) return self->gone();
                std::string message = beast::buffers_to_string(self->buffer_.data());
                self->buffer_.consume(self->buffer_.size());
                if (self->server_.listener_.received) self->server_.listener_.received(self->id_, std::move(message));
                self->read();
            });
        }

        void write() {
            stream_.async_write(asio::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code error, std::size_t) {
                if (error) return self->gone();
                self->outbox_.pop_front();
                if (!self->outbox_.empty()) self->write();
            });
        }

        void gone() {
            if (server_.sockets_.erase(id_) && server_.listener_.disconnected) server_.listener_.disconnected(id_);
        }

        Impl& server_;
        ClientID id_;
        websocket::stream<beast::tcp_stream> stream_;
        beast::flat_buffer buffer_;
        std::deque<std::string> outbox_;
    };

    class Connection : public std::enable_shared_from_this<Connection> {
    public:
        Connection(Impl& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {
            // The page answers the person: what is written goes out at once, not held back until the page has
            // acknowledged what went before (which it may delay by 40 ms).
            beast::error_code ignored;
            stream_.socket().set_option(tcp::no_delay(true), ignored);
        }

        void shut() { stream_.close(); }

        void read() {
            parser_.emplace();
            parser_->header_limit(16 * 1024);
            parser_->body_limit(64 * 1024);
            stream_.expires_after(server_.options_.requestTimeout);
            http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
                if (error) return;
                self->handle(self->parser_->release());
            });
        }

    private:
        void handle(http::request<http::string_body> request) {
            const bool upgrade = websocket::is_upgrade(request);
            Request r{request.method_string(), request.target(), request[http::field::host], request[http::field::origin],
                      request["Sec-Fetch-Site"], upgrade};
            const Verdict verdict = judge(r, server_.port_, server_.options_.token);
            if (verdict == Verdict::socket) {
                stream_.expires_never();
                auto socket = std::make_shared<Socket>(server_, ++server_.nextClient_, stream_.release_socket());
                socket->accept(std::move(request));
                return;
            }
            http::response<http::string_body> response;
            response.version(request.version());
            response.keep_alive(request.keep_alive() && !upgrade);
            response.set(http::field::cache_control, "no-store");
            response.set("X-Content-Type-Options", "nosniff");
            response.set("Referrer-Policy", "no-referrer");
            response.set("Cross-Origin-Resource-Policy", "same-origin");
            switch (verdict) {
                case Verdict::loader:
                    response.result(http::status::ok);
                    response.set(http::field::content_type, "text/html; charset=utf-8");
                    response.set("Content-Security-Policy", pagePolicy());
                    response.set("Cross-Origin-Opener-Policy", "same-origin");
                    response.body() = loaderPage();
                    break;
                case Verdict::file: {
                    const StaticFile* file = staticFile(*underToken(withoutQuery(request.target()), server_.options_.token));
                    response.result(http::status::ok);
                    response.set(http::field::content_type, file->contentType);
                    response.set("Content-Security-Policy", pagePolicy());
                    response.body() = std::string(file->content);
                    break;
                }
                case Verdict::page: {
                    const std::string_view rest = *underToken(withoutQuery(request.target()), server_.options_.token);
                    std::optional<std::string> html;
                    try {
                        const std::uint64_t node = std::stoull(std::string(rest.substr(6)));
                        if (server_.listener_.page) html = server_.listener_.page(node);
                    } catch (const std::exception&) {
                    }
                    if (!html) {
                        response.result(http::status::not_found);
                        response.set(http::field::content_type, "text/plain; charset=utf-8");
                        response.body() = "Not found\n";
                        break;
                    }
                    response.result(http::status::ok);
                    response.set(http::field::content_type, "text/html; charset=utf-8");
                    response.set("Content-Security-Policy", framePolicy());
                    response.body() = std::move(*html) + "<script>" + std::string(frameKeyScript) + "</script>";
                    break;
                }
                case Verdict::download: {
                    const std::string_view rest = *underToken(withoutQuery(request.target()), server_.options_.token);
                    const bool head = request.method() == http::verb::head;
                    auto download = server_.takeDownload(rest.substr(9), head);
                    if (!download) {
                        response.result(http::status::not_found);
                        response.set(http::field::content_type, "text/plain; charset=utf-8");
                        response.body() = "Not found\n";
                        break;
                    }
                    // The browser has the file now.
                    if (!head && server_.listener_.downloadTaken) server_.listener_.downloadTaken("/" + server_.options_.token + "/" + std::string(rest));
                    response.result(http::status::ok);
                    response.set(http::field::content_type, safeContentType(download->contentType));
                    response.set(http::field::content_disposition, contentDisposition(download->name));
                    response.set("Content-Security-Policy", "default-src 'none'; sandbox");
                    response.body() = std::move(download->bytes);
                    break;
                }
                case Verdict::font: {
                    // The fonts texts are measured in: the page draws with these and no other.
                    const std::string_view rest = *underToken(withoutQuery(request.target()), server_.options_.token);
                    const std::optional<std::string> font = rest == "fonts.css" ? std::optional(fontStyleSheet()) : fontFile(rest);
                    if (!font) {
                        response.result(http::status::not_found);
                        response.set(http::field::content_type, "text/plain; charset=utf-8");
                        response.body() = "Not found\n";
                        break;
                    }
                    response.result(http::status::ok);
                    response.set(http::field::content_type, rest == "fonts.css" ? "text/css; charset=utf-8" : "font/ttf");
                    response.set("Content-Security-Policy", pagePolicy());
                    response.body() = *font;
                    break;
                }
                case Verdict::notFound:
                    response.result(http::status::not_found);
                    response.set(http::field::content_type, "text/plain; charset=utf-8");
                    response.body() = "Not found\n";
                    break;
                case Verdict::badMethod:
                    response.result(http::status::method_not_allowed);
                    response.set(http::field::allow, "GET, HEAD");
                    response.set(http::field::content_type, "text/plain; charset=utf-8");
                    response.body() = "Method not allowed\n";
                    break;
                case Verdict::refused:
                case Verdict::socket:
                    response.result(http::status::forbidden);
                    response.set(http::field::content_type, "text/plain; charset=utf-8");
                    response.body() = "Forbidden\n";
                    response.keep_alive(false);
                    break;
            }
            response.prepare_payload();
            if (request.method() == http::verb::head) {
                // The length of what a GET would carry, without it.
                const auto length = response.body().size();
                response.body().clear();
                response.content_length(length);
            }
            auto shared = std::make_shared<http::response<http::string_body>>(std::move(response));
            http::async_write(stream_, *shared, [self = shared_from_this(), shared](beast::error_code error, std::size_t) {
                if (error || !shared->keep_alive()) {
                    beast::error_code ignored;
                    self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                    return;
                }
                self->read();
            });
        }

        Impl& server_;
        beast::tcp_stream stream_;
        beast::flat_buffer buffer_;
        std::optional<http::request_parser<http::string_body>> parser_;
    };

    void accept() {
        acceptor_.async_accept(context_, [self = shared_from_this()](beast::error_code error, tcp::socket socket) {
            if (error == asio::error::operation_aborted || !self->acceptor_.is_open()) return;
            if (error) return self->acceptFailed(error);
            if (self->acceptFailure_) {
                std::fprintf(stderr, "interface server: accepting connections again\n");
                self->acceptFailure_.clear();
            }
            auto connection = std::make_shared<Connection>(*self, std::move(socket));
            std::erase_if(self->connections_, [](const std::weak_ptr<Connection>& weak) { return weak.expired(); });
            self->connections_.push_back(connection);
            connection->read();
            self->accept();
        });
    }

    // A failed accept never ends accepting. Out of descriptors, the connection stays in the listen queue until
    // some close, so accepting rests a moment instead of spinning; other failures concern one connection.
    void acceptFailed(const beast::error_code& error) {
        const bool outOfResources = error == asio::error::no_descriptors || error == asio::error::no_buffer_space ||
                                    error == asio::error::no_memory ||
                                    error == beast::error_code(ENFILE, boost::system::system_category());
        if (error != acceptFailure_) {
            std::fprintf(stderr, "interface server: a connection could not be accepted (%s); accepting goes on\n",
                         error.message().c_str());
            acceptFailure_ = error;
        }
        if (!outOfResources) return accept();
        acceptPause_.expires_after(options_.acceptPause);
        acceptPause_.async_wait([self = shared_from_this()](beast::error_code waited) {
            if (waited || !self->acceptor_.is_open()) return;
            self->accept();
        });
    }

    void closeAll() {
        auto sockets = sockets_;
        for (auto& [id, socket] : sockets) socket->close();
    }

    ServerOptions options_;
    Listener listener_;
    asio::io_context context_{1};
    tcp::acceptor acceptor_;
    asio::steady_timer acceptPause_{context_};
    beast::error_code acceptFailure_;
    std::thread thread_;
    std::atomic<std::uint16_t> port_{0};
    ClientID nextClient_ = 0;
    std::mutex downloadsLock_;
    std::map<std::string, Download> downloads_;
    std::deque<std::string> downloadOrder_;
    std::map<ClientID, std::shared_ptr<Socket>> sockets_;
    std::vector<std::weak_ptr<Connection>> connections_;
};

Server::Server(ServerOptions options, Listener listener)
    : impl_(std::make_shared<Impl>(std::move(options), std::move(listener))) {}

Server::~Server() { stop(); }

void Server::start() { impl_->start(); }
void Server::stop() { impl_->stop(); }
std::uint16_t Server::port() const { return impl_->port(); }
const std::string& Server::token() const { return impl_->token(); }
std::string Server::url() const { return "http://127.0.0.1:" + std::to_string(port()) + "/#" + token(); }
void Server::send(ClientID client, std::string message) { impl_->send(client, std::move(message)); }
void Server::sendEncoded(ClientID client, std::function<std::string()> encode) { impl_->sendEncoded(client, std::move(encode)); }
void Server::disconnectAll() { impl_->disconnectAll(); }
std::string Server::offerDownload(Download download) { return impl_->offerDownload(std::move(download)); }
bool Server::withdrawDownload(const std::string& path) { return impl_->withdrawDownload(path); }

}  // namespace webui
