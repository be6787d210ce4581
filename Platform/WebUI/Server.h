#pragma once
// The loopback web server of the app's interface: HTTP and WebSocket on 127.0.0.1 only, on a thread of its own.
//
// It serves the client's static files and one WebSocket per open page, all of them under a random token that
// the URL printed at start carries in its fragment ("http://127.0.0.1:PORT/#TOKEN"). The page "/" itself is a
// loader without data that reads the token from the fragment and loads the client from "/TOKEN/"; every other
// path needs the token. Every request must name the server's own Host; a request with an Origin (or a
// browser's Sec-Fetch-Site) from elsewhere is refused, and the WebSocket needs our Origin. Answers are never
// cached and carry a strict content-security policy.
//
// What the clients send reaches the `Listener` on the server's thread; `send` may be called from any thread.
//
// Files handed to the person are offered once each, as downloads under the token and a random name of their own
// ("/TOKEN/download/ID"): the first GET takes the file away, and nothing else is kept of it.
//
// It keeps serving whatever happens to one connection: a failed accept is written to standard error and
// accepting goes on (after a short pause when the process is out of descriptors, until connections close), and
// a connection that has not sent a whole request within `requestTimeout` is closed.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace webui {

using ClientID = std::uint64_t;

struct ServerOptions {
    // 0: a free port.
    std::uint16_t port = 0;
    // Empty: 32 random bytes as hex.
    std::string token;
    // How long a connection may take to send a request (and may stay idle between requests).
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(30);
    // How long accepting rests after running out of descriptors before it tries again.
    std::chrono::milliseconds acceptPause = std::chrono::milliseconds(100);
};

class Server {
public:
    struct Listener {
        std::function<void(ClientID)> connected;
        std::function<void(ClientID, std::string message)> received;
        std::function<void(ClientID)> disconnected;
        // The HTML of a web view, by node, for the page's sandboxed frames; none when there is no such page.
        std::function<std::optional<std::string>(std::uint64_t node)> page;
        // A download offered by `offerDownload` was fetched (by its path), and is no longer offered.
        std::function<void(std::string path)> downloadTaken;
    };

    Server(ServerOptions options, Listener listener);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and starts the server's thread; throws std::system_error when the port cannot be bound.
    void start();
    void stop();

    std::uint16_t port() const;
    const std::string& token() const;
    // "http://127.0.0.1:PORT/#TOKEN"
    std::string url() const;

    // Queues a text message to one client; dropped when the client is gone.
    void send(ClientID client, std::string message);
    // Queues a message that `encode` makes on the server's thread, in order with the others: a large message
    // (a window's tree, a long text) is written out there rather than on the caller's.
    void sendEncoded(ClientID client, std::function<std::string()> encode);
    // Closes every client's connection.
    void disconnectAll();

    // Offers a file for one download; the path to fetch it at ("/TOKEN/download/ID"). Any thread.
    struct Download {
        std::string name;
        std::string contentType;
        std::string bytes;
    };
    std::string offerDownload(Download download);
    // Withdraws an offer that was not fetched; whether it was still there.
    bool withdrawDownload(const std::string& path);

    // What the server answers a request, decided before anything is served: for tests of the checks.
    enum class Verdict { loader, file, font, socket, page, download, refused, notFound, badMethod };
    struct Request {
        std::string_view method, target, host, origin, fetchSite;
        bool upgrade = false;
    };
    static Verdict judge(const Request& request, std::uint16_t port, std::string_view token);

private:
    class Impl;
    std::shared_ptr<Impl> impl_;
};

// A random token: 32 bytes from the system's random source, as hex.
std::string randomToken();

}  // namespace webui
