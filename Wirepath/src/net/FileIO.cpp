#include "net/FileIO.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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
    auto descriptor = file.fd_;
    return pool_.submit(loop, [descriptor, bytes = std::move(bytes)] {
        if (!descriptor || descriptor->fd < 0) throw NetError(make_error_code(std::errc::bad_file_descriptor), "write");
        auto view = bytes.readableView();
        std::size_t done = 0;
        while (done < view.size()) {
            ssize_t n = ::write(descriptor->fd, view.data() + done, view.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                throwErrno("write");
            }
            done += static_cast<std::size_t>(n);
        }
    });
}

Future<void> FileIO::truncate(const FileHandle& file, std::uint64_t size, EventLoop& loop) {
    auto descriptor = file.fd_;
    return pool_.submit(loop, [descriptor, size] {
        if (!descriptor || descriptor->fd < 0) throw NetError(make_error_code(std::errc::bad_file_descriptor), "truncate");
        if (::ftruncate(descriptor->fd, static_cast<off_t>(size)) != 0) throwErrno("truncate");
    });
}

Future<void> FileIO::close(const FileHandle& file, EventLoop& loop) {
    auto descriptor = file.fd_;
    return pool_.submit(loop, [descriptor] {
        if (!descriptor || descriptor->fd < 0) throw NetError(make_error_code(std::errc::bad_file_descriptor), "close");
        int fd = std::exchange(descriptor->fd, -1);
        if (::close(fd) != 0) throwErrno("close");
    });
}

}  // namespace wirepath
