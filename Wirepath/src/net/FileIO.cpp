#include "net/FileIO.h"

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace wirepath {

struct FileHandle::Descriptor {
    explicit Descriptor(int f, bool d = false) : fd(f), direct(d), directFlagOn(d) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    int fd;
    // Touched only by the pool thread that runs the file's operations.
    bool direct;  // aligned blocks go straight to the device
    bool directFlagOn;  // O_DIRECT is set on the descriptor now
};

FileHandle::FileHandle(int descriptor) : fd_(std::make_shared<Descriptor>(descriptor)) {}

int FileHandle::descriptor() const { return fd_ ? fd_->fd : -1; }

namespace {
// The pool thread that takes every operation on one open file, so that they run in order; different
// files spread over the threads.
std::size_t fileKey(const void* descriptor) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(descriptor) * 0x9E3779B97F4A7C15ull) >> 32);
}

[[noreturn]] void throwErrno(const std::string& what) {
    throw NetError(std::error_code(errno, std::system_category()), what);
}

// Block size and memory alignment of direct writes: what every common device and file system accepts.
constexpr std::size_t kDirectAlignment = 4096;
// The most one direct write stages.
constexpr std::size_t kStagingSize = 1024 * 1024;

// Each pool thread stages direct writes in one aligned buffer of its own, kept for the thread's life.
std::uint8_t* stagingBuffer() {
    struct Staging {
        void* bytes = nullptr;
        ~Staging() { std::free(bytes); }
    };
    thread_local Staging staging;
    if (!staging.bytes && ::posix_memalign(&staging.bytes, kDirectAlignment, kStagingSize) != 0) {
        staging.bytes = nullptr;
        throw std::bad_alloc();
    }
    return static_cast<std::uint8_t*>(staging.bytes);
}

void setDirectFlag(FileHandle::Descriptor& file, bool on) {
    if (file.directFlagOn == on) return;
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.fd, F_SETFL, on ? (flags | O_DIRECT) : (flags & ~O_DIRECT)) != 0) throwErrno("fcntl");
    file.directFlagOn = on;
}

// Writes all of `pending` at the file's position, gathered; a short write goes on with the rest.
void writeGathered(int fd, std::vector<iovec>& pending) {
    std::size_t first = 0;
    while (first < pending.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(pending.size() - first, IOV_MAX));
        ssize_t n = ::writev(fd, pending.data() + first, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwErrno("write");
        }
        auto written = static_cast<std::size_t>(n);
        while (first < pending.size() && written >= pending[first].iov_len) written -= pending[first++].iov_len;
        if (written) {
            pending[first].iov_base = static_cast<std::uint8_t*>(pending[first].iov_base) + written;
            pending[first].iov_len -= written;
        }
    }
}

// The direct road: the bytes are copied into the thread's aligned buffer a piece at a time. A piece that
// starts on a block boundary and spans whole blocks goes straight to the device; the bytes up to the next
// boundary, and a last partial block, go through the page cache. A file system that refuses a direct write
// (EINVAL, before writing anything) gets this and every later write plainly.
void writeDirect(FileHandle::Descriptor& file, std::vector<iovec>& pending) {
    const off_t start = ::lseek(file.fd, 0, SEEK_CUR);
    if (start < 0) throwErrno("lseek");
    auto position = static_cast<std::uint64_t>(start);
    std::uint8_t* staging = stagingBuffer();
    std::size_t remaining = 0;
    for (const auto& entry : pending) remaining += entry.iov_len;
    std::size_t part = 0;
    while (remaining > 0) {
        if (!file.direct) {  // refused on the way: the rest goes plainly
            setDirectFlag(file, false);
            std::vector<iovec> rest(pending.begin() + static_cast<std::ptrdiff_t>(part), pending.end());
            return writeGathered(file.fd, rest);
        }
        const std::size_t intoBlock = position % kDirectAlignment;
        std::size_t piece;
        bool direct;
        if (intoBlock != 0) {
            piece = std::min(remaining, kDirectAlignment - intoBlock);
            direct = false;
        } else if (remaining < kDirectAlignment) {
            piece = remaining;
            direct = false;
        } else {
            piece = std::min(remaining - remaining % kDirectAlignment, kStagingSize);
            direct = true;
        }
        // Gather the piece from the parts, taking it off them.
        for (std::size_t gathered = 0; gathered < piece;) {
            iovec& entry = pending[part];
            const std::size_t take = std::min(entry.iov_len, piece - gathered);
            std::memcpy(staging + gathered, entry.iov_base, take);
            gathered += take;
            entry.iov_base = static_cast<std::uint8_t*>(entry.iov_base) + take;
            entry.iov_len -= take;
            if (entry.iov_len == 0) ++part;
        }
        setDirectFlag(file, direct);
        std::size_t done = 0;
        while (done < piece) {
            ssize_t n = ::write(file.fd, staging + done, piece - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno == EINVAL && direct && done == 0) {
                    // The file system takes no direct writes after all: this piece and the rest go plainly.
                    file.direct = false;
                    setDirectFlag(file, false);
                    direct = false;
                    continue;
                }
                throwErrno("write");
            }
            done += static_cast<std::size_t>(n);
            // A short direct write may end off a boundary: the rest of the piece goes plainly.
            if (direct && done < piece && done % kDirectAlignment != 0) {
                setDirectFlag(file, false);
                direct = false;
            }
        }
        position += piece;
        remaining -= piece;
    }
}
}  // namespace

Future<FileHandle> FileIO::openForWriting(const std::filesystem::path& path, OpenOptions options, EventLoop& loop) {
    return pool_.submit(loop, [path, options] {
        int flags = O_WRONLY | O_CLOEXEC;
        if (options.create) flags |= O_CREAT;
        if (options.truncate) flags |= O_TRUNC;
        if (options.exclusive) flags |= O_EXCL;
        int fd = -1;
        if (options.direct) {
            fd = ::open(path.c_str(), flags | O_DIRECT, S_IRUSR | S_IWUSR);
            if (fd >= 0) {
                FileHandle handle;
                handle.fd_ = std::make_shared<FileHandle::Descriptor>(fd, true);
                return handle;
            }
            if (errno != EINVAL) throwErrno("open " + path.string());
            // A file system without direct writes: the file is opened plainly.
        }
        fd = ::open(path.c_str(), flags, S_IRUSR | S_IWUSR);
        if (fd < 0) throwErrno("open " + path.string());
        return FileHandle(fd);
    });
}

Future<void> FileIO::write(const FileHandle& file, ByteBuffer bytes, EventLoop& loop) {
    std::vector<ByteBuffer> parts;
    parts.push_back(std::move(bytes));
    return write(file, std::move(parts), loop);
}

Future<void> FileIO::write(const FileHandle& file, std::vector<ByteBuffer> parts, EventLoop& loop) {
    auto descriptor = file.fd_;
    return pool_.submit(fileKey(descriptor.get()), loop, [descriptor, parts = std::move(parts)] {
        if (!descriptor || descriptor->fd < 0) throw NetError(make_error_code(std::errc::bad_file_descriptor), "write");
        std::vector<iovec> pending;
        pending.reserve(parts.size());
        for (const auto& part : parts) {
            auto view = part.readableView();
            if (!view.empty()) pending.push_back({const_cast<std::uint8_t*>(view.data()), view.size()});
        }
        if (descriptor->direct) writeDirect(*descriptor, pending);
        else writeGathered(descriptor->fd, pending);
    });
}

Future<void> FileIO::truncate(const FileHandle& file, std::uint64_t size, EventLoop& loop) {
    auto descriptor = file.fd_;
    return pool_.submit(fileKey(descriptor.get()), loop, [descriptor, size] {
        if (!descriptor || descriptor->fd < 0) throw NetError(make_error_code(std::errc::bad_file_descriptor), "truncate");
        if (::ftruncate(descriptor->fd, static_cast<off_t>(size)) != 0) throwErrno("truncate");
    });
}

Future<void> FileIO::close(const FileHandle& file, EventLoop& loop) {
    auto descriptor = file.fd_;
    return pool_.submit(fileKey(descriptor.get()), loop, [descriptor] {
        if (!descriptor || descriptor->fd < 0) throw NetError(make_error_code(std::errc::bad_file_descriptor), "close");
        int fd = std::exchange(descriptor->fd, -1);
        if (::close(fd) != 0) throwErrno("close");
    });
}

}  // namespace wirepath
