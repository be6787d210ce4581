#include "SSLServerBuilder.h"

#include <ctime>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "net/TlsContext.h"
#include "support/CommandPeers.h"
#include <wirepath/CertificateAuthority.h>

namespace wirepath {
namespace {

using tarn::test::LoopbackTLSServer;
using tarn::test::readFile;
using tarn::test::runCommand;
using tarn::test::runCommandChecked;
using tarn::test::ScratchDirectory;
using tarn::test::writeFile;

foundation::Data derOf(X509* certificate) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    foundation::Data bytes(der, der + length);
    OPENSSL_free(der);
    return bytes;
}

using ContextPtr = std::unique_ptr<SSL_CTX, openssl::Deleter<SSL_CTX_free>>;

// A server context with the TLS layer's defaults that presents the host's identity, as interception does.
ContextPtr serverContext(const SSLServerBuilder& builder, std::string_view host) {
    const ServerIdentity identity = builder.makeServerIdentity(host);
    ContextPtr context(SSL_CTX_new(TLS_server_method()));
    const auto chain = identity.chain();
    EXPECT_EQ(SSL_CTX_use_certificate(context.get(), chain[0]), 1);
    EXPECT_EQ(SSL_CTX_add1_chain_cert(context.get(), chain[1]), 1);
    EXPECT_EQ(SSL_CTX_use_PrivateKey(context.get(), identity.key.get()), 1);
    EXPECT_EQ(SSL_CTX_check_private_key(context.get()), 1);
    return context;
}

// Keys are costly to make (RSA above all), so the tests share one builder per key kind.
class SSLServerBuilderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        keys_ = new ScratchDirectory;
        const auto rsaFile = keys_->path() / "rsa.pem";
        runCommandChecked("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out " + rsaFile.string());
        p256_ = new SSLServerBuilder(CAPrivateKey::generateP256());
        rsa_ = new SSLServerBuilder(*CAPrivateKey::fromPEM(readFile(rsaFile)));
    }
    static void TearDownTestSuite() {
        delete p256_;
        delete rsa_;
        delete keys_;
    }

    // Writes the CA certificate and a leaf for the host as PEM, for the openssl and curl peers.
    std::filesystem::path writePEM(const std::string& name, X509* certificate) {
        const auto file = scratch_.path() / name;
        const auto der = scratch_.path() / (name + ".der");
        writeFile(der, derOf(certificate));
        runCommandChecked("openssl x509 -inform DER -in " + der.string() + " -out " + file.string());
        return file;
    }

    static inline ScratchDirectory* keys_ = nullptr;
    static inline SSLServerBuilder* p256_ = nullptr;
    static inline SSLServerBuilder* rsa_ = nullptr;
    ScratchDirectory scratch_;
};

// The structure of a certificate as `openssl asn1parse` shows it, one "depth tag :value" line per element,
// with the serial number and the times (checked on their own) masked.
struct ParsedCertificate {
    std::vector<std::string> structure;
    std::string serial;
    std::vector<std::string> times;
};

ParsedCertificate parse(const foundation::Data& der, const std::filesystem::path& scratch) {
    const auto file = scratch / "parsed.der";
    writeFile(file, der);
    const std::string output = runCommandChecked("openssl asn1parse -inform DER -in " + file.string());
    static const std::regex line(R"(^\s*\d+:d=(\d+)\s+hl=\s*\d+\s+l=\s*\d+\s+(?:prim|cons):\s*(.*?)\s*$)");
    ParsedCertificate parsed;
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (!std::regex_match(text, match, line)) continue;
        std::string element = std::regex_replace(match[2].str(), std::regex(R"(\s+)"), " ");
        if (element.starts_with("UTCTIME :") || element.starts_with("GENERALIZEDTIME :")) {
            parsed.times.push_back(element.substr(element.find(':') + 1));
            element = element.substr(0, element.find(':') + 1) + "<time>";
        } else if (match[1] == "2" && element.starts_with("INTEGER :") && parsed.serial.empty()) {
            parsed.serial = element.substr(9);
            element = "INTEGER :<serial>";
        }
        parsed.structure.push_back(match[1].str() + " " + element);
    }
    return parsed;
}

std::time_t parseUTCTime(const std::string& text) {
    std::tm tm{};
    EXPECT_TRUE(strptime(text.c_str(), "%y%m%d%H%M%SZ", &tm) != nullptr) << text;
    return timegm(&tm);
}

std::vector<std::string> nameLines(std::initializer_list<std::string> values) {
    static const char* const types[] = {"organizationName", "organizationalUnitName", "commonName"};
    std::vector<std::string> lines;
    int index = 0;
    for (const std::string& value : values) {
        lines.insert(lines.end(), {"3 SET", "4 SEQUENCE", std::string("5 OBJECT :") + types[index++],
                                   "5 UTF8STRING :" + value});
    }
    return lines;
}

std::vector<std::string> expectedStructure(CAPrivateKey::Kind kind, std::vector<std::string> subject,
                                           std::vector<std::string> extensions) {
    const bool isRSA = kind == CAPrivateKey::Kind::rsa;
    std::vector<std::string> signature = isRSA ? std::vector<std::string>{"OBJECT :sha256WithRSAEncryption", "NULL"}
                                               : std::vector<std::string>{"OBJECT :ecdsa-with-SHA256"};
    std::vector<std::string> lines = {"0 SEQUENCE", "1 SEQUENCE", "2 cont [ 0 ]", "3 INTEGER :02",
                                      "2 INTEGER :<serial>", "2 SEQUENCE"};
    for (const auto& s : signature) lines.push_back("3 " + s);
    lines.push_back("2 SEQUENCE");
    for (const auto& l : nameLines({"Tarnwick CA", "Tarnwick CA", "Tarnwick CA"})) lines.push_back(l);
    lines.insert(lines.end(), {"2 SEQUENCE", "3 UTCTIME :<time>", "3 UTCTIME :<time>", "2 SEQUENCE"});
    lines.insert(lines.end(), subject.begin(), subject.end());
    if (isRSA) {
        lines.insert(lines.end(), {"2 SEQUENCE", "3 SEQUENCE", "4 OBJECT :rsaEncryption", "4 NULL", "3 BIT STRING"});
    } else {
        lines.insert(lines.end(),
                     {"2 SEQUENCE", "3 SEQUENCE", "4 OBJECT :id-ecPublicKey", "4 OBJECT :prime256v1", "3 BIT STRING"});
    }
    lines.insert(lines.end(), {"2 cont [ 3 ]", "3 SEQUENCE"});
    lines.insert(lines.end(), extensions.begin(), extensions.end());
    lines.push_back("1 SEQUENCE");
    for (const auto& s : signature) lines.push_back("2 " + s);
    lines.push_back("1 BIT STRING");
    return lines;
}

TEST_F(SSLServerBuilderTest, CertificatesFollowTheProfileExactly) {
    // Extension values are the DER of Basic Constraints {cA TRUE}, Key Usage {keyCertSign},
    // Extended Key Usage {serverAuth} and Subject Alternative Name {dNSName "example.test"}.
    const std::vector<std::string> caExtensions = {
        "4 SEQUENCE", "5 OBJECT :X509v3 Basic Constraints", "5 BOOLEAN :255", "5 OCTET STRING [HEX DUMP]:30030101FF",
        "4 SEQUENCE", "5 OBJECT :X509v3 Key Usage", "5 OCTET STRING [HEX DUMP]:03020204"};
    const std::vector<std::string> leafExtensions = {
        "4 SEQUENCE", "5 OBJECT :X509v3 Extended Key Usage", "5 OCTET STRING [HEX DUMP]:300A06082B06010505070301",
        "4 SEQUENCE", "5 OBJECT :X509v3 Subject Alternative Name",
        "5 OCTET STRING [HEX DUMP]:300E820C6578616D706C652E74657374"};
    struct Case {
        const char* name;
        SSLServerBuilder* const* builder;
    };
    for (const Case& c : {Case{"p256", &p256_}, Case{"rsa", &rsa_}}) {
        SCOPED_TRACE(c.name);
        const SSLServerBuilder& builder = **c.builder;
        const std::time_t before = std::time(nullptr);
        const SSLServerBuilder fresh(builder.privateKey());
        const openssl::X509Ptr leaf = fresh.makeLeafCertificate("example.test");
        const std::time_t after = std::time(nullptr);

        const ParsedCertificate ca = parse(derOf(fresh.caCert()), scratch_.path());
        EXPECT_EQ(ca.structure, expectedStructure(builder.privateKey().kind(),
                                                  nameLines({"Tarnwick CA", "Tarnwick CA", "Tarnwick CA"}),
                                                  caExtensions));
        const ParsedCertificate parsedLeaf = parse(derOf(leaf.get()), scratch_.path());
        EXPECT_EQ(parsedLeaf.structure, expectedStructure(builder.privateKey().kind(),
                                                          nameLines({"Tarnwick", "Tarnwick", "example.test"}),
                                                          leafExtensions));

        struct Validity {
            const char* name;
            const ParsedCertificate& certificate;
            long lifetime;
        };
        for (const Validity& v : {Validity{"ca", ca, 630720000}, Validity{"leaf", parsedLeaf, 31536000}}) {
            SCOPED_TRACE(v.name);
            ASSERT_EQ(v.certificate.times.size(), 2u);
            const std::time_t notBefore = parseUTCTime(v.certificate.times[0]);
            const std::time_t notAfter = parseUTCTime(v.certificate.times[1]);
            EXPECT_EQ(notAfter - notBefore, v.lifetime + 1209600);
            EXPECT_GE(notBefore + 1209600, before);
            EXPECT_LE(notBefore + 1209600, after);
        }
    }
}

TEST_F(SSLServerBuilderTest, SerialNumbersAreTwentyRandomBytesAsAPositiveInteger) {
    struct Case {
        const char* name;
        std::array<std::uint8_t, 20> bytes;
        foundation::Data der;
    };
    std::array<std::uint8_t, 20> high{};
    high.fill(0x80);
    std::array<std::uint8_t, 20> leadingZeros{};
    leadingZeros[18] = 0x01;
    leadingZeros[19] = 0x02;
    foundation::Data highDER = {0x02, 21, 0x00};
    highDER.insert(highDER.end(), 20, 0x80);
    const Case cases[] = {
        {"all zero", {}, {0x02, 0x01, 0x00}},
        {"leading zeros dropped", leadingZeros, {0x02, 0x02, 0x01, 0x02}},
        {"high first byte gets a zero octet", high, highDER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const openssl::ASN1IntegerPtr serial = serialNumber(c.bytes);
        unsigned char* der = nullptr;
        const int length = i2d_ASN1_INTEGER(serial.get(), &der);
        EXPECT_EQ(foundation::Data(der, der + length), c.der);
        OPENSSL_free(der);
    }

    const ParsedCertificate first = parse(derOf(p256_->makeLeafCertificate("a.test").get()), scratch_.path());
    const ParsedCertificate second = parse(derOf(p256_->makeLeafCertificate("a.test").get()), scratch_.path());
    EXPECT_NE(first.serial, second.serial);
}

TEST_F(SSLServerBuilderTest, LeavesVerifyAgainstTheCAForNamesAndAddresses) {
    struct Case {
        const char* name;
        SSLServerBuilder* const* builder;
        const char* host;
        const char* check;  // the openssl verify option that matches the leaf to the host
        const char* subjectAltName;
    };
    const Case cases[] = {
        {"p256 host name", &p256_, "example.test", "-verify_hostname example.test", "DNS:example.test"},
        {"rsa host name", &rsa_, "www.example.test", "-verify_hostname www.example.test", "DNS:www.example.test"},
        {"IPv4 literal", &p256_, "10.0.0.1", "-verify_ip 10.0.0.1", "DNS:10.0.0.1, IP Address:10.0.0.1"},
        {"IPv6 literal", &p256_, "::1", "-verify_ip ::1", "DNS:::1, IP Address:0:0:0:0:0:0:0:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SSLServerBuilder& builder = **c.builder;
        const auto ca = writePEM("ca.pem", builder.caCert());
        const auto leaf = writePEM("leaf.pem", builder.makeLeafCertificate(c.host).get());
        EXPECT_EQ(runCommandChecked("openssl verify -CAfile " + ca.string() + " -purpose sslserver " + c.check + " " +
                                    leaf.string()),
                  leaf.string() + ": OK\n");
        const std::string text = runCommandChecked("openssl x509 -noout -subject -ext subjectAltName -in " + leaf.string());
        EXPECT_NE(text.find(std::string("CN = ") + c.host), std::string::npos) << text;
        EXPECT_NE(text.find(c.subjectAltName), std::string::npos) << text;
        // Leaf and CA share one key pair.
        EXPECT_EQ(runCommandChecked("openssl x509 -noout -pubkey -in " + leaf.string()),
                  runCommandChecked("openssl x509 -noout -pubkey -in " + ca.string()));
    }
}

TEST_F(SSLServerBuilderTest, HostNamesThatCannotGoIntoACertificateAreRefused) {
    struct Case {
        const char* name;
        std::string host;
    };
    const Case cases[] = {
        {"empty", ""},
        {"longer than 253 bytes", std::string(254, 'a')},
        {"space", "a b.test"},
        {"non-ASCII", "b\xC3\xBC" "cher.test"},
        {"control character", "a\tb.test"},
        {"NUL byte", std::string("a\0b.test", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            p256_->makeServerIdentity(c.host);
            ADD_FAILURE() << "accepted";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), CertificateError::invalidHostName);
        }
    }
    EXPECT_NO_THROW(p256_->makeLeafCertificate(std::string(253, 'a')));
}

// Real clients handshake with a server using our context and accept the chain for the host.
TEST_F(SSLServerBuilderTest, ClientsAcceptTheServedChain) {
    const auto ca = writePEM("ca.pem", rsa_->caCert());
    struct Case {
        const char* name;
        const char* host;
        const char* listen;
        std::string url;  // %d is the port
    };
    const Case cases[] = {
        {"host name", "example.test", "127.0.0.1", "https://example.test:%d/ --resolve example.test:%d:127.0.0.1"},
        {"IPv4 literal", "127.0.0.1", "127.0.0.1", "https://127.0.0.1:%d/"},
        {"IPv6 literal", "::1", "::1", "https://[::1]:%d/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ContextPtr context = serverContext(*rsa_, c.host);
        const LoopbackTLSServer server(context.get(), c.listen);
        const std::string port = std::to_string(server.port());
        const std::string url = std::regex_replace(c.url, std::regex("%d"), port);
        EXPECT_EQ(runCommandChecked("curl --silent --show-error --max-time 20 --cacert " + ca.string() + " " + url),
                  "ok");
    }

    const ContextPtr context = serverContext(*p256_, "example.test");
    const LoopbackTLSServer server(context.get(), "127.0.0.1");
    const auto p256CA = writePEM("p256-ca.pem", p256_->caCert());
    const std::string output = runCommandChecked(
        "openssl s_client -connect 127.0.0.1:" + std::to_string(server.port()) +
        " -servername example.test -verify_hostname example.test -verify_return_error -showcerts -CAfile " +
        p256CA.string() + " </dev/null");
    EXPECT_NE(output.find("Verify return code: 0 (ok)"), std::string::npos) << output;
    const auto leafAt = output.find(" 0 s:O = Tarnwick, OU = Tarnwick, CN = example.test");
    const auto caAt = output.find(" 1 s:O = Tarnwick CA, OU = Tarnwick CA, CN = Tarnwick CA");
    EXPECT_NE(leafAt, std::string::npos) << output;
    EXPECT_NE(caAt, std::string::npos) << output;

    // A client that does not trust our CA refuses the same server.
    const auto stranger = scratch_.path() / "stranger.pem";
    runCommandChecked("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=Stranger "
                      "-keyout " + (scratch_.path() / "stranger.key").string() + " -out " + stranger.string());
    EXPECT_NE(runCommand("curl --silent --max-time 20 --cacert " + stranger.string() + " https://example.test:" +
                         std::to_string(server.port()) + "/ --resolve example.test:" + std::to_string(server.port()) +
                         ":127.0.0.1")
                  .exitStatus,
              0);
}

// The builder is shared by the connections of both event loops, and so is the public key all its leaves carry:
// making a server context from a leaf compares that key with the private key on every thread at once.
TEST_F(SSLServerBuilderTest, IssuesLeavesFromSeveralThreadsAtOnce) {
    std::vector<std::vector<foundation::Data>> issued(4);
    std::vector<std::thread> threads;
    for (auto& mine : issued) {
        threads.emplace_back([&mine] {
            for (int i = 0; i < 25; ++i) {
                const ServerIdentity identity = p256_->makeServerIdentity("a.test");
                const auto chain = identity.chain();
                EXPECT_NO_THROW(TlsContext::server(chain, identity.key.get()));
                mine.push_back(derOf(identity.leaf.get()));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<foundation::Data> distinct;
    for (const auto& mine : issued) distinct.insert(mine.begin(), mine.end());
    EXPECT_EQ(distinct.size(), 100u);
}

}  // namespace
}  // namespace wirepath
