#pragma once
// The authorities this machine trusts for TLS, as a device's trust settings are: the system's store (OpenSSL's
// default paths, which SSL_CERT_FILE and SSL_CERT_DIR replace) and the app's own folder of trusted certificates,
// where a person puts an authority of their own (a private CA of a development server, say) as a PEM file. The
// proxy's verification of the servers it connects to, the request editor's connections and the install guide's
// trust check all read the same two.

#include <openssl/x509.h>

#include <filesystem>

namespace foundation {

// $XDG_DATA_HOME/tarnwick/trusted, else ~/.local/share/tarnwick/trusted; read each time (the variables may change).
std::filesystem::path trustedFolder();

// Adds every certificate of the regular files in the folder; a file that does not read, or a missing folder,
// adds nothing.
void addTrustedFolder(X509_STORE* store, const std::filesystem::path& folder);

// The system's store and the trusted folder, into `store`. A system store that cannot be read adds nothing (and
// leaves no error queued): what is not trusted then fails verification, which says so.
void addDefaultTrust(X509_STORE* store);

}  // namespace foundation
