#include "OpenSSLHandles.h"

#include <openssl/err.h>

namespace wirepath::openssl {

EVPKeyPtr share(EVP_PKEY* key) {
    EVP_PKEY_up_ref(key);
    return EVPKeyPtr(key);
}

X509Ptr share(X509* certificate) {
    X509_up_ref(certificate);
    return X509Ptr(certificate);
}

std::string takeErrors() {
    std::string text;
    while (unsigned long code = ERR_get_error()) {
        char line[256];
        ERR_error_string_n(code, line, sizeof line);
        if (!text.empty()) text += "; ";
        text += line;
    }
    return text.empty() ? "no detail from OpenSSL" : text;
}

}  // namespace wirepath::openssl
