#include "net/FileIO.h"

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace wirepath {

struct FileHandle::Descriptor {
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    int fd;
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
}  // namespace

Future<FileHandle> FileIO::openForWriting(const std::filesystem::path& path, OpenOptions options, EventLoop& loop) {
    return pool_.submit(loop, [path, options] {
        int flags = O_WRONLY | O_CLOEXEC;
        if (options.create) flags |= O_CREAT;
        if (options.truncate) flags |= O_TRUNC;
        if (options.exclusive) flags |= O_EXCL;
        int fd = ::open(path.c_str(), flags, S_IRUSR | S_IWUSR);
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
        // A short write leaves the rest of the list, the first entry advanced past what went out.
        std::size_t first = 0;
        while (first < pending.size()) {
            const int count = static_cast<int>(std::min<std::size_t>(pending.size() - first, IOV_MAX));
            ssize_t n = ::writev(descriptor->fd, pending.data() + first, count);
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
