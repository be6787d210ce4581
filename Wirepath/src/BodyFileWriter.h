#pragma once
// Writes one body to one file: "<directory>/<UPPER-CASE UUID>", mode 0600, truncated on opening, never
// deleted here. Parts are queued while the file opens or a write is in flight and written one write at a
// time in arrival order, on the proxy's blocking-work thread (FileIO); completions come back on the loop
// the writer was made on. FileIOCoordinatorState decides every step; this class carries the steps out.
//
// completion() is fulfilled once the whole body is in the file and the file is closed, or failed once the
// file was abandoned (open or write failed, the channel closed before the end, an error reached the writer).
// It completes exactly once. A failed close is handed to onCloseFailed and does not change the outcome.
//
// Back-pressure: when the bytes waiting for the disk pass kBacklogHighWater, onBacklogChanged(true) asks the
// owner to stop reading; below kBacklogLowWater (or once the file is finished) onBacklogChanged(false).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "BodyFileState.h"
#include "Platform/Foundation/UUID.h"
#include "net/EventLoop.h"
#include "net/FileIO.h"
#include "net/Future.h"

namespace wirepath {

// The file operations a body file needs: the proxy's FileIO (PooledBodyFileIO), or a stand-in in tests.
class BodyFileIO {
public:
    virtual ~BodyFileIO() = default;
    // Write-only, created with mode 0600 when missing, truncated to length 0.
    virtual Future<FileHandle> open(const std::filesystem::path& path, EventLoop& loop) = 0;
    // All of `bytes` at the file's current position.
    virtual Future<void> write(const FileHandle& file, ByteBuffer bytes, EventLoop& loop) = 0;
    virtual Future<void> close(const FileHandle& file, EventLoop& loop) = 0;
};

class PooledBodyFileIO final : public BodyFileIO {
public:
    explicit PooledBodyFileIO(FileIO& fileIO) : fileIO_(fileIO) {}
    Future<FileHandle> open(const std::filesystem::path& path, EventLoop& loop) override;
    Future<void> write(const FileHandle& file, ByteBuffer bytes, EventLoop& loop) override;
    Future<void> close(const FileHandle& file, EventLoop& loop) override;

private:
    FileIO& fileIO_;
};

class BodyFileWriter : public std::enable_shared_from_this<BodyFileWriter> {
public:
    static constexpr std::size_t kBacklogHighWater = 4 * 1024 * 1024;
    static constexpr std::size_t kBacklogLowWater = 1024 * 1024;

    // `keepAlive` is held until the last file operation has come back (the owner of `fileIO`).
    BodyFileWriter(BodyFileIO& fileIO, std::shared_ptr<void> keepAlive, EventLoop& loop);

    // The file is named by `uuid` inside `directory`. Without a directory the open fails at once with
    // `openError`, as a missing directory would.
    void start(const std::optional<std::filesystem::path>& directory, std::exception_ptr openError = nullptr);

    void bodyPart(ByteBuffer part);
    void end();
    void channelClosed();
    void failed(std::exception_ptr error);

    const foundation::UUID& uuid() const { return uuid_; }
    Future<void> completion() const { return promise_.future(); }
    bool isBacklogged() const { return backlogged_; }
    std::string description() const { return state_.description(); }

    void onBacklogChanged(std::function<void(bool isBacklogged)> handler) { backlogChanged_ = std::move(handler); }
    void onCloseFailed(std::function<void(std::exception_ptr)> handler) { closeFailed_ = std::move(handler); }

private:
    void perform(FileIOCoordinatorState::Action action);
    void closeAndComplete(std::optional<FileHandle> file, std::exception_ptr error);
    void updateBacklog();

    BodyFileIO& fileIO_;
    std::shared_ptr<void> keepAlive_;
    std::shared_ptr<EventLoop> loop_;
    Promise<void> promise_;
    foundation::UUID uuid_{};
    FileIOCoordinatorState state_{};
    std::size_t bytesInFlight_ = 0;
    bool backlogged_ = false;
    std::function<void(bool)> backlogChanged_;
    std::function<void(std::exception_ptr)> closeFailed_;
};

}  // namespace wirepath
