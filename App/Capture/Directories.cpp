#include "App/Capture/Directories.h"

#include <sys/stat.h>

#include <cerrno>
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

std::error_code createPrivateDirectories(const std::filesystem::path& directory) {
    std::error_code error;
    if (directory.empty() || std::filesystem::is_directory(directory, error)) return {};
    const auto parent = directory.parent_path();
    if (parent != directory) {
        if (const auto failure = createPrivateDirectories(parent)) return failure;
    }
    if (::mkdir(directory.c_str(), 0700) == 0) {
        // A umask that takes owner bits away would leave the directory unusable.
        ::chmod(directory.c_str(), 0700);
        return {};
    }
    const int made = errno;
    if (made == EEXIST && std::filesystem::is_directory(directory, error)) return {};
    return std::error_code(made == EEXIST ? ENOTDIR : made, std::generic_category());
}

}  // namespace tarn
