// What a client reads in the proxy's 502 and 504 answers when the origin cannot be reached or fails: one line that
// says which side failed and what to change. curl is the client; the origins are a Python TLS server whose
// certificate a private authority (made by openssl) signed, a refused port, a name that does not resolve and a
// Python origin that closes before it answers. The log items keep their own texts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "EndToEndTesting.h"
#include "ProxyTestSupport.h"
#include "support/CommandPeers.h"
#include "support/Nginx.h"
#include "Platform/Foundation/TrustStore.h"
#include "wirepath/CertificateAuthority.h"

namespace wirepath {
namespace {

namespace fs = std::filesystem;
using foundation::Object;
using tarn::test::runCommand;

class Logged final : public ProxyDelegate {
public:
    void log(const LogItem& item) override {
        std::lock_guard lock(lock_);
        items_.push_back(item);
    }
    std::vector<std::string> addresses(LogEvent event) const {
        std::lock_guard lock(lock_);
        std::vector<std::string> found;
        for (const auto& item : items_)
            if (item.event == event) found.push_back(item.address.value_or(""));
        return found;
    }

private:
    mutable std::mutex lock_;
    std::vector<LogItem> items_;
};

class UpstreamFailureAnswersTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (proxy) proxy->stop();
    }
    std::string path(const std::string& name) const { return (scratch.path() / name).string(); }
    void run(const std::string& command) { ASSERT_EQ(runCommand(command + " 2>&1").exitStatus, 0) << command; }

    tarn::test::ScratchDirectory scratch;
    std::shared_ptr<Logged> logged = std::make_shared<Logged>();
    std::shared_ptr<Proxy> proxy;
};

TEST_F(UpstreamFailureAnswersTest, EachAnswerSaysWhichSideFailedAndWhatToChange) {
    // shop.test's certificate, signed by an authority of its own that the proxy does not know.
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes ";
    run("openssl req -x509" + key + "-days 2 -subj '/CN=Shop Private CA' -addext basicConstraints=critical,CA:TRUE -keyout " +
        path("private-ca.key") + " -out " + path("private-ca.pem"));
    run("openssl req" + key + "-subj /CN=shop.test -addext subjectAltName=DNS:shop.test -keyout " + path("shop.key") + " -out " +
        path("shop.csr"));
    run("openssl x509 -req -days 2 -copy_extensions copy -in " + path("shop.csr") + " -CA " + path("private-ca.pem") + " -CAkey " +
        path("private-ca.key") + " -CAcreateserial -out " + path("shop.pem"));
    tarn::test::writeFile(path("origin.py"),
                          "import http.server, ssl, sys\n"
                          "class Hello(http.server.BaseHTTPRequestHandler):\n"
                          "    def do_GET(self):\n"
                          "        self.send_response(200); self.send_header('Content-Length', '6'); self.end_headers()\n"
                          "        self.wfile.write(b'hello\\n')\n"
                          "server = http.server.HTTPServer(('127.0.0.1', 0), Hello)\n"
                          "context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
                          "context.load_cert_chain(sys.argv[1], sys.argv[2])\n"
                          "server.socket = context.wrap_socket(server.socket, server_side=True)\n"
                          "print(server.server_address[1], flush=True)\n"
                          "server.serve_forever()\n");
    test::Background origin("/usr/bin/python3 " + path("origin.py") + " " + path("shop.pem") + " " + path("shop.key") + " > " +
                            path("origin-port") + " 2>/dev/null");
    ASSERT_TRUE(test::eventually([&] { return test::contentsOf(path("origin-port")).find('\n') != std::string::npos; }));
    const std::string shop = "shop.test:" + std::to_string(std::stoi(test::contentsOf(path("origin-port"))));
    // An origin that reads the request and closes without a word.
    tarn::test::writeFile(path("closes.py"),
                          "import socket\n"
                          "listener = socket.socket(); listener.bind(('127.0.0.1', 0)); listener.listen(8)\n"
                          "print(listener.getsockname()[1], flush=True)\n"
                          "while True:\n"
                          "    connection, _ = listener.accept(); connection.recv(65536); connection.close()\n");
    test::Background closes("/usr/bin/python3 " + path("closes.py") + " > " + path("closes-port"));
    ASSERT_TRUE(test::eventually([&] { return test::contentsOf(path("closes-port")).find('\n') != std::string::npos; }));
    const std::string closing = "127.0.0.1:" + std::to_string(std::stoi(test::contentsOf(path("closes-port"))));
    const std::string refused = "127.0.0.1:" + std::to_string(tarn::test::freeLoopbackPort());

    // The machine's trust: the app's folder of trusted certificates is the scratch folder's, empty for now.
    const std::optional<std::string> data =
        std::getenv("XDG_DATA_HOME") ? std::optional<std::string>(std::getenv("XDG_DATA_HOME")) : std::nullopt;
    ::setenv("XDG_DATA_HOME", path("data").c_str(), 1);
    const fs::path trusted = foundation::trustedFolder();
    ASSERT_EQ(trusted, scratch.path() / "data/tarnwick/trusted");
    const auto tlsOptions = [](bool verifies) {
        return Object{{"tlsProxyEnabled", true},
                      {"certificateVerification", verifies},
                      {"tlsHostsInclude", foundation::Array{Object{{"name", "*"}, {"isEnabled", true}}}},
                      {"hostResolutions", foundation::Array{Object{{"host", "*.test"}, {"resolution", "127.0.0.1"}, {"isEnabled", true}}}}};
    };
    proxy = test::makeTestProxy(tlsOptions(true));
    proxy->setDelegate(logged);
    proxy->start();
    tarn::test::writeFile(path("proxy-ca.der"), CertificateAuthority::caCertificateData());
    run("openssl x509 -inform der -in " + path("proxy-ca.der") + " -out " + path("proxy-ca.pem"));
    const std::string through = "curl -s -m 20 -x http://127.0.0.1:" + std::to_string(*proxy->listeningPort()) + " --cacert " +
                                path("proxy-ca.pem") + " -w '%{http_code}' ";

    struct Case {
        std::string name;
        std::string url;
        std::string answer;  // the body's line, from its start
    };
    const Case cases[] = {
        {"an origin's certificate from an unknown authority", "https://" + shop + "/",
         "The proxy could not verify the certificate of " + shop + ": unable to get local issuer certificate. To trust its "
         "authority, put it (a PEM file) in " + trusted.string() + " and turn the proxy off and on; Settings › Advanced › "
         "TLS Certificate Verification turns this check off.\n"},
        {"a refused port", "http://" + refused + "/", "The proxy could not connect to " + refused + ": Connection refused.\n"},
        {"a name that does not resolve", "http://no-such-host.invalid/", "The proxy could not resolve the name no-such-host.invalid: "},
        {"an origin that closes before it answers", "http://" + closing + "/",
         closing + " closed the connection before it answered.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = runCommand(through + c.url).output;
        EXPECT_TRUE(answer.starts_with(c.answer)) << answer;
        EXPECT_TRUE(answer.ends_with(".\n502")) << answer;
        EXPECT_EQ(std::count(answer.begin(), answer.end(), '\n'), 1) << "one line: " << answer;
    }

    // The log items keep their texts: the origin, then OpenSSL's reason and the verification's.
    const auto handshakes = logged->addresses(LogEvent::tlsHandshakeFailed);
    EXPECT_TRUE(std::any_of(handshakes.begin(), handshakes.end(), [&](const std::string& text) {
        return text.starts_with(shop + ": error:") && text.ends_with("certificate verify failed; unable to get local issuer certificate: TLS handshake failed");
    })) << (handshakes.empty() ? "no item" : handshakes.back());
    const auto connects = logged->addresses(LogEvent::clientConnectionFailed);
    EXPECT_NE(std::find(connects.begin(), connects.end(), refused + ": Connection refused"), connects.end());

    // Either way the answer says, the same origin answers: with verification off, and with verification on once
    // the origin's authority is in the folder and the proxy has started again.
    const auto startedAgain = [&](bool verifies) {
        proxy->stop();
        proxy = test::makeTestProxy(tlsOptions(verifies));
        proxy->start();
        return "curl -s -m 20 -x http://127.0.0.1:" + std::to_string(*proxy->listeningPort()) + " --cacert " +
               path("proxy-ca.pem") + " -w '%{http_code}' https://" + shop + "/";
    };
    EXPECT_EQ(runCommand(startedAgain(false)).output, "hello\n200");
    fs::create_directories(trusted);
    fs::copy_file(path("private-ca.pem"), trusted / "shop-ca.pem");
    tarn::test::writeFile(trusted / "README", "not a certificate");
    EXPECT_EQ(runCommand(startedAgain(true)).output, "hello\n200");
    if (data) ::setenv("XDG_DATA_HOME", data->c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace wirepath
