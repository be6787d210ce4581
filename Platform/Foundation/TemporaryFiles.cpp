#include "Platform/Foundation/TemporaryFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace foundation {

namespace {

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Removes the directory when the process ends.
struct PrivateDirectory {
    std::filesystem::path path;

    PrivateDirectory() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = (base && *base == '/') ? base : "/tmp";
        pattern += "/tarnwick-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw FileWriteError("The temporary folder could not be created: " + std::string(std::strerror(errno)) + ".");
        path = pattern;
    }
    ~PrivateDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::filesystem::path& temporaryDirectory() {
    static const PrivateDirectory directory;
    return directory.path;
}

std::filesystem::path writeTemporaryFile(std::string_view name, const Data& bytes) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        throw FileWriteError("The file name " + quoted(name) + " is not valid.");
    const std::filesystem::path& directory = temporaryDirectory();
    const std::filesystem::path target = directory / std::string(name);
    std::string fresh = (directory / ".writing-XXXXXX").string();
    const int fd = ::mkostemp(fresh.data(), O_CLOEXEC);  // O_CREAT | O_EXCL, mode 0600
    if (fd < 0)
        throw FileWriteError("The file " + quoted(name) + " could not be saved: " + std::strerror(errno) + ".");
    std::size_t written = 0;
    int failure = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = n < 0 ? errno : EIO;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && ::rename(fresh.c_str(), target.c_str()) != 0) failure = errno;
    if (failure != 0) {
        ::unlink(fresh.c_str());
        throw FileWriteError("The file " + quoted(name) + " could not be saved: " + std::strerror(failure) + ".");
    }
    return target;
}

}  // namespace foundation
