#include "Platform/Documents/CacheFolderDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace documents {

CacheFolderDocument::CacheFolderDocument(std::filesystem::path package)
    : package_(std::move(package)), worker_([this] { run(); }) {}

CacheFolderDocument::~CacheFolderDocument() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void CacheFolderDocument::performAsynchronousFileAccess(std::function<void()> work) {
    {
        std::lock_guard guard(lock_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_all();
}

void CacheFolderDocument::run() {
    while (true) {
        std::function<void()> work;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
    }
}

void CacheFolderDocument::readCacheFile(const std::string& name,
                                        const std::function<void(std::optional<foundation::Data>)>& completion) {
    // A child's name is one path component.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        completion(std::nullopt);
        return;
    }
    // Neither the "cache" folder nor the file is reached through a link.
    const int package = ::open(package_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int cache = package < 0 ? -1 : ::openat(package, "cache", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int fd = cache < 0 ? -1 : ::openat(cache, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (package >= 0) ::close(package);
    if (cache >= 0) ::close(cache);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) ::close(fd);
        completion(std::nullopt);
        return;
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
            completion(std::nullopt);
            return;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    completion(std::move(bytes));
}

}  // namespace documents
