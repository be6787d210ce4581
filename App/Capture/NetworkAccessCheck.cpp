#include "App/Capture/NetworkAccessCheck.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <spawn.h>
#include <sys/wait.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Platform/Foundation/TrustStore.h"
#include "Platform/SafariServices/BrowserStores.h"

extern char** environ;

namespace tarn {

namespace {

constexpr std::size_t maxResponseBytes = std::size_t{4} << 20;
// The engine answers a plain request to its reserved pseudo-host itself, with its authority in DER.
constexpr std::string_view certificateDownloadHost = "wirepath.internal";
constexpr std::string_view certificateDownloadURL = "http://wirepath.internal/ca.der";

struct Failure {
    std::string description;
};

struct Target {
    std::string host;
    std::uint16_t port = 443;
    std::string path = "/";
};

Target parseHTTPS(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    if (!url.starts_with(scheme)) throw Failure{"The network check needs an https URL: " + url};
    Target target;
    std::string rest = url.substr(scheme.size());
    const auto slash = rest.find('/');
    if (slash != std::string::npos) {
        target.path = rest.substr(slash);
        rest = rest.substr(0, slash);
    }
    const auto colon = rest.rfind(':');
    if (colon != std::string::npos && rest.find(']') == std::string::npos) {
        const std::string port = rest.substr(colon + 1);
        rest = rest.substr(0, colon);
        const long value = port.empty() || port.find_first_not_of("0123456789") != std::string::npos ? -1 : std::stol(port);
        if (value < 1 || value > 65535) throw Failure{"Invalid port number."};
        target.port = static_cast<std::uint16_t>(value);
    }
    if (rest.empty()) throw Failure{"The network check's URL names no host: " + url};
    target.host = rest;
    return target;
}

class Socket {
public:
    Socket(const std::string& host, std::uint16_t port, std::chrono::seconds timeout) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (const int error = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); error != 0)
            throw Failure{"The proxy " + host + " could not be found: " + ::gai_strerror(error)};
        std::string failure = "The proxy did not accept the connection.";
        for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
            fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
            if (fd_ < 0) continue;
            timeval limit{static_cast<time_t>(timeout.count()), 0};
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            if (::connect(fd_, a->ai_addr, a->ai_addrlen) != 0) {
                failure = "Could not connect to the proxy at " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
                ::close(fd_);
                fd_ = -1;
            }
        }
        ::freeaddrinfo(found);
        if (fd_ < 0) throw Failure{failure};
    }
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

std::string sslFailure(const std::string& what, SSL* ssl) {
    std::string text = what;
    if (ssl) {
        const long verify = SSL_get_verify_result(ssl);
        if (verify != X509_V_OK) return text + ": " + X509_verify_cert_error_string(verify);
    }
    if (const unsigned long error = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(error, buffer, sizeof buffer);
        text += std::string(": ") + buffer;
    }
    return text;
}

// Reads the proxy's answer to CONNECT up to the end of its head, byte by byte, so nothing of TLS is consumed.
void expectTunnel(int fd) {
    std::string head;
    char c = 0;
    while (head.size() < 16384 && !head.ends_with("\r\n\r\n")) {
        const auto n = ::recv(fd, &c, 1, 0);
        if (n <= 0) throw Failure{"The proxy closed the connection before it opened the tunnel."};
        head.push_back(c);
    }
    if (!head.starts_with("HTTP/1.1 200") && !head.starts_with("HTTP/1.0 200"))
        throw Failure{"The proxy refused the tunnel: " + head.substr(0, head.find("\r\n"))};
}

NetworkAccessCheck::Response readResponse(SSL* ssl) {
    std::string received;
    char buffer[16384];
    while (received.size() < maxResponseBytes) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) {
            const int error = SSL_get_error(ssl, n);
            if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && !received.empty())) break;
            throw Failure{sslFailure("The response could not be read", ssl)};
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    const auto end = received.find("\r\n\r\n");
    if (!received.starts_with("HTTP/1.") || received.size() < 12 || end == std::string::npos)
        throw Failure{"The server's response is not HTTP."};
    NetworkAccessCheck::Response response;
    response.status = std::atoi(received.substr(9, 3).c_str());
    response.data.assign(received.begin() + static_cast<std::ptrdiff_t>(end + 4), received.end());
    return response;
}

// OpenSSL writes to the socket without MSG_NOSIGNAL, so a proxy or origin that hangs up would raise SIGPIPE
// and end the app. The signal is held back on the checking thread, and one that arrived is taken, not left.
class BrokenPipeHold {
public:
    BrokenPipeHold() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~BrokenPipeHold() {
        if (!sigismember(&previous_, SIGPIPE)) {
            const timespec none{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {}
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    BrokenPipeHold(const BrokenPipeHold&) = delete;
    BrokenPipeHold& operator=(const BrokenPipeHold&) = delete;

private:
    sigset_t pipe_;
    sigset_t previous_;
};

// The system's trusted authorities and the user's own. A store that cannot be read (a missing SSL_CERT_FILE, say)
// trusts nothing: that is an answer, not a failure of the check.
void loadTrust(X509_STORE* store, const NetworkAccessCheck& check) {
    if (X509_STORE_set_default_paths(store) != 1) ERR_clear_error();
    foundation::addTrustedFolder(store, check.userTrustDirectory);
}

// Where the trusted authorities were looked for, for a person to read.
std::string trustPlaces(const NetworkAccessCheck& check) {
    const char* file = std::getenv(X509_get_default_cert_file_env());
    const char* dir = std::getenv(X509_get_default_cert_dir_env());
    return std::string(file && *file ? file : X509_get_default_cert_file()) + ", " +
           (dir && *dir ? dir : X509_get_default_cert_dir()) + " and " + check.userTrustDirectory.string();
}

std::string authorityName(X509* certificate) {
    char buffer[256] = {};
    if (X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, buffer, sizeof buffer) <= 0) return "(no name)";
    return buffer;
}

// A plain request through the proxy, read to its end: the status and the body.
NetworkAccessCheck::Response plainRequest(const NetworkAccessCheck& check, const std::string& url, const std::string& host) {
    Socket socket(check.proxyHost, check.proxyPort, check.timeout);
    const std::string get = "GET " + url + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
    if (::send(socket.fd(), get.data(), get.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(get.size()))
        throw Failure{"The request could not be sent to the proxy."};
    std::string received;
    char buffer[16384];
    for (;;) {
        const auto n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (n < 0) throw Failure{std::string("The proxy's answer could not be read: ") + std::strerror(errno)};
        if (n == 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
        if (received.size() > maxResponseBytes) throw Failure{"The proxy's answer is too long."};
        // Done once the head and a body of its announced length are in.
        const auto end = received.find("\r\n\r\n");
        if (end == std::string::npos) continue;
        std::string head = received.substr(0, end);
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto length = head.find("\r\ncontent-length:");
        if (length != std::string::npos &&
            received.size() - (end + 4) >= std::strtoull(head.c_str() + length + 17, nullptr, 10)) {
            break;
        }
    }
    const auto end = received.find("\r\n\r\n");
    if (!received.starts_with("HTTP/1.") || received.size() < 12 || end == std::string::npos) {
        throw Failure{received.empty() ? "The proxy closed the connection without an answer." : "The proxy's answer is not HTTP."};
    }
    NetworkAccessCheck::Response response;
    response.status = std::atoi(received.substr(9, 3).c_str());
    response.data.assign(received.begin() + static_cast<std::ptrdiff_t>(end + 4), received.end());
    return response;
}

// Why the store does not trust the authority, or nothing when it does. The proxy signs its authority's certificate
// afresh from its key whenever it starts, so the one a person trusted may be an earlier signing: a trusted
// certificate of the same name and key is the same authority, and verifies every certificate the proxy issues. It
// must itself be valid and trusted for identifying servers.
std::optional<std::string> distrust(X509_STORE* store, X509* authority) {
    using Context = std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)>;
    Context lookup(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    if (!lookup || X509_STORE_CTX_init(lookup.get(), store, authority, nullptr) != 1)
        throw Failure{sslFailure("The certificate authority could not be verified", nullptr)};
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> candidates(
        X509_STORE_CTX_get1_certs(lookup.get(), X509_get_subject_name(authority)),
        [](STACK_OF(X509)* list) { sk_X509_pop_free(list, X509_free); });
    std::string why = "it is in none of the trusted certificates";
    for (int i = 0; candidates && i < sk_X509_num(candidates.get()); ++i) {
        X509* candidate = sk_X509_value(candidates.get(), i);
        if (EVP_PKEY_eq(X509_get0_pubkey(candidate), X509_get0_pubkey(authority)) != 1) continue;
        Context context(X509_STORE_CTX_new(), X509_STORE_CTX_free);
        if (!context || X509_STORE_CTX_init(context.get(), store, candidate, nullptr) != 1) continue;
        X509_VERIFY_PARAM_set_trust(X509_STORE_CTX_get0_param(context.get()), X509_TRUST_SSL_SERVER);
        if (X509_verify_cert(context.get()) == 1) return std::nullopt;
        why = std::string("the trusted copy is not usable: ") + X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get()));
    }
    ERR_clear_error();
    return why;
}

// What NSS's certutil prints on standard output, or nothing when it cannot run or fails.
std::optional<std::string> certutil(const std::vector<std::string>& arguments) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> all{"certutil"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, "certutil", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[16384];
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || output.size() > maxResponseBytes) break;
            output.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(pipe[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

bool hasCertutil() {
    static const bool found = [] {
        const char* path = std::getenv("PATH");
        std::string folders = path ? path : "/usr/bin:/bin";
        for (std::size_t start = 0; start <= folders.size();) {
            const auto end = std::min(folders.find(':', start), folders.size());
            if (::access((folders.substr(start, end - start) + "/certutil").c_str(), X_OK) == 0) return true;
            start = end + 1;
        }
        return false;
    }();
    return found;
}

// One of NSS's databases, as Chromium and Firefox read it: the certificates trusted as authorities for servers
// ("C" in the SSL trust) go into an OpenSSL store. Read only: certutil -L opens the database read-only.
std::optional<std::string> distrustInNSS(const std::filesystem::path& folder, X509* authority) {
    std::error_code error;
    if (!std::filesystem::exists(folder / "cert9.db", error)) return "there is no store there yet";
    if (!hasCertutil()) return "its store cannot be read without certutil (package libnss3-tools)";
    const std::string database = "sql:" + folder.string();
    const auto listing = certutil({"-L", "-d", database});
    if (!listing) return "its store cannot be read";
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
    if (!store) throw Failure{"The trust store could not be made."};
    // Below the heading, each line is a nickname and the trust for SSL, S/MIME and code signing ("C,,").
    bool listed = false;
    std::size_t start = 0;
    while (start < listing->size()) {
        const auto end = std::min(listing->find('\n', start), listing->size());
        std::string line = listing->substr(start, end - start);
        start = end + 1;
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
        const auto gap = line.find_last_of(" \t");
        if (gap == std::string::npos || line.find("SSL,S/MIME") != std::string::npos) continue;
        const std::string trust = line.substr(gap + 1);
        std::string nickname = line.substr(0, gap);
        while (!nickname.empty() && std::isspace(static_cast<unsigned char>(nickname.back()))) nickname.pop_back();
        if (nickname.empty() || nickname == "Certificate Nickname" || std::count(trust.begin(), trust.end(), ',') != 2) continue;
        if (trust.substr(0, trust.find(',')).find('C') == std::string::npos) continue;
        const auto exported = certutil({"-L", "-d", database, "-n", nickname, "-a"});
        if (!exported) continue;
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(exported->data(), static_cast<int>(exported->size())), BIO_free);
        while (X509* certificate = bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr) {
            X509_STORE_add_cert(store.get(), certificate);
            X509_free(certificate);
            listed = true;
        }
        ERR_clear_error();
    }
    if (!listed) return "it is in none of the trusted certificates";
    return distrust(store.get(), authority);
}

// A place under the home folder as a person reads it.
std::string shown(const std::filesystem::path& place, const std::filesystem::path& home) {
    const std::string text = place.string();
    const std::string base = home.string();
    if (!base.empty() && base != "/" && text.starts_with(base + "/")) return "~" + text.substr(base.size());
    return text;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

// The proxy's certificate authority, as the proxy hands it out, verified against the trusted authorities of each
// store a program of this machine reads: the system's with the app's own folder, Chromium's and each Firefox
// profile's. The browsers are what the authority is trusted for: it counts as trusted once every browser store
// found here (a database the browser has made) trusts it, so the certificate page stays a step away until the
// last browser is set up. With no browser store found, the system's store and the app's folder decide. The
// answer tells which stores do and which do not.
NetworkAccessCheck::Response checkAuthority(const NetworkAccessCheck& check) {
    NetworkAccessCheck::Response answer =
        plainRequest(check, std::string(certificateDownloadURL), std::string(certificateDownloadHost));
    if (answer.status != 200) {
        throw Failure{"The proxy at " + check.proxyHost + ":" + std::to_string(check.proxyPort) +
                      " did not hand out its certificate authority: it answered " + std::to_string(answer.status) + "."};
    }
    const unsigned char* der = answer.data.data();
    std::unique_ptr<X509, decltype(&X509_free)> authority(d2i_X509(nullptr, &der, static_cast<long>(answer.data.size())), X509_free);
    if (!authority) throw Failure{"What the proxy handed out as its certificate authority is not a certificate."};
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
    if (!store) throw Failure{"The trust store could not be made."};
    loadTrust(store.get(), check);
    const auto system = distrust(store.get(), authority.get());

    struct Verdict {
        std::string store;
        std::optional<std::string> why;
    };
    std::vector<Verdict> browsers;
    if (!check.home.empty()) {
        std::vector<std::pair<std::string, std::filesystem::path>> found;
        const auto chromium = safari::chromiumStore(check.home);
        found.emplace_back("Chromium", chromium);
        for (const auto& profile : safari::firefoxProfiles(check.home)) found.emplace_back("Firefox", profile);
        std::error_code error;
        for (const auto& [browser, place] : found) {
            // A profile whose browser has not made its database yet has no store to set up.
            if (!std::filesystem::exists(place / "cert9.db", error)) continue;
            browsers.push_back({browser + " (" + shown(place, check.home) + ")", distrustInNSS(place, authority.get())});
        }
    }
    std::vector<std::string> trusting, distrusting;
    const std::string systemName = "this system's store and the app's folder (" + trustPlaces(check) + ")";
    (system ? distrusting : trusting).push_back(systemName);
    std::vector<std::string> browsersDistrusting;
    for (const auto& verdict : browsers) {
        (verdict.why ? distrusting : trusting).push_back(verdict.store);
        if (verdict.why) browsersDistrusting.push_back(verdict.store + ": " + *verdict.why + ".");
    }
    const std::string name = "\"" + authorityName(authority.get()) + "\"";
    const bool trusted = browsers.empty() ? !system : browsersDistrusting.empty();
    if (trusted) {
        answer.stores = "Trusted by " + joined(trusting) + ".";
        if (!distrusting.empty()) answer.stores += " Not trusted by " + joined(distrusting) + ".";
        if (browsers.empty()) answer.stores += " No browser's store was found.";
        return answer;
    }
    std::string text;
    if (browsers.empty() || trusting.empty()) {
        text = "This system does not trust the proxy's certificate authority " + name + ": " + system.value_or("") +
               " (read from " + trustPlaces(check) + ").";
        if (browsers.empty()) text += " No browser's store was found.";
    } else {
        text = "Not every browser here trusts the proxy's certificate authority " + name + " yet; it is trusted by " +
               joined(trusting) + ".";
    }
    for (const std::string& why : browsersDistrusting) text += " " + why;
    throw Failure{text};
}

NetworkAccessCheck::Response request(const NetworkAccessCheck& check, const std::string& url, const foundation::Data& authorityDER) {
    const Target target = parseHTTPS(url);
    Socket socket(check.proxyHost, check.proxyPort, check.timeout);
    const std::string authority = (target.host.find(':') != std::string::npos ? "[" + target.host + "]" : target.host) +
                                  ":" + std::to_string(target.port);
    const std::string connect = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n";
    if (::send(socket.fd(), connect.data(), connect.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(connect.size()))
        throw Failure{"The request could not be sent to the proxy."};
    expectTunnel(socket.fd());

    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    if (!context) throw Failure{sslFailure("The secure connection could not be prepared", nullptr)};
    loadTrust(SSL_CTX_get_cert_store(context.get()), check);
    // The authority was found trusted, maybe by a browser's store only: what it issued is verified the same way.
    const unsigned char* der = authorityDER.data();
    if (X509* trusted = d2i_X509(nullptr, &der, static_cast<long>(authorityDER.size()))) {
        X509_STORE_add_cert(SSL_CTX_get_cert_store(context.get()), trusted);
        X509_free(trusted);
    }
    ERR_clear_error();
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(context.get()), SSL_free);
    SSL_set_fd(ssl.get(), socket.fd());
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl.get());
    in6_addr address{};
    const bool isAddress = ::inet_pton(AF_INET, target.host.c_str(), &address) == 1 ||
                           ::inet_pton(AF_INET6, target.host.c_str(), &address) == 1;
    if (isAddress) {
        X509_VERIFY_PARAM_set1_ip_asc(param, target.host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl.get(), target.host.c_str());
        X509_VERIFY_PARAM_set1_host(param, target.host.c_str(), 0);
    }
    if (SSL_connect(ssl.get()) != 1) throw Failure{sslFailure("The secure connection failed", ssl.get())};
    const std::string get = "GET " + target.path + " HTTP/1.1\r\nHost: " + authority + "\r\nConnection: close\r\n\r\n";
    if (SSL_write(ssl.get(), get.data(), static_cast<int>(get.size())) != static_cast<int>(get.size()))
        throw Failure{sslFailure("The request could not be sent", ssl.get())};
    return readResponse(ssl.get());
}

}  // namespace

std::filesystem::path NetworkAccessCheck::defaultUserTrustDirectory() { return foundation::trustedFolder(); }

std::filesystem::path NetworkAccessCheck::defaultHome() { return safari::homeFolder(); }

std::optional<std::string> NetworkAccessCheck::defaultURL() {
    const char* url = std::getenv("TARNWICK_NETWORK_CHECK_URL");
    if (!url || !*url) return std::nullopt;
    return std::string(url);
}

NetworkAccessCheck::Result NetworkAccessCheck::run() const {
    const BrokenPipeHold hold;
    ERR_clear_error();
    try {
        Response answer = checkAuthority(*this);
        if (url) {
            Response response = request(*this, *url, answer.data);
            response.stores = answer.stores;
            return response;
        }
        return answer;
    } catch (const Failure& failure) {
        ERR_clear_error();
        return failure.description;
    }
}

}  // namespace tarn
