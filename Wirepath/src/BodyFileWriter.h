#pragma once
// Writes one body to one file: "<directory>/<UPPER-CASE UUID>", mode 0600, truncated on opening, never
// deleted here. Parts are queued while the file opens or a write is in flight; each write takes every part
// queued so far, in arrival order, and one write is in flight at a time. The writes run on the proxy's
// blocking-work thread (FileIO); completions come back on the loop the writer was made on.
// FileIOCoordinatorState decides every step; this class carries the steps out.
//
// completion() is fulfilled once the whole body is in the file and the file is closed, or failed once the
// file was abandoned (open or write failed, the channel closed before the end, an error reached the writer).
// It completes exactly once. A failed close is handed to onCloseFailed and does not change the outcome.
// Once complete, keptBytes() tells how many bytes the file holds (what reached the disk, whatever the
// outcome) and diskError() why the disk refused the file, when it did.
//
// A file that no report names is removed when the writer goes: the body of an exchange given up before its
// report, and a file that kept no byte (the reports then name no file).
//
// Back-pressure: every change of the bytes waiting for the disk (queued or being written) is reported to
// onWaitingBytesChanged, ending at 0 once the file is finished or abandoned; the owner sums them per channel
// (BodyFileBacklog) and stops reading while too much waits.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    // All of `parts`, in order, at the file's current position.
    virtual Future<void> write(const FileHandle& file, std::vector<ByteBuffer> parts, EventLoop& loop) = 0;
    virtual Future<void> close(const FileHandle& file, EventLoop& loop) = 0;
    // The length of the file at `path`, none when it cannot be read. Called on the loop; a quick lookup.
    virtual std::optional<std::uint64_t> size(const std::filesystem::path& path);
    // Removes the file at `path`, if any. Called when the writer goes, on whatever thread that is.
    virtual void remove(const std::filesystem::path& path);
};

class PooledBodyFileIO final : public BodyFileIO {
public:
    explicit PooledBodyFileIO(FileIO& fileIO) : fileIO_(fileIO) {}
    Future<FileHandle> open(const std::filesystem::path& path, EventLoop& loop) override;
    Future<void> write(const FileHandle& file, std::vector<ByteBuffer> parts, EventLoop& loop) override;
    Future<void> close(const FileHandle& file, EventLoop& loop) override;

private:
    FileIO& fileIO_;
};

class BodyFileWriter : public std::enable_shared_from_this<BodyFileWriter> {
public:
    // `keepAlive` is held until the last file operation has come back (the owner of `fileIO`).
    BodyFileWriter(BodyFileIO& fileIO, std::shared_ptr<void> keepAlive, EventLoop& loop);
    ~BodyFileWriter();

    // The file is named by `uuid` inside `directory`. Without a directory the open fails at once with
    // `openError`, as a missing directory would.
    void start(const std::optional<std::filesystem::path>& directory, std::exception_ptr openError = nullptr);

    void bodyPart(ByteBuffer part);
    void end();
    void channelClosed();
    void failed(std::exception_ptr error);

    const foundation::UUID& uuid() const { return uuid_; }
    Future<void> completion() const { return promise_.future(); }
    std::size_t waitingBytes() const { return waitingBytes_; }
    // After completion: the bytes the file holds. Before it: the bytes written so far.
    std::uint64_t keptBytes() const;
    // The first failure of the open or of a write (not a closed channel or a connection error), if any.
    std::exception_ptr diskError() const { return diskError_; }
    // The recorded bodies reached their size limit while this body was being written: the file keeps the
    // bytes it had been given, and is reported as cut short.
    void markCutAtLimit() { cutAtLimit_ = true; }
    bool cutAtLimit() const { return cutAtLimit_; }
    // A report names the file: it stays when the writer goes.
    void markNamed() { named_ = true; }
    // No report will name the file (it kept nothing): it goes now.
    void removeFile();
    std::string description() const { return state_.description(); }

    void onWaitingBytesChanged(std::function<void(std::size_t before, std::size_t after)> handler) {
        waitingBytesChanged_ = std::move(handler);
    }
    void onCloseFailed(std::function<void(std::exception_ptr)> handler) { closeFailed_ = std::move(handler); }

private:
    void perform(FileIOCoordinatorState::Action action);
    void closeAndComplete(std::optional<FileHandle> file, std::exception_ptr error);
    void updateWaitingBytes();

    BodyFileIO& fileIO_;
    std::shared_ptr<void> keepAlive_;
    std::shared_ptr<EventLoop> loop_;
    Promise<void> promise_;
    foundation::UUID uuid_{};
    FileIOCoordinatorState state_{};
    std::size_t bytesInFlight_ = 0;
    std::uint64_t writtenBytes_ = 0;
    std::optional<std::filesystem::path> path_;
    bool completed_ = false;
    bool failed_ = false;
    bool named_ = false;
    bool cutAtLimit_ = false;
    std::exception_ptr diskError_;
    std::size_t waitingBytes_ = 0;
    std::function<void(std::size_t, std::size_t)> waitingBytesChanged_;
    std::function<void(std::exception_ptr)> closeFailed_;
};

}  // namespace wirepath
