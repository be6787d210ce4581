#include "App/Capture/Directories.h"

#include <cstdlib>
#include <stdexcept>

namespace tarn {
namespace {

std::filesystem::path home() {
    const char* value = std::getenv("HOME");
    if (!value || !*value) throw std::runtime_error("HOME is not set: the app's directories cannot be found");
    return value;
}

std::filesystem::path fromEnvironment(const char* name, const char* fallbackUnderHome) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
    return home() / fallbackUnderHome;
}

}  // namespace

const std::filesystem::path& appGroupDataDirectoryURL() {
    static const std::filesystem::path url =
        fromEnvironment("XDG_DATA_HOME", ".local/share") / "tarnwick" / appGroupIdentifier / "data";
    return url;
}

const std::filesystem::path& cachesDirectoryURL() {
    static const std::filesystem::path url = fromEnvironment("XDG_CACHE_HOME", ".cache") / "tarnwick";
    return url;
}

std::filesystem::path documentsDirectoryURL() { return fromEnvironment("XDG_DOCUMENTS_DIR", "Documents"); }

}  // namespace tarn
