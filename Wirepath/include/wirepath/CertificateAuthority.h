#pragma once
// The engine's certificate authority: its private key, kept in "keypair.pem" in the user's data directory,
// and the host's operations on it. The CA certificate is never stored: every builder signs it afresh from
// the key. The operations are synchronous and exclude each other within the process.
//
// Failures are thrown as std::system_error carrying a CertificateError or a ProxyError; the message names the
// file and the system's reason where there is one.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

namespace wirepath {

class SSLServerBuilder;

enum class CertificateError {
    invalidHostName = 1,    // a name that cannot go into a certificate
    keyGenerationFailed,
    keyNotSaved,            // a new or imported key could not be written to the key file
    unusableKeyNotMoved,    // an unusable key file could not be moved out of the way
    invalidImportedKey,     // the bytes to import are no P-256 private key in DER
    certificateNotBuilt,    // building, signing or encoding a certificate failed
    keyNotEncoded,
};

const std::error_category& certificateErrorCategory();
std::error_code make_error_code(CertificateError error);

class CertificateAuthority {
public:
    // A builder over the stored key. A missing key file gets a new P-256 key; an unusable one is first
    // moved aside to "keypair.pem.unusable-<UTC time>". Throws when the new key cannot be saved or the
    // CA certificate cannot be built, so no caller ever works with a key that is not stored.
    static std::shared_ptr<const SSLServerBuilder> makeSSLServerBuilder();

    // A newly signed CA certificate in DER (serial and validity differ from call to call).
    static std::vector<std::uint8_t> caCertificateData();

    // The CA key in DER: PKCS #8 for a P-256 key, PKCS #1 for an RSA key.
    static std::vector<std::uint8_t> caPrivateKeyData();

    // Stores a P-256 private key given in DER (PKCS #8 or SEC 1). Anything else is refused and the key
    // file stays as it was.
    static void importCAPrivateKey(std::span<const std::uint8_t> der);

    // Deletes the key files and stores a new P-256 key.
    static void resetCA();

    // The CA directory: the user's data directory, "$XDG_DATA_HOME/tarnwick" or else
    // "~/.local/share/tarnwick", unless the host set another. Created with mode 0700 on first use.
    static std::filesystem::path caDirectory();
    static std::filesystem::path caKeyPEMPath();
    // Only deleted by the reset; nothing reads or writes it.
    static std::filesystem::path caKeyP12Path();

    // Lets the host (or a test) keep the CA somewhere else. Takes effect for every later operation.
    static void setDataDirectory(std::filesystem::path directory);
};

}  // namespace wirepath

template <>
struct std::is_error_code_enum<wirepath::CertificateError> : std::true_type {};
