#include "Platform/Documents/Trash.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <cstdlib>
#include <cstring>

#include "Platform/Documents/FileNames.h"

namespace documents {

namespace fs = std::filesystem;

namespace {

// The path as a URL's path: bytes other than unreserved characters and "/" escaped as %XX.
std::string escapedPath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char byte : path) {
        const auto c = static_cast<unsigned char>(byte);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            escaped += byte;
        } else {
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    return escaped;
}

std::string cannotTrash(const fs::path& item, const std::string& reason) {
    return "\"" + item.filename().string() + "\" could not be moved to the trash: " + reason + ".";
}

// Makes the folder (mode 0700) unless it is there; throws when it cannot be or is not a folder.
void makeFolder(const fs::path& folder, const fs::path& item) {
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
        std::error_code error;
        if (fs::is_directory(folder, error)) return;
        throw TrashError(cannotTrash(item, folder.string() + " is not a folder"));
    }
    throw TrashError(cannotTrash(item, folder.string() + ": " + std::strerror(errno)));
}

bool writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

// Takes the name in the trash by creating its info file exclusively: true when taken, false when the name is
// already used; throws when the file cannot be written.
bool reserve(const fs::path& infoFile, const std::string& text, const fs::path& item) {
    const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        throw TrashError(cannotTrash(item, std::strerror(errno)));
    }
    const bool written = writeAll(fd, text);
    const int failure = errno;
    ::close(fd);
    if (!written) {
        ::unlink(infoFile.c_str());
        throw TrashError(cannotTrash(item, std::strerror(failure)));
    }
    return true;
}

}  // namespace

fs::path homeTrashDirectory() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return fs::path(data) / "Trash";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/") / ".local" / "share" / "Trash";
}

std::string trashInfo(const fs::path& originalPath, std::time_t deleted) {
    std::tm local{};
    ::localtime_r(&deleted, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + escapedPath(originalPath.string()) + "\nDeletionDate=" + date + "\n";
}

fs::path moveToTrash(const fs::path& item, const fs::path& trash) {
    struct stat info {};
    if (::lstat(item.c_str(), &info) != 0) {
        throw TrashError(cannotTrash(item, errno == ENOENT ? std::string("it does not exist") : std::strerror(errno)));
    }
    const fs::path original = fs::absolute(item).lexically_normal();
    const fs::path files = trash / "files", infos = trash / "info";
    // The data home itself may not be there yet.
    std::error_code ignored;
    if (!fs::exists(trash.parent_path(), ignored)) {
        fs::create_directories(trash.parent_path(), ignored);
        ::chmod(trash.parent_path().c_str(), 0700);
    }
    for (const fs::path& folder : {trash, files, infos}) makeFolder(folder, item);
    const std::string text = trashInfo(original, std::time(nullptr));
    for (int number = 1; number < 10000; ++number) {
        const std::string name = numberedName(original.filename(), number).string();
        const fs::path infoFile = infos / (name + ".trashinfo");
        if (!reserve(infoFile, text, item)) continue;
        const fs::path destination = files / name;
        const int error = renameWithoutReplacing(item, destination);
        if (error == 0) return destination;
        if (error == EEXIST || error == ENOTEMPTY) {
            ::unlink(infoFile.c_str());
            continue;
        }
        if (error != EXDEV) {
            ::unlink(infoFile.c_str());
            throw TrashError(cannotTrash(item, std::strerror(error)));
        }
        // Another file system: a copy (links copied as links), then the item is removed.
        std::error_code failure;
        if (fs::exists(fs::symlink_status(destination, failure))) {
            ::unlink(infoFile.c_str());
            continue;
        }
        fs::copy(item, destination, fs::copy_options::recursive | fs::copy_options::copy_symlinks, failure);
        if (failure) {
            fs::remove_all(destination, ignored);
            ::unlink(infoFile.c_str());
            throw TrashError(cannotTrash(item, failure.message()));
        }
        fs::remove_all(item, failure);
        if (failure) {
            throw TrashError("\"" + item.filename().string() + "\" was copied to the trash but could not be removed: " +
                             failure.message() + ".");
        }
        return destination;
    }
    throw TrashError(cannotTrash(item, "the trash holds too many items of that name"));
}

}  // namespace documents
