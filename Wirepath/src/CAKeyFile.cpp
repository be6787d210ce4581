#include "CAKeyFile.h"

#include <cerrno>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DataDirectory.h"
#include "Platform/Foundation/DurableFile.h"

namespace wirepath {
namespace {

// Far beyond any PEM key; a larger file is not read into memory.
constexpr off_t kLargestKeyFile = 1 << 20;

std::error_code lastError() { return {errno, std::generic_category()}; }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

std::string utcTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// rename(2) that fails with EEXIST instead of replacing an existing target.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return -1;
    // The file system cannot refuse to replace; the caller holds the lock, so checking first suffices.
    if (::access(to.c_str(), F_OK) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

}  // namespace

KeyFileContents readKeyFile(const std::filesystem::path& file) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // ENOTDIR: a path component is a file, so there is no key file to keep.
        const bool isMissing = errno == ENOENT || errno == ENOTDIR;
        return {isMissing ? KeyFileContents::Status::missing : KeyFileContents::Status::unreadable, {}};
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kLargestKeyFile) {
        return {KeyFileContents::Status::unreadable, {}};
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            return {KeyFileContents::Status::unreadable, {}};
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
        if (bytes.size() > static_cast<std::size_t>(kLargestKeyFile)) return {KeyFileContents::Status::unreadable, {}};
    }
    return {KeyFileContents::Status::read, std::move(bytes)};
}

std::error_code writeKeyFile(const std::filesystem::path& file, std::string_view bytes) {
    createPrivateDirectory(file.parent_path());
    try {
        foundation::replaceDurably(file, bytes.data(), bytes.size(), 0600);
    } catch (const std::filesystem::filesystem_error& error) {
        return error.code();
    }
    return {};
}

std::error_code moveKeyFileAside(const std::filesystem::path& file) {
    const std::string base = file.string() + ".unusable-" + utcTimestamp();
    std::string target = base;
    for (int attempt = 2; renameWithoutReplacing(file, target) != 0; ++attempt) {
        if (errno != EEXIST) return lastError();
        target = base + "-" + std::to_string(attempt);
    }
    return {};
}

}  // namespace wirepath
