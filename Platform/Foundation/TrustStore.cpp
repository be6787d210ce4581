#include "Platform/Foundation/TrustStore.h"

#include <openssl/err.h>

#include <cstdlib>

namespace foundation {

std::filesystem::path trustedFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = data && *data ? std::filesystem::path(data)
                                                     : std::filesystem::path(home && *home ? home : "/") / ".local/share";
    return base / "tarnwick" / "trusted";
}

void addTrustedFolder(X509_STORE* store, const std::filesystem::path& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error)) continue;
        if (X509_STORE_load_file(store, entry.path().c_str()) != 1) ERR_clear_error();
    }
}

void addDefaultTrust(X509_STORE* store) {
    if (X509_STORE_set_default_paths(store) != 1) ERR_clear_error();
    addTrustedFolder(store, trustedFolder());
}

}  // namespace foundation
