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

private:
    friend class FileIO;
    struct Descriptor;
    std::shared_ptr<Descriptor> fd_;
};

struct OpenOptions {
    bool create = true;
    bool truncate = false;
    bool exclusive = false;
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
