#include "Platform/Foundation/DurableFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace foundation {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLargestWrite = 1 << 20;
constexpr const char* kSuffix = ".partial";

std::mutex hookLock;
std::shared_ptr<const ReplacementHook> installedHook;

int runHook(ReplacementStep step, const std::string& name, std::size_t written) {
    std::shared_ptr<const ReplacementHook> hook;
    {
        std::lock_guard guard(hookLock);
        hook = installedHook;
    }
    return hook && *hook ? (*hook)(step, name, written) : 0;
}

std::string randomHex() {
    std::uint64_t value = 0;
    for (std::size_t got = 0; got < sizeof value;) {
        const ssize_t n = ::getrandom(reinterpret_cast<char*>(&value) + got, sizeof value - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::system_error(errno, std::generic_category(), "getrandom");
        got += static_cast<std::size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (auto& c : text) {
        c = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

bool isOneComponent(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

DurableReplacement::DurableReplacement(int folder, std::string name, fs::path shown, mode_t mode)
    : folder_(folder), name_(std::move(name)), shown_(std::move(shown)) {
    create(mode);
}

DurableReplacement::DurableReplacement(const fs::path& target, mode_t mode) : shown_(target) {
    name_ = target.filename().string();
    if (!isOneComponent(name_)) fail(EINVAL);
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    folder_ = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) fail(errno);
    ownsFolder_ = true;
    try {
        create(mode);
    } catch (...) {
        ::close(folder_);
        throw;
    }
}

void DurableReplacement::create(mode_t mode) {
    if (!isOneComponent(name_)) fail(EINVAL);
    for (int attempt = 0;; ++attempt) {
        temporary_ = "." + name_ + "." + randomHex() + kSuffix;
        fd_ = ::openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ >= 0) break;
        if (errno != EEXIST || attempt == 16) {
            temporary_.clear();
            fail(errno);
        }
    }
    // The mode asked for, whatever the process's umask left of it.
    if (::fchmod(fd_, mode) != 0) fail(errno);
    if (const int error = runHook(ReplacementStep::created, name_, 0)) fail(error);
}

DurableReplacement::~DurableReplacement() {
    discard();
    if (ownsFolder_ && folder_ >= 0) ::close(folder_);
}

void DurableReplacement::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!committed_ && !temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
}

void DurableReplacement::fail(int error) {
    discard();
    throw fs::filesystem_error("cannot write", shown_, std::error_code(error ? error : EIO, std::generic_category()));
}

void DurableReplacement::write(const void* bytes, std::size_t size) {
    if (fd_ < 0) fail(EBADF);
    const auto* at = static_cast<const char*>(bytes);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = -1;
        if (const int injected = runHook(ReplacementStep::writing, name_, written_)) errno = injected;
        else n = ::write(fd_, at + done, std::min(size - done, kLargestWrite));
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing is a device that takes nothing more.
        if (n <= 0) fail(n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
        written_ += static_cast<std::size_t>(n);
    }
}

void DurableReplacement::write(std::span<const std::span<const std::uint8_t>> parts) {
    if (fd_ < 0) fail(EBADF);
    std::vector<iovec> runs;
    std::size_t next = 0, skip = 0;  // the first part not written whole, and how much of it is
    while (true) {
        runs.clear();
        std::size_t bytes = 0;
        for (std::size_t i = next; i < parts.size() && runs.size() < IOV_MAX && bytes < kLargestWrite; ++i) {
            const std::size_t from = i == next ? skip : 0;
            const std::size_t size = std::min(parts[i].size() - from, kLargestWrite - bytes);
            if (size == 0) continue;
            runs.push_back({const_cast<std::uint8_t*>(parts[i].data() + from), size});
            bytes += size;
        }
        if (runs.empty()) return;
        ssize_t n = -1;
        if (const int injected = runHook(ReplacementStep::writing, name_, written_)) errno = injected;
        else n = ::writev(fd_, runs.data(), static_cast<int>(runs.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(n < 0 ? errno : EIO);
        written_ += static_cast<std::size_t>(n);
        // Past what was written: whole parts, then into the one it ended in.
        auto left = static_cast<std::size_t>(n);
        while (next < parts.size() && left >= parts[next].size() - skip) left -= parts[next].size() - skip, ++next, skip = 0;
        skip += left;
    }
}

void DurableReplacement::commit() {
    if (fd_ < 0) fail(EBADF);
    if (const int error = runHook(ReplacementStep::written, name_, written_)) fail(error);
    if (::fsync(fd_) != 0) fail(errno);
    // Closing can report the failure of an earlier delayed write.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) fail(errno);
    if (const int error = runHook(ReplacementStep::synced, name_, written_)) fail(error);
    if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) fail(errno);
    committed_ = true;
    temporary_.clear();
    // The rename lasts only once the folder is on disk. A file system that cannot sync a folder (EINVAL) keeps
    // it as it can.
    int error = runHook(ReplacementStep::renamed, name_, written_);
    if (!error && ::fsync(folder_) != 0 && errno != EINVAL) error = errno;
    if (error) throw fs::filesystem_error("cannot write", shown_, std::error_code(error, std::generic_category()));
}

void replaceDurably(const fs::path& target, const void* bytes, std::size_t size, mode_t mode) {
    DurableReplacement replacement(target, mode);
    replacement.write(bytes, size);
    replacement.commit();
}

void replaceDurably(int folder, const std::string& name, const fs::path& shown, const void* bytes, std::size_t size,
                    mode_t mode) {
    DurableReplacement replacement(folder, name, shown, mode);
    replacement.write(bytes, size);
    replacement.commit();
}

bool isReplacementOf(const std::string& file, const std::string& name) {
    const std::size_t suffix = std::char_traits<char>::length(kSuffix);
    // "." name "." digits suffix
    if (file.size() < 2 + 16 + suffix + (name.empty() ? 1 : name.size()) || file[0] != '.' || !file.ends_with(kSuffix))
        return false;
    const std::size_t digits = file.size() - suffix - 16;
    if (file[digits - 1] != '.') return false;
    if (!name.empty() && file.compare(1, digits - 2, name) != 0) return false;
    if (name.empty() && !isOneComponent(file.substr(1, digits - 2))) return false;
    return std::all_of(file.begin() + static_cast<std::ptrdiff_t>(digits),
                       file.end() - static_cast<std::ptrdiff_t>(suffix),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::size_t removeUnfinishedReplacements(int folder, const std::string& name) {
    // A descriptor of its own: reading a folder moves its position.
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return 0;
    DIR* listing = ::fdopendir(own);
    if (!listing) {
        ::close(own);
        return 0;
    }
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(listing))
        if (isReplacementOf(entry->d_name, name)) found.emplace_back(entry->d_name);
    ::closedir(listing);
    std::size_t removed = 0;
    for (const auto& file : found)
        if (::unlinkat(folder, file.c_str(), 0) == 0) ++removed;
    if (removed) ::fsync(folder);
    return removed;
}

void setReplacementHook(ReplacementHook hook) {
    auto shared = hook ? std::make_shared<const ReplacementHook>(std::move(hook)) : nullptr;
    std::lock_guard guard(hookLock);
    installedHook = std::move(shared);
}

}  // namespace foundation
