#pragma once
// Certificates made when a test runs: a CA and a leaf for "localhost" and 127.0.0.1 signed by it, each
// with a P-256 key, and helpers to write them as PEM for openssl(1) and SSL_CERT_FILE.

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace wirepath::test {

struct X509Deleter {
    void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
};
using CertificatePtr = std::unique_ptr<X509, X509Deleter>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;

inline void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

inline KeyPtr makeKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    return key;
}

inline void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

inline CertificatePtr makeCertificate(const std::string& commonName, EVP_PKEY* key, X509* issuer,
                                      EVP_PKEY* issuerKey, bool isCA, const char* subjectAltName) {
    CertificatePtr certificate(X509_new());
    X509* c = certificate.get();
    X509_set_version(c, 2);
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial++);
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 86400);
    X509_set_pubkey(c, key);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : c;
    if (isCA) {
        addExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(c, signer, NID_ext_key_usage, "serverAuth");
        addExtension(c, signer, NID_subject_alt_name, subjectAltName);
    }
    check(X509_sign(c, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "sign");
    return certificate;
}

struct TestAuthority {
    KeyPtr caKey = makeKey();
    // Distinct names, so that a second authority's CA is never taken for this one's issuer.
    CertificatePtr ca = makeCertificate("Wirepath Test CA " + std::to_string(reinterpret_cast<std::uintptr_t>(this)),
                                        caKey.get(), nullptr, nullptr, true, nullptr);
    KeyPtr leafKey = makeKey();
    CertificatePtr leaf = makeCertificate("localhost", leafKey.get(), ca.get(), caKey.get(), false,
                                          "DNS:localhost,IP:127.0.0.1");

    std::vector<X509*> chain() const { return {leaf.get(), ca.get()}; }
};

inline void writeCertificatePem(const std::filesystem::path& path, X509* certificate) {
    FILE* file = std::fopen(path.c_str(), "w");
    check(file != nullptr, "open");
    PEM_write_X509(file, certificate);
    std::fclose(file);
}

inline void writeKeyPem(const std::filesystem::path& path, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "w");
    check(file != nullptr, "open");
    PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
}

}  // namespace wirepath::test
