#pragma once
// Owning handles for the OpenSSL objects the certificate authority builds, and the text of OpenSSL's errors.

#include <memory>
#include <string>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace wirepath::openssl {

template <auto Free>
struct Deleter {
    template <class T>
    void operator()(T* object) const { Free(object); }
};

using EVPKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using EVPMDPtr = std::unique_ptr<EVP_MD, Deleter<EVP_MD_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using X509NamePtr = std::unique_ptr<X509_NAME, Deleter<X509_NAME_free>>;
using BIOPtr = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using BIGNUMPtr = std::unique_ptr<BIGNUM, Deleter<BN_free>>;
using ASN1IntegerPtr = std::unique_ptr<ASN1_INTEGER, Deleter<ASN1_INTEGER_free>>;

// Takes a new reference to a key or certificate that stays shared with its first owner.
EVPKeyPtr share(EVP_PKEY* key);
X509Ptr share(X509* certificate);

// Drains OpenSSL's error queue of this thread into one line, for the message of the error we throw.
std::string takeErrors();

}  // namespace wirepath::openssl
