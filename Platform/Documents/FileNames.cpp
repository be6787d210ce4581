#include "Platform/Documents/FileNames.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <string>

namespace documents {

namespace fs = std::filesystem;

int renameWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return errno;
    // A file system without the flag: the folder is the user's own, so a check first is enough there.
    std::error_code error;
    if (fs::exists(fs::symlink_status(to, error))) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

fs::path numberedName(const fs::path& name, int number) {
    if (number == 1) return name;
    return name.stem().string() + " " + std::to_string(number) + name.extension().string();
}

}  // namespace documents
