#include <wirepath/CertificateAuthority.h>

#include <mutex>
#include <string>

#include "CAKeyFile.h"
#include "CAPrivateKey.h"
#include "DataDirectory.h"
#include "SSLServerBuilder.h"

namespace wirepath {
namespace {

class CertificateErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "wirepath.certificate"; }
    std::string message(int value) const override {
        switch (static_cast<CertificateError>(value)) {
            case CertificateError::invalidHostName: return "The host name cannot be put in a certificate";
            case CertificateError::keyGenerationFailed: return "The certificate authority's key could not be made";
            case CertificateError::keyNotSaved: return "The certificate authority's key could not be saved";
            case CertificateError::unusableKeyNotMoved:
                return "The unusable certificate authority key file could not be moved aside";
            case CertificateError::invalidImportedKey: return "The data is not a P-256 private key in DER";
            case CertificateError::certificateNotBuilt: return "The certificate could not be built";
            case CertificateError::keyNotEncoded: return "The certificate authority's key could not be encoded";
        }
        return "Unknown certificate error";
    }
};

// Creating, importing, exporting and resetting the key exclude each other within the process, so that no
// two of them create keys at once and every builder's key is the one stored.
std::mutex& operationsLock() {
    static std::mutex lock;
    return lock;
}

std::string describe(const std::filesystem::path& file, std::error_code error) {
    return file.string() + ": " + error.message();
}

void storeKey(const std::filesystem::path& file, const CAPrivateKey& key) {
    if (const std::error_code error = writeKeyFile(file, key.pem())) {
        throw std::system_error(CertificateError::keyNotSaved, describe(file, error));
    }
}

// The caller holds operationsLock().
std::shared_ptr<const SSLServerBuilder> loadOrCreateBuilder() {
    const std::filesystem::path file = CertificateAuthority::caKeyPEMPath();
    const KeyFileContents contents = readKeyFile(file);
    if (contents.status == KeyFileContents::Status::read) {
        if (std::optional<CAPrivateKey> key = CAPrivateKey::fromPEM(contents.bytes)) {
            return std::make_shared<const SSLServerBuilder>(std::move(*key));
        }
    }
    // Keep what the user may still want, such as a key in a form we do not read.
    if (contents.status != KeyFileContents::Status::missing) {
        if (const std::error_code error = moveKeyFileAside(file)) {
            throw std::system_error(CertificateError::unusableKeyNotMoved, describe(file, error));
        }
    }
    CAPrivateKey key = CAPrivateKey::generateP256();
    auto builder = std::make_shared<const SSLServerBuilder>(key);
    storeKey(file, key);
    return builder;
}

}  // namespace

const std::error_category& certificateErrorCategory() {
    static const CertificateErrorCategory category;
    return category;
}

std::error_code make_error_code(CertificateError error) {
    return {static_cast<int>(error), certificateErrorCategory()};
}

std::shared_ptr<const SSLServerBuilder> CertificateAuthority::makeSSLServerBuilder() {
    std::lock_guard lock(operationsLock());
    return loadOrCreateBuilder();
}

std::vector<std::uint8_t> CertificateAuthority::caCertificateData() {
    std::lock_guard lock(operationsLock());
    return loadOrCreateBuilder()->caCertificateData();
}

std::vector<std::uint8_t> CertificateAuthority::caPrivateKeyData() {
    std::lock_guard lock(operationsLock());
    return loadOrCreateBuilder()->privateKey().der();
}

void CertificateAuthority::importCAPrivateKey(std::span<const std::uint8_t> der) {
    std::optional<CAPrivateKey> key = CAPrivateKey::p256FromDER(der);
    if (!key) throw std::system_error(CertificateError::invalidImportedKey);
    std::lock_guard lock(operationsLock());
    storeKey(caKeyPEMPath(), *key);
}

void CertificateAuthority::resetCA() {
    std::lock_guard lock(operationsLock());
    std::error_code ignored;
    std::filesystem::remove(caKeyPEMPath(), ignored);
    std::filesystem::remove(caKeyP12Path(), ignored);
    loadOrCreateBuilder();
}

std::filesystem::path CertificateAuthority::caDirectory() { return userDataDirectory(); }

std::filesystem::path CertificateAuthority::caKeyPEMPath() { return caDirectory() / "keypair.pem"; }

std::filesystem::path CertificateAuthority::caKeyP12Path() { return caDirectory() / "keypair.p12"; }

void CertificateAuthority::setDataDirectory(std::filesystem::path directory) {
    std::lock_guard lock(operationsLock());
    setUserDataDirectory(std::move(directory));
}

}  // namespace wirepath
