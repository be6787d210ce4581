#include "App/Capture/FileCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "App/Capture/Directories.h"

namespace tarn {

foundation::Data FileCache::read(const foundation::UUID& uuid) const {
    // A regular file only: a link is not followed, and a pipe standing there is not waited on.
    const int fd = ::open(url(uuid).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw CacheError();
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw CacheError();
    }
    foundation::Data bytes;
    if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    while (true) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            throw CacheError();
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

void FileCache::remove(const foundation::UUID& uuid) const {
    const auto path = url(uuid);
    if (!std::filesystem::remove(path))
        throw std::filesystem::filesystem_error("cannot remove body file", path,
                                                std::make_error_code(std::errc::no_such_file_or_directory));
}

bool FileCache::write(const foundation::UUID& uuid, const foundation::Data& bytes) const {
    std::error_code error;
    if (!std::filesystem::exists(cacheURL_, error)) {
        if (createPrivateDirectories(cacheURL_)) return false;
    }
    const auto path = url(uuid);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool ok = ::close(fd) == 0 && written == bytes.size();
    if (!ok) ::unlink(path.c_str());
    return ok;
}

}  // namespace tarn
