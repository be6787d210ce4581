#include <wirepath/CertificateAuthority.h>

#include <map>
#include <set>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "SSLServerBuilder.h"
#include "support/CommandPeers.h"

namespace wirepath {
namespace {

namespace fs = std::filesystem;
using tarn::test::readBytes;
using tarn::test::readFile;
using tarn::test::runCommandChecked;
using tarn::test::ScratchDirectory;
using tarn::test::writeFile;
using Kind = CAPrivateKey::Kind;

unsigned modeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

std::vector<fs::path> unusableFiles(const fs::path& directory) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(directory)) {
        if (entry.path().filename().string().starts_with("keypair.pem.unusable-")) found.push_back(entry.path());
    }
    return found;
}

template <CertificateError expected, class Operation>
void expectFailure(Operation operation) {
    try {
        operation();
        ADD_FAILURE() << "succeeded";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), expected) << error.what();
    }
}

// Each test keeps the CA in a directory of its own that does not exist yet. Keys in the forms users bring
// are made once by the openssl tool.
class CertificateAuthorityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        keyDirectory_ = new ScratchDirectory;
        const fs::path d = keyDirectory_->path();
        const auto make = [&](const std::string& name, const std::string& command) {
            runCommandChecked(command + " -out '" + (d / name).string() + "'");
            keys_[name] = readFile(d / name);
        };
        make("p256 PKCS #8", "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256");
        make("p256 SEC 1 with parameters", "openssl ecparam -name prime256v1 -genkey");
        make("rsa PKCS #1", "openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 | openssl rsa -traditional");
        make("rsa PKCS #8", "openssl pkey -in '" + (d / "rsa PKCS #1").string() + "'");
        make("rsa 1024", "openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 | openssl rsa -traditional");
        make("p384", "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384");
        make("p256 encrypted", "openssl pkey -in '" + (d / "p256 PKCS #8").string() + "' -aes256 -passout pass:x");
        make("p256 PKCS #8 DER", "openssl pkcs8 -topk8 -nocrypt -in '" + (d / "p256 PKCS #8").string() + "' -outform DER");
        make("p256 SEC 1 DER", "openssl ec -in '" + (d / "p256 PKCS #8").string() + "' -outform DER");
        make("rsa DER", "openssl pkey -in '" + (d / "rsa PKCS #1").string() + "' -outform DER");
    }
    static void TearDownTestSuite() { delete keyDirectory_; }

    void SetUp() override { CertificateAuthority::setDataDirectory(directory()); }

    fs::path directory() const { return scratch_.path() / "share" / "tarnwick"; }
    fs::path keyFile() const { return directory() / "keypair.pem"; }
    static std::string key(const std::string& name) { return keys_.at(name); }
    static std::vector<std::uint8_t> keyBytes(const std::string& name) {
        const std::string& text = keys_.at(name);
        return {text.begin(), text.end()};
    }
    // What the openssl tool makes of the stored key, for comparison with our export.
    std::string toolExport(const std::string& command) {
        const fs::path out = scratch_.path() / "export.der";
        runCommandChecked(command + " -in " + keyFile().string() + " -outform DER -out " + out.string());
        return readFile(out);
    }

    static inline ScratchDirectory* keyDirectory_ = nullptr;
    static inline std::map<std::string, std::string> keys_;
    ScratchDirectory scratch_;
};

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST_F(CertificateAuthorityTest, FirstUseStoresAPrivateP256Key) {
    const auto first = CertificateAuthority::makeSSLServerBuilder();
    EXPECT_EQ(modeOf(directory()), 0700u);
    EXPECT_EQ(modeOf(keyFile()), 0600u);
    EXPECT_EQ(first->privateKey().kind(), Kind::p256);
    const std::string stored = readFile(keyFile());
    EXPECT_TRUE(stored.starts_with("-----BEGIN PRIVATE KEY-----\n")) << stored;
    EXPECT_NE(runCommandChecked("openssl pkey -noout -text -in " + keyFile().string()).find("prime256v1"),
              std::string::npos);
    // Nothing but the key is left behind by the atomic write.
    EXPECT_EQ(std::distance(fs::directory_iterator(directory()), fs::directory_iterator()), 1);

    const auto second = CertificateAuthority::makeSSLServerBuilder();
    EXPECT_EQ(readFile(keyFile()), stored);
    EXPECT_EQ(second->privateKey().der(), first->privateKey().der());
    EXPECT_NE(ASN1_INTEGER_cmp(X509_get0_serialNumber(first->caCert()), X509_get0_serialNumber(second->caCert())), 0);
}

TEST_F(CertificateAuthorityTest, ReadsTheAcceptedKeyFormsAndExportsThem) {
    struct Case {
        const char* key;
        Kind kind;
        const char* toolExport;  // the openssl command whose DER output the export must equal
    };
    const Case cases[] = {
        {"p256 PKCS #8", Kind::p256, "openssl pkcs8 -topk8 -nocrypt"},
        {"p256 SEC 1 with parameters", Kind::p256, "openssl pkcs8 -topk8 -nocrypt"},
        {"rsa PKCS #1", Kind::rsa, "openssl rsa -traditional"},
        {"rsa PKCS #8", Kind::rsa, "openssl rsa -traditional"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        writeFile(keyFile(), key(c.key));
        EXPECT_EQ(CertificateAuthority::makeSSLServerBuilder()->privateKey().kind(), c.kind);
        EXPECT_EQ(text(CertificateAuthority::caPrivateKeyData()), toolExport(c.toolExport));
        EXPECT_EQ(readFile(keyFile()), key(c.key));
        EXPECT_TRUE(unusableFiles(directory()).empty());
    }
}

TEST_F(CertificateAuthorityTest, MovesAnUnusableKeyFileAsideAndStoresANewKey) {
    struct Case {
        const char* name;
        std::string contents;
    };
    const Case cases[] = {
        {"RSA key shorter than 2048 bits", key("rsa 1024")},
        {"P-384 key", key("p384")},
        {"encrypted key", key("p256 encrypted")},
        {"random bytes", std::string("\x8f\x02\xd1\x00\x37\xfe\x41", 7)},
        {"valid key after bytes that are not UTF-8", "\xff\xfe\n" + key("p256 PKCS #8")},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(directory());
        fs::create_directories(directory());
        writeFile(keyFile(), c.contents);
        const auto builder = CertificateAuthority::makeSSLServerBuilder();
        EXPECT_EQ(builder->privateKey().kind(), Kind::p256);
        EXPECT_EQ(CertificateAuthority::makeSSLServerBuilder()->privateKey().der(), builder->privateKey().der());
        const std::vector<fs::path> aside = unusableFiles(directory());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), c.contents);
    }

    // A key file that cannot be read at all, twice within one second: no earlier file is replaced.
    fs::remove_all(directory());
    fs::create_directories(keyFile() / "not a file");
    CertificateAuthority::makeSSLServerBuilder();
    fs::remove(keyFile());
    fs::create_directories(keyFile());
    CertificateAuthority::makeSSLServerBuilder();
    EXPECT_EQ(unusableFiles(directory()).size(), 2u);
    EXPECT_EQ(CertificateAuthority::makeSSLServerBuilder()->privateKey().kind(), Kind::p256);
}

TEST_F(CertificateAuthorityTest, AKeyThatCannotBeSavedFailsEveryOperation) {
    // The data directory would have to be made inside a regular file.
    writeFile(scratch_.path() / "file", std::string("x"));
    CertificateAuthority::setDataDirectory(scratch_.path() / "file" / "tarnwick");
    expectFailure<CertificateError::keyNotSaved>([] { CertificateAuthority::makeSSLServerBuilder(); });
    expectFailure<CertificateError::keyNotSaved>([] { CertificateAuthority::caCertificateData(); });
    expectFailure<CertificateError::keyNotSaved>([] { CertificateAuthority::caPrivateKeyData(); });
    expectFailure<CertificateError::keyNotSaved>([] { CertificateAuthority::resetCA(); });
    expectFailure<CertificateError::keyNotSaved>(
        [] { CertificateAuthority::importCAPrivateKey(keyBytes("p256 PKCS #8 DER")); });
}

TEST_F(CertificateAuthorityTest, ImportStoresOnlyP256KeysGivenInDER) {
    struct Case {
        const char* key;
    };
    for (const Case& c : {Case{"p256 PKCS #8 DER"}, Case{"p256 SEC 1 DER"}}) {
        SCOPED_TRACE(c.key);
        CertificateAuthority::resetCA();
        CertificateAuthority::importCAPrivateKey(keyBytes(c.key));
        EXPECT_EQ(modeOf(keyFile()), 0600u);
        EXPECT_TRUE(readFile(keyFile()).starts_with("-----BEGIN PRIVATE KEY-----\n"));
        EXPECT_EQ(CertificateAuthority::caPrivateKeyData(), keyBytes("p256 PKCS #8 DER"));
    }

    std::vector<std::uint8_t> trailing = keyBytes("p256 PKCS #8 DER");
    trailing.push_back(0);
    struct Refused {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Refused refused[] = {
        {"RSA key", keyBytes("rsa DER")},
        {"PEM text", keyBytes("p256 PKCS #8")},
        {"garbage", {0x30, 0x03, 0x02, 0x01}},
        {"trailing byte", trailing},
        {"empty", {}},
    };
    const std::string before = readFile(keyFile());
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        expectFailure<CertificateError::invalidImportedKey>([&] { CertificateAuthority::importCAPrivateKey(c.bytes); });
        EXPECT_EQ(readFile(keyFile()), before);
    }
}

TEST_F(CertificateAuthorityTest, ExportedCertificatesAreFreshlySignedForTheSameCA) {
    const fs::path first = scratch_.path() / "first.der";
    const fs::path second = scratch_.path() / "second.der";
    writeFile(first, CertificateAuthority::caCertificateData());
    writeFile(second, CertificateAuthority::caCertificateData());
    EXPECT_NE(readFile(first), readFile(second));
    const auto identity = [](const fs::path& file) {
        return runCommandChecked("openssl x509 -inform DER -noout -subject -issuer -pubkey -in " + file.string());
    };
    EXPECT_EQ(identity(first), identity(second));
    EXPECT_NE(identity(first).find("CN = Tarnwick CA"), std::string::npos);
    // The stored key is the certificate's key.
    EXPECT_EQ(runCommandChecked("openssl x509 -inform DER -noout -pubkey -in " + first.string()),
              runCommandChecked("openssl pkey -pubout -in " + keyFile().string()));
}

TEST_F(CertificateAuthorityTest, ResetReplacesTheKeyAndDeletesTheSecondKeyFile) {
    CertificateAuthority::resetCA();  // neither file exists yet
    const std::vector<std::uint8_t> firstKey = CertificateAuthority::caPrivateKeyData();
    writeFile(CertificateAuthority::caKeyP12Path(), std::string("p12"));
    const auto running = CertificateAuthority::makeSSLServerBuilder();

    CertificateAuthority::resetCA();
    EXPECT_FALSE(fs::exists(CertificateAuthority::caKeyP12Path()));
    EXPECT_EQ(modeOf(keyFile()), 0600u);
    EXPECT_NE(CertificateAuthority::caPrivateKeyData(), firstKey);
    // A builder made before the reset keeps signing with the old key.
    EXPECT_EQ(running->privateKey().der(), firstKey);
}

// Without the process-wide lock, several callers that find no key would each store a key of their own.
TEST_F(CertificateAuthorityTest, ConcurrentFirstUsesShareOneStoredKey) {
    std::vector<std::shared_ptr<const SSLServerBuilder>> builders(8);
    std::vector<std::thread> threads;
    for (auto& builder : builders) {
        threads.emplace_back([&builder] { builder = CertificateAuthority::makeSSLServerBuilder(); });
    }
    for (auto& thread : threads) thread.join();
    std::set<std::vector<std::uint8_t>> keys;
    for (const auto& builder : builders) keys.insert(builder->privateKey().der());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(*keys.begin(), CertificateAuthority::caPrivateKeyData());
}

}  // namespace
}  // namespace wirepath
