#include "SSLServerBuilder.h"

#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include <arpa/inet.h>
#include <openssl/rand.h>

#include <wirepath/CertificateAuthority.h>
#include <wirepath/ProxyError.h>

#include "net/TlsContext.h"
#include "net/TlsHandler.h"

namespace wirepath {
namespace {

constexpr long kBackdateSeconds = 1209600;        // 14 days, for clients whose clocks run behind
constexpr long kCALifetimeSeconds = 630720000;    // 7300 days
constexpr long kLeafLifetimeSeconds = 31536000;   // 365 days
constexpr std::size_t kMaximumHostLength = 253;   // the longest DNS name in text form

using BasicConstraintsPtr = std::unique_ptr<BASIC_CONSTRAINTS, openssl::Deleter<BASIC_CONSTRAINTS_free>>;
using BitStringPtr = std::unique_ptr<ASN1_BIT_STRING, openssl::Deleter<ASN1_BIT_STRING_free>>;
using ExtendedKeyUsagePtr = std::unique_ptr<EXTENDED_KEY_USAGE, openssl::Deleter<EXTENDED_KEY_USAGE_free>>;
using GeneralNamesPtr = std::unique_ptr<GENERAL_NAMES, openssl::Deleter<GENERAL_NAMES_free>>;
using GeneralNamePtr = std::unique_ptr<GENERAL_NAME, openssl::Deleter<GENERAL_NAME_free>>;

void require(bool done) {
    if (!done) throw std::system_error(CertificateError::certificateNotBuilt, openssl::takeErrors());
}

using NameAttributes = std::initializer_list<std::pair<int, std::string_view>>;

// One attribute per relative distinguished name, each a UTF8String whatever its characters.
void addNameEntries(X509_NAME* name, NameAttributes attributes) {
    for (const auto& [nid, value] : attributes) {
        X509_NAME_ENTRY* entry = X509_NAME_ENTRY_create_by_NID(
            nullptr, nid, V_ASN1_UTF8STRING, reinterpret_cast<const unsigned char*>(value.data()),
            static_cast<int>(value.size()));
        const bool added = entry != nullptr && X509_NAME_add_entry(name, entry, -1, 0) == 1;
        X509_NAME_ENTRY_free(entry);
        require(added);
    }
}

openssl::X509NamePtr makeName(NameAttributes attributes) {
    openssl::X509NamePtr name(X509_NAME_new());
    require(name != nullptr);
    addNameEntries(name.get(), attributes);
    // Encoding now fills the name's cached DER, so later copies only read it, from any thread.
    require(i2d_X509_NAME(name.get(), nullptr) > 0);
    return name;
}

openssl::ASN1IntegerPtr randomSerialNumber() {
    std::array<std::uint8_t, 20> bytes{};
    require(RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1);
    return serialNumber(bytes);
}

void addExtension(X509* certificate, int nid, void* value, bool isCritical) {
    require(X509_add1_ext_i2d(certificate, nid, value, isCritical ? 1 : 0, X509V3_ADD_DEFAULT) == 1);
}

// Version, serial, validity from one reading of the clock, issuer and public key. The subject starts empty.
openssl::X509Ptr startCertificate(EVP_PKEY* publicKey, long lifetimeSeconds) {
    openssl::X509Ptr certificate(X509_new());
    require(certificate != nullptr);
    const std::time_t now = std::time(nullptr);
    require(X509_set_version(certificate.get(), X509_VERSION_3) == 1 &&
            X509_set_serialNumber(certificate.get(), randomSerialNumber().get()) == 1 &&
            ASN1_TIME_adj(X509_getm_notBefore(certificate.get()), now, 0, -kBackdateSeconds) != nullptr &&
            ASN1_TIME_adj(X509_getm_notAfter(certificate.get()), now, 0, lifetimeSeconds) != nullptr &&
            X509_set_issuer_name(certificate.get(), SSLServerBuilder::caName()) == 1 &&
            X509_set_pubkey(certificate.get(), publicKey) == 1);
    return certificate;
}

// The CA's EC public key, rebuilt from the CA certificate as a key of OpenSSL's built-in kind rather than a
// provider's. X509_set_pubkey encodes such a key directly, while a provider key goes through an encoder and
// a decoder that OpenSSL 3.0 looks up afresh each time: most of the cost of a leaf. Empty for an RSA key,
// which keeps the provider key.
openssl::EVPKeyPtr directlyEncodedPublicKey(const X509* ca) {
    ASN1_OBJECT* keyType = nullptr;
    const unsigned char* point = nullptr;
    int pointLength = 0;
    X509_ALGOR* algorithm = nullptr;
    if (X509_PUBKEY_get0_param(&keyType, &point, &pointLength, &algorithm, X509_get_X509_PUBKEY(ca)) != 1 ||
        OBJ_obj2nid(keyType) != NID_X9_62_id_ecPublicKey) {
        return nullptr;
    }
    int parameterType = V_ASN1_UNDEF;
    const void* curve = nullptr;
    X509_ALGOR_get0(nullptr, &parameterType, &curve, algorithm);
    if (parameterType != V_ASN1_OBJECT) return nullptr;
    // ECParameters naming a curve are the DER of the curve's identifier.
    unsigned char* parameters = nullptr;
    const int parametersLength = i2d_ASN1_OBJECT(static_cast<const ASN1_OBJECT*>(curve), &parameters);
    if (parametersLength <= 0) return nullptr;
    const unsigned char* cursor = parameters;
    openssl::EVPKeyPtr key(d2i_KeyParams(EVP_PKEY_EC, nullptr, &cursor, parametersLength));
    OPENSSL_free(parameters);
    EVP_PKEY* withPoint = key.get();
    cursor = point;
    if (key == nullptr || d2i_PublicKey(EVP_PKEY_EC, &withPoint, &cursor, pointLength) == nullptr) return nullptr;
    return key;
}

void signCertificate(X509* certificate, const CAPrivateKey& key, const EVP_MD* sha256) {
    require(X509_sign(certificate, key.key(), sha256) > 0);
}

// Reloads a certificate from its DER: the reloaded object keeps that encoding, so sharing it between
// threads never re-encodes it. Only the CA certificate is shared; a leaf serves one connection, and
// skipping its reload saves a key decoding on every intercepted connection.
openssl::X509Ptr reloaded(const X509* certificate) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    require(length > 0);
    const unsigned char* cursor = der;
    openssl::X509Ptr loaded(d2i_X509(nullptr, &cursor, length));
    OPENSSL_free(der);
    require(loaded != nullptr);
    return loaded;
}

// The address bytes of an IP literal, bare or (IPv6) in brackets; empty for any other host.
std::string ipAddressBytes(std::string_view host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        if (host.find(':') == std::string_view::npos) return {};
    }
    const std::string text(host);
    unsigned char address[16];
    if (inet_pton(AF_INET, text.c_str(), address) == 1) return std::string(reinterpret_cast<char*>(address), 4);
    if (inet_pton(AF_INET6, text.c_str(), address) == 1) return std::string(reinterpret_cast<char*>(address), 16);
    return {};
}

void pushName(GENERAL_NAMES* names, int type, int stringType, std::string_view value) {
    GeneralNamePtr name(GENERAL_NAME_new());
    ASN1_STRING* string = ASN1_STRING_type_new(stringType);
    require(name != nullptr && string != nullptr);
    GENERAL_NAME_set0_value(name.get(), type, string);
    require(ASN1_STRING_set(string, value.data(), static_cast<int>(value.size())) == 1);
    require(sk_GENERAL_NAME_push(names, name.get()) > 0);
    name.release();
}

}  // namespace

openssl::ASN1IntegerPtr serialNumber(const std::array<std::uint8_t, 20>& randomBytes) {
    // BN_bin2bn reads the bytes as an unsigned big-endian number, leading zeros and all, and the INTEGER
    // made from it is positive, with the 0x00 octet DER needs in front of a high first byte.
    openssl::BIGNUMPtr number(BN_bin2bn(randomBytes.data(), static_cast<int>(randomBytes.size()), nullptr));
    require(number != nullptr);
    openssl::ASN1IntegerPtr serial(BN_to_ASN1_INTEGER(number.get(), nullptr));
    require(serial != nullptr);
    return serial;
}

bool isCertificateHostName(std::string_view host) {
    if (host.empty() || host.size() > kMaximumHostLength) return false;
    for (const char c : host) {
        if (c < '!' || c > '~') return false;
    }
    return true;
}

const X509_NAME* SSLServerBuilder::caName() {
    static const openssl::X509NamePtr name = makeName({
        {NID_organizationName, "Tarnwick CA"},
        {NID_organizationalUnitName, "Tarnwick CA"},
        {NID_commonName, "Tarnwick CA"},
    });
    return name.get();
}

SSLServerBuilder::SSLServerBuilder(PrivateKey privateKey)
    : privateKey_(std::move(privateKey)), sha256_(EVP_MD_fetch(nullptr, "SHA256", nullptr)) {
    require(sha256_ != nullptr);
    caCert_ = makeCACertificate();
    leafPublicKey_ = directlyEncodedPublicKey(caCert_.get());
    if (leafPublicKey_ == nullptr) leafPublicKey_ = openssl::share(privateKey_.key());
}

openssl::X509Ptr SSLServerBuilder::makeCACertificate() const {
    openssl::X509Ptr certificate = startCertificate(privateKey_.key(), kCALifetimeSeconds);
    require(X509_set_subject_name(certificate.get(), caName()) == 1);

    BasicConstraintsPtr constraints(BASIC_CONSTRAINTS_new());
    require(constraints != nullptr);
    constraints->ca = 0xFF;
    addExtension(certificate.get(), NID_basic_constraints, constraints.get(), true);

    BitStringPtr usage(ASN1_BIT_STRING_new());
    require(usage != nullptr && ASN1_BIT_STRING_set_bit(usage.get(), 5, 1) == 1);  // bit 5: keyCertSign
    addExtension(certificate.get(), NID_key_usage, usage.get(), false);

    signCertificate(certificate.get(), privateKey_, sha256_.get());
    return reloaded(certificate.get());
}

openssl::X509Ptr SSLServerBuilder::makeLeafCertificate(std::string_view host) const {
    if (!isCertificateHostName(host)) {
        throw std::system_error(CertificateError::invalidHostName, "\"" + std::string(host.substr(0, 64)) + "\"");
    }
    openssl::X509Ptr certificate = startCertificate(leafPublicKey_.get(), kLeafLifetimeSeconds);
    // Filled in place: a name made apart would be copied into the certificate, an encoding and a decoding.
    addNameEntries(X509_get_subject_name(certificate.get()), {
        {NID_organizationName, "Tarnwick"},
        {NID_organizationalUnitName, "Tarnwick"},
        {NID_commonName, host},
    });

    ExtendedKeyUsagePtr purposes(sk_ASN1_OBJECT_new_null());
    require(purposes != nullptr && sk_ASN1_OBJECT_push(purposes.get(), OBJ_nid2obj(NID_server_auth)) > 0);
    addExtension(certificate.get(), NID_ext_key_usage, purposes.get(), false);

    // Clients match an address only against iPAddress entries, so an IP literal gets one besides its dNSName.
    GeneralNamesPtr names(sk_GENERAL_NAME_new_null());
    require(names != nullptr);
    pushName(names.get(), GEN_DNS, V_ASN1_IA5STRING, host);
    if (const std::string address = ipAddressBytes(host); !address.empty()) {
        pushName(names.get(), GEN_IPADD, V_ASN1_OCTET_STRING, address);
    }
    addExtension(certificate.get(), NID_subject_alt_name, names.get(), false);

    signCertificate(certificate.get(), privateKey_, sha256_.get());
    return certificate;
}

ServerIdentity SSLServerBuilder::makeServerIdentity(std::string_view host) const {
    return {makeLeafCertificate(host), openssl::share(caCert_.get()), openssl::share(privateKey_.key())};
}

foundation::Data SSLServerBuilder::caCertificateData() const {
    unsigned char* der = nullptr;
    const int length = i2d_X509(caCert_.get(), &der);
    if (length <= 0) throw std::system_error(ProxyError::noCaCertData, openssl::takeErrors());
    foundation::Data bytes(der, der + length);
    OPENSSL_free(der);
    return bytes;
}

std::shared_ptr<TlsHandler> SSLServerBuilder::makeServerHandler(std::string_view host) const {
    const ServerIdentity identity = makeServerIdentity(host);
    const auto chain = identity.chain();
    return TlsHandler::server(TlsContext::server(chain, identity.key.get()));
}

}  // namespace wirepath
