#include "App/Requests/Connection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "App/Model/Encoding.h"
#include "Platform/Foundation/TrustStore.h"
#include "Peers.h"

namespace tarn {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using test::bytes;
using test::text;
using Server = test::ScriptedServer;

// What one open reported, in order.
struct Exchange {
    std::vector<std::string> events;  // "open", "response <status>", "error <description>", "close"
    std::vector<HTTP::Response> responses;
    std::optional<Connection::Error> error;
    foundation::Data received;
    bool isClosed = false;
};

struct Run {
    std::string host = "127.0.0.1";
    std::int64_t port = 0;
    bool useTLS = false;
    Connection::Options options{};
    std::string request = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
    // Called after each reported response; a test that expects the server to keep the connection open
    // cancels here.
    std::function<void(Connection&, const Exchange&)> afterResponse{};
};

// Opens a connection, sends the request once it is open, and runs the loop until the connection has closed.
Exchange exchange(asio::io_context& loop, const Run& run) {
    Exchange result;
    auto connection = Connection::make(loop, run.options);
    connection->onOpen = [&](const Connection::Path&) {
        result.events.push_back("open");
        connection->send(bytes(run.request));
    };
    connection->onResponse = [&](const HTTP::Response& response) {
        result.events.push_back("response " + std::to_string(response.status));
        result.responses.push_back(response);
        if (run.afterResponse) run.afterResponse(*connection, result);
    };
    connection->onError = [&](const Connection::Error& error) {
        result.events.push_back("error " + description(error));
        result.error = error;
    };
    connection->onClose = [&](const foundation::Data& data) {
        result.events.push_back("close");
        result.received = data;
        result.isClosed = true;
    };
    connection->open(run.host, run.port, run.useTLS);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!result.isClosed && std::chrono::steady_clock::now() < deadline) {
        loop.restart();
        loop.run_for(20ms);
    }
    EXPECT_TRUE(result.isClosed) << "the connection never closed";
    if (!result.isClosed) connection->close();
    return result;
}

void cancelAfter(std::size_t count, Connection& connection, const Exchange& exchange) {
    if (exchange.responses.size() == count) connection.cancel();
}

std::string body(const HTTP::Response& response) {
    const auto* inlineBody = response.body.inlineBody();
    return inlineBody ? text(inlineBody->bytes) : "";
}

using Events = std::vector<std::string>;

class ConnectionTest : public ::testing::Test {
protected:
    asio::io_context loop;
};

TEST_F(ConnectionTest, ReportsEachCompleteResponseAndKeepsReading) {
    auto server = Server::start(loop, {Server::Write{"HTTP/1.1 204 No Content\r\n\r\n"}, Server::Pause{30ms},
                                       Server::Write{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n012"},
                                       Server::Pause{30ms}, Server::Write{"3456"}, Server::Pause{30ms},
                                       Server::Write{"789"}});
    const auto result = exchange(loop, {.port = server->port(),
                                        .afterResponse = [](Connection& c, const Exchange& e) { cancelAfter(2, c, e); }});
    EXPECT_EQ(result.events, (Events{"open", "response 204", "response 200", "close"}));
    EXPECT_EQ(body(result.responses[1]), "0123456789");
    EXPECT_EQ(text(result.received),
              "HTTP/1.1 204 No Content\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789");
}

TEST_F(ConnectionTest, InterimResponseInTheSameReadDoesNotHideTheFinalOne) {
    const std::string stream = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    auto server = Server::start(loop, {Server::Write{stream}});
    const auto result = exchange(loop, {.port = server->port(),
                                        .afterResponse = [](Connection& c, const Exchange& e) { cancelAfter(1, c, e); }});
    EXPECT_EQ(result.events, (Events{"open", "response 200", "close"}));
    EXPECT_EQ(body(result.responses[0]), "ok");
    EXPECT_EQ(text(result.received), stream);
}

TEST_F(ConnectionTest, ResponseToHeadEndsWithItsHead) {
    auto server = Server::start(loop, {Server::Write{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n"}});
    const auto result = exchange(loop, {.port = server->port(),
                                        .request = "HEAD / HTTP/1.1\r\nHost: a\r\n\r\n",
                                        .afterResponse = [](Connection& c, const Exchange& e) { cancelAfter(1, c, e); }});
    EXPECT_EQ(result.events, (Events{"open", "response 200", "close"}));
}

TEST_F(ConnectionTest, EndOfStreamEndsAResponseWithoutLengthAndIsNoError) {
    auto server = Server::start(loop, {Server::Write{"HTTP/1.1 200 OK\r\n\r\npart one, "}, Server::Pause{30ms},
                                       Server::Write{"part two"}, Server::Close{}});
    const auto result = exchange(loop, {.port = server->port()});
    EXPECT_EQ(result.events, (Events{"open", "response 200", "close"}));
    EXPECT_EQ(body(result.responses[0]), "part one, part two");
}

TEST_F(ConnectionTest, StatusesOutside200To599AreNeverReported) {
    const std::string stream = "HTTP/1.1 600 Odd\r\nContent-Length: 0\r\n\r\nHTTP/1.1 99 Odd\r\nContent-Length: 1\r\n\r\nx";
    auto server = Server::start(loop, {Server::Write{stream}, Server::Close{}});
    const auto result = exchange(loop, {.port = server->port()});
    EXPECT_EQ(result.events, (Events{"open", "close"}));
    EXPECT_EQ(text(result.received), stream);
}

TEST_F(ConnectionTest, ServerClosingWithoutAnswerIsReportedAsClosed) {
    auto server = Server::start(loop, {Server::Close{}});
    const auto result = exchange(loop, {.port = server->port()});
    EXPECT_EQ(result.events, (Events{"open", "error Connection was closed.", "close"}));
    EXPECT_TRUE(result.received.empty());
}

// A server that streams more than the bound: the exchange ends with an error and keeps what fitted.
TEST_F(ConnectionTest, AnswerPastTheBoundEndsTheExchange) {
    auto server = Server::start(loop, {Server::Write{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"},
                                       Server::Pause{30ms}, Server::Write{std::string(100, 'x')}});
    const auto result = exchange(loop, {.port = server->port(), .options = {.maximumResponseLength = 80}});
    EXPECT_EQ(result.events, (Events{"open", "error Response is too large.", "close"}));
    EXPECT_EQ(result.received.size(), 80u);
}

TEST_F(ConnectionTest, TimeoutCoversConnectingAndTheWaitForAnAnswer) {
    auto silent = Server::start(loop, {});
    const auto afterSend = exchange(loop, {.port = silent->port(), .options = {.timeoutInterval = 0.2}});
    EXPECT_EQ(afterSend.events, (Events{"open", "error Connection timed out.", "close"}));
    EXPECT_TRUE(afterSend.received.empty());

    // A server that accepts but never answers the TLS hello keeps the connection opening.
    auto mute = Server::start(loop, {});
    const auto whileOpening =
        exchange(loop, {.port = mute->port(), .useTLS = true, .options = {.timeoutInterval = 0.2}});
    EXPECT_EQ(whileOpening.events, (Events{"error Connection timed out.", "close"}));

    // The timeout stops at the first bytes of the answer, however slow the rest.
    auto slow = Server::start(loop, {Server::Write{"HTTP/1.1 200 OK\r\n"}, Server::Pause{400ms},
                                     Server::Write{"Content-Length: 0\r\n\r\n"}, Server::Close{}});
    const auto slowAnswer = exchange(loop, {.port = slow->port(), .options = {.timeoutInterval = 0.2}});
    EXPECT_EQ(slowAnswer.events, (Events{"open", "response 200", "close"}));
}

TEST_F(ConnectionTest, WithoutTimeoutASilentServerKeepsTheConnectionOpen) {
    auto silent = Server::start(loop, {});
    auto connection = Connection::make(loop, {});
    bool closed = false;
    connection->onOpen = [&](const Connection::Path&) { connection->send(bytes("GET / HTTP/1.1\r\n\r\n")); };
    connection->onClose = [&](const foundation::Data&) { closed = true; };
    connection->open("127.0.0.1", silent->port(), false);
    loop.run_for(600ms);
    EXPECT_EQ(connection->state(), Connection::State::open);
    EXPECT_FALSE(closed);
    connection->cancel();
    EXPECT_TRUE(closed);
    EXPECT_EQ(connection->state(), Connection::State::closed);
}

TEST_F(ConnectionTest, OperationsInTheWrongStateThrow) {
    auto silent = Server::start(loop, {});
    auto connection = Connection::make(loop, {});
    const auto failure = [](auto operation) -> std::optional<Connection::ConnectionError> {
        try {
            operation();
        } catch (const Connection::Failure& f) {
            return f.error();
        }
        return std::nullopt;
    };
    EXPECT_EQ(failure([&] { connection->cancel(); }), Connection::ConnectionError::incorrectStatus);
    EXPECT_EQ(failure([&] { connection->open("127.0.0.1", 0, false); }), Connection::ConnectionError::badPort);
    EXPECT_EQ(failure([&] { connection->open("127.0.0.1", 65536, false); }), Connection::ConnectionError::badPort);
    EXPECT_EQ(connection->state(), Connection::State::closed);
    connection->open("127.0.0.1", silent->port(), false);
    EXPECT_EQ(failure([&] { connection->send(bytes("GET /")); }), Connection::ConnectionError::incorrectStatus);
    EXPECT_EQ(failure([&] { connection->open("127.0.0.1", silent->port(), false); }),
              Connection::ConnectionError::incorrectStatus);
    connection->cancel();
    EXPECT_EQ(failure([&] { connection->cancel(); }), Connection::ConnectionError::incorrectStatus);
    EXPECT_EQ(description(Connection::ConnectionError::badPort), "Invalid port number.");
    EXPECT_EQ(description(Connection::ConnectionError::noPath), "No network path.");
    EXPECT_EQ(description(Connection::ConnectionError::internalError), "Internal error.");
}

TEST_F(ConnectionTest, NetworkFailuresArePassedOnAsTheyCame) {
    const auto address = test::loopbackAddress();
    const auto refused = exchange(loop, {.host = address, .port = test::freePort(address)});
    ASSERT_TRUE(refused.error);
    const auto& posix = std::get<Connection::NetworkError>(*refused.error);
    EXPECT_EQ(posix.domain, Connection::NetworkError::Domain::posix);
    EXPECT_EQ(posix.code, ECONNREFUSED);
    EXPECT_EQ(refused.events, (Events{"error Connection refused", "close"}));
    EXPECT_TRUE(refused.received.empty());

    const auto unknown = exchange(loop, {.host = "no-such-host.invalid", .port = 80});
    ASSERT_TRUE(unknown.error);
    EXPECT_EQ(std::get<Connection::NetworkError>(*unknown.error).domain, Connection::NetworkError::Domain::dns);
    EXPECT_FALSE(std::get<Connection::NetworkError>(*unknown.error).description.empty());
    EXPECT_EQ(unknown.events.size(), 2u);
}

// nginx with keep-alive: five pipelined requests in one write come back as five responses, which only exact
// framing can separate: gzip and brotli (chunked), HEAD with a length, 204, and a Set-Cookie on the last,
// after which nginx closes as asked.
TEST_F(ConnectionTest, NginxAnswersPipelinedRequestsWithExactFraming) {
    test::ScratchFolder folder;
    std::string page;
    for (int i = 0; i < 400; ++i) page += "line " + std::to_string(i) + " of a page that compresses well\n";
    test::writeFile(folder.path() / "page.txt", bytes(page));
    const auto address = test::loopbackAddress();
    const auto port = test::freePort(address);
    std::ofstream(folder.path() / "nginx.conf")
        << "load_module /usr/lib/nginx/modules/ngx_http_brotli_filter_module.so;\n"
        << "daemon off; master_process off; worker_processes 1; pid " << (folder.path() / "nginx.pid").string() << ";\n"
        << "error_log " << (folder.path() / "error.log").string() << ";\n"
        << "events { worker_connections 16; }\n"
        << "http { access_log off; keepalive_requests 100;\n"
        << " client_body_temp_path " << folder.path().string() << "; proxy_temp_path " << folder.path().string() << ";\n"
        << " fastcgi_temp_path " << folder.path().string() << "; uwsgi_temp_path " << folder.path().string() << ";\n"
        << " scgi_temp_path " << folder.path().string() << ";\n"
        << " gzip on; gzip_types text/plain; gzip_min_length 1; brotli on; brotli_types text/plain;\n"
        << " server { listen " << address << ":" << port << "; root " << folder.path().string() << "; default_type text/plain;\n"
        << "  location = /empty { return 204; }\n"
        << "  location = /cookie { add_header Set-Cookie \"session=abc; Path=/\"; return 200 \"cookie set\"; }\n"
        << " }\n}\n";
    test::ChildProcess nginx({"nginx", "-p", folder.path().string(), "-c", (folder.path() / "nginx.conf").string(),
                              "-e", (folder.path() / "error.log").string()});
    ASSERT_TRUE(test::waitForPort(address, port));

    const std::string request = "GET /page.txt HTTP/1.1\r\nHost: a\r\nAccept-Encoding: gzip\r\n\r\n"
                                "GET /page.txt HTTP/1.1\r\nHost: a\r\nAccept-Encoding: br\r\n\r\n"
                                "HEAD /page.txt HTTP/1.1\r\nHost: a\r\n\r\n"
                                "GET /empty HTTP/1.1\r\nHost: a\r\n\r\n"
                                "GET /cookie HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n";
    const auto result = exchange(loop, {.host = address, .port = port, .request = request});
    ASSERT_EQ(result.events, (Events{"open", "response 200", "response 200", "response 200", "response 204",
                                     "response 200", "close"}))
        << text(result.received).substr(0, 2000);
    const std::pair<std::size_t, const char*> compressed[] = {{0, "gzip"}, {1, "br"}};
    for (const auto& [index, coding] : compressed) {
        SCOPED_TRACE(coding);
        const auto& headers = result.responses[index].headers;
        ASSERT_TRUE(firstIndex(headers, "content-encoding"));
        EXPECT_EQ(headers[*firstIndex(headers, "content-encoding")].value, coding);
        ASSERT_TRUE(firstIndex(headers, "transfer-encoding"));
        EXPECT_EQ(headers[*firstIndex(headers, "transfer-encoding")].value, "chunked");
        EXPECT_EQ(body(Encoding::decode(result.responses[index])), page);
    }
    EXPECT_TRUE(firstIndex(result.responses[2].headers, "content-length").has_value());
    const auto cookie = firstIndex(result.responses[4].headers, "set-cookie");
    ASSERT_TRUE(cookie);
    EXPECT_EQ(result.responses[4].headers[*cookie].value, "session=abc; Path=/");
    EXPECT_EQ(body(result.responses[4]), "cookie set");
}

// Python's http.server, plain and over TLS: its TLS server closes without a close notice, which ends the
// stream like any other close. Verification checks the chain, the host name and IP addresses; SNI carries
// names only.
class PythonServerTest : public ConnectionTest {
protected:
    static void SetUpTestSuite() { trusted = new test::TrustedCertificates; }
    static void TearDownTestSuite() { delete trusted; }
    static std::unique_ptr<test::ChildProcess> serve(std::optional<std::string> certificate, std::uint16_t& port) {
        return test::servePython(trusted->certificates, std::move(certificate), port);
    }

    static inline test::TrustedCertificates* trusted = nullptr;
};

TEST_F(PythonServerTest, PlainAndTLSExchanges) {
    std::uint16_t plainPort = 0, tlsPort = 0;
    const auto plain = serve(std::nullopt, plainPort);
    const auto tls = serve("localhost", tlsPort);
    ASSERT_NE(plainPort, 0);
    ASSERT_NE(tlsPort, 0);

    const auto overTCP = exchange(loop, {.port = plainPort});
    EXPECT_EQ(overTCP.events, (Events{"open", "response 200", "close"}));
    EXPECT_EQ(body(overTCP.responses.at(0)), "hello from python");

    const auto byName = exchange(loop, {.host = "localhost", .port = tlsPort, .useTLS = true,
                                        .request = "GET /sni HTTP/1.1\r\nHost: localhost\r\n\r\n"});
    EXPECT_EQ(byName.events, (Events{"open", "response 200", "close"}));
    EXPECT_EQ(body(byName.responses.at(0)), "localhost");

    const auto byAddress = exchange(loop, {.host = "127.0.0.1", .port = tlsPort, .useTLS = true,
                                           .request = "GET /sni HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"});
    EXPECT_EQ(byAddress.events, (Events{"open", "response 200", "close"}));
    EXPECT_EQ(body(byAddress.responses.at(0)), "-");
}

// A refused certificate is said for the host, with where an authority of one's own goes; the TLS layer's verdict
// is the status text.
std::string notTrusted(const std::string& host) {
    return "The certificate of " + host + " was not trusted. An authority of your own (a PEM file) goes in " +
           foundation::trustedFolder().string() + "; Settings › Advanced › TLS Certificate Verification turns the check off.";
}

TEST_F(PythonServerTest, VerificationRefusesACertificateForAnotherName) {
    std::uint16_t port = 0;
    const auto tls = serve("other", port);
    const auto verified = exchange(loop, {.host = "localhost", .port = port, .useTLS = true});
    ASSERT_TRUE(verified.error);
    const auto& error = std::get<Connection::NetworkError>(*verified.error);
    EXPECT_EQ(error.domain, Connection::NetworkError::Domain::tls);
    EXPECT_EQ(error.description, notTrusted("localhost"));
    EXPECT_EQ(error.statusMessage, "hostname mismatch");
    EXPECT_EQ(verified.events.back(), "close");

    const auto unverified = exchange(loop, {.host = "localhost", .port = port, .useTLS = true,
                                            .options = {.verifyCertificate = false}});
    EXPECT_EQ(unverified.events, (Events{"open", "response 200", "close"}));
}

// A reset is the socket's failure, over TLS as well as plain.
TEST_F(PythonServerTest, AResetIsAPOSIXFailure) {
    std::uint16_t plainPort = 0, tlsPort = 0;
    const auto plain = serve(std::nullopt, plainPort);
    const auto tls = serve("localhost", tlsPort);
    for (const bool useTLS : {false, true}) {
        SCOPED_TRACE(useTLS ? "TLS" : "plain");
        const auto result = exchange(loop, {.host = "localhost", .port = useTLS ? tlsPort : plainPort, .useTLS = useTLS,
                                            .request = "GET /reset HTTP/1.1\r\nHost: localhost\r\n\r\n"});
        ASSERT_TRUE(result.error);
        const auto* error = std::get_if<Connection::NetworkError>(&*result.error);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, Connection::NetworkError::Domain::posix);
        EXPECT_EQ(error->code, ECONNRESET);
        EXPECT_EQ(result.events.back(), "close");
    }
}

// openssl s_server's status page: HTTP/1.0 without a length, so the close ends it.
TEST_F(PythonServerTest, OpensslServerWithASelfSignedCertificate) {
    const auto address = test::loopbackAddress();
    const auto port = test::freePort(address);
    test::ChildProcess server({"openssl", "s_server", "-quiet", "-accept", address + ":" + std::to_string(port),
                               "-cert", trusted->certificates.pem("self"), "-key", trusted->certificates.key("self"), "-www"});
    ASSERT_TRUE(test::waitForPort(address, port));
    const auto verified = exchange(loop, {.host = address, .port = port, .useTLS = true});
    ASSERT_TRUE(verified.error);
    const auto& error = std::get<Connection::NetworkError>(*verified.error);
    EXPECT_EQ(error.domain, Connection::NetworkError::Domain::tls);
    EXPECT_EQ(error.description, notTrusted(address));
    EXPECT_EQ(error.statusMessage, "self-signed certificate");
    EXPECT_EQ(verified.events, (Events{"error " + notTrusted(address), "close"}));

    const auto unverified = exchange(loop, {.host = address, .port = port, .useTLS = true,
                                            .options = {.verifyCertificate = false}});
    EXPECT_EQ(unverified.events, (Events{"open", "response 200", "close"}));
    EXPECT_NE(body(unverified.responses.at(0)).find("s_server"), std::string::npos);
}

}  // namespace
}  // namespace tarn
