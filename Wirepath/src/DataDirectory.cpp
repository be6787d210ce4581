#include "DataDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wirepath {
namespace {

constexpr const char* kProgramFolder = "tarnwick";

std::filesystem::path homeDirectory(const char* home) {
    if (home != nullptr && *home != '\0') return home;
    // A service started without HOME still has an account entry.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

struct Location {
    std::mutex mutex;
    std::optional<std::filesystem::path> directory;
};

Location& location() {
    static Location shared;
    return shared;
}

}  // namespace

std::filesystem::path defaultDataDirectory(const char* xdgDataHome, const char* home) {
    // Relative values are invalid by the base-directory convention and are ignored.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
        return std::filesystem::path(xdgDataHome) / kProgramFolder;
    }
    return homeDirectory(home) / ".local" / "share" / kProgramFolder;
}

std::filesystem::path userDataDirectory() {
    Location& shared = location();
    std::lock_guard lock(shared.mutex);
    if (!shared.directory) {
        shared.directory = defaultDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        createPrivateDirectory(*shared.directory);
    }
    return *shared.directory;
}

void setUserDataDirectory(std::filesystem::path directory) {
    Location& shared = location();
    std::lock_guard lock(shared.mutex);
    createPrivateDirectory(directory);
    shared.directory = std::move(directory);
}

std::error_code createPrivateDirectory(const std::filesystem::path& directory) {
    std::error_code error;
    if (directory.has_parent_path()) {
        std::filesystem::create_directories(directory.parent_path(), error);
        if (error) return error;
    }
    if (::mkdir(directory.c_str(), 0700) == 0) {
        // A umask that takes owner bits away would leave the directory unusable.
        ::chmod(directory.c_str(), 0700);
        return {};
    }
    const int mkdirError = errno;
    if (mkdirError != EEXIST) return std::error_code(mkdirError, std::generic_category());
    if (std::filesystem::is_directory(directory, error)) return {};
    return error ? error : std::make_error_code(std::errc::not_a_directory);
}

}  // namespace wirepath
