#pragma once
// Non-blocking file I/O: the system calls run on a BlockingPool, completions arrive on the loop
// the caller names. The operations on one open file run in the order they were asked for, on one of
// the pool's threads; different files are written side by side. Files are created with mode 0600: they hold captured traffic.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "net/BlockingPool.h"
#include "net/ByteBuffer.h"
#include "net/Future.h"

namespace wirepath {

// An open file descriptor; closed when the last handle goes, unless close() did it first.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int descriptor);
    int descriptor() const;
    bool isOpen() const { return static_cast<bool>(fd_); }

    struct Descriptor;

private:
    friend class FileIO;
    std::shared_ptr<Descriptor> fd_;
};

struct OpenOptions {
    bool create = true;
    bool truncate = false;
    bool exclusive = false;
    // Writes whole aligned blocks straight to the device (O_DIRECT), past the page cache: the kernel then
    // neither copies the bytes into cache pages nor has to find fresh pages for them, which costs more than
    // the write itself when files stream in. The bytes before the next block boundary and the last partial
    // block go through the page cache. A file system that refuses direct writes (tmpfs) gets plain ones:
    // the bytes in the file are the same either way.
    bool direct = false;
};

class FileIO {
public:
    explicit FileIO(BlockingPool& pool) : pool_(pool) {}

    Future<FileHandle> openForWriting(const std::filesystem::path& path, OpenOptions options, EventLoop& loop);
    // Writes the whole buffer at the file's current position.
    Future<void> write(const FileHandle& file, ByteBuffer bytes, EventLoop& loop);
    // Writes every part, in order, at the file's current position: gathered into as few system calls as
    // the system allows.
    Future<void> write(const FileHandle& file, std::vector<ByteBuffer> parts, EventLoop& loop);
    Future<void> truncate(const FileHandle& file, std::uint64_t size, EventLoop& loop);
    Future<void> close(const FileHandle& file, EventLoop& loop);

private:
    BlockingPool& pool_;
};

}  // namespace wirepath
