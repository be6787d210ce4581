#include "BodyFileWriter.h"

#include <utility>

#include "BodyFileBacklog.h"
#include "net/Messages.h"

namespace wirepath {

using State = FileIOCoordinatorState;

Future<FileHandle> PooledBodyFileIO::open(const std::filesystem::path& path, EventLoop& loop) {
    return fileIO_.openForWriting(path, {.create = true, .truncate = true}, loop);
}

Future<void> PooledBodyFileIO::write(const FileHandle& file, std::vector<ByteBuffer> parts, EventLoop& loop) {
    return fileIO_.write(file, std::move(parts), loop);
}

Future<void> PooledBodyFileIO::close(const FileHandle& file, EventLoop& loop) { return fileIO_.close(file, loop); }

std::optional<std::uint64_t> BodyFileIO::size(const std::filesystem::path& path) {
    std::error_code error;
    const auto length = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    return length;
}

void BodyFileIO::remove(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

BodyFileWriter::BodyFileWriter(BodyFileIO& fileIO, std::shared_ptr<void> keepAlive, EventLoop& loop)
    : fileIO_(fileIO), keepAlive_(std::move(keepAlive)), loop_(loop.shared_from_this()), promise_(loop) {}

void BodyFileWriter::start(const std::optional<std::filesystem::path>& directory, std::exception_ptr openError) {
    if (!directory) {
        // Run the state machine's own open-failure path, so the outcome matches a directory that is missing.
        state_.startOpening({});
        perform(state_.didFailToOpen(openError));
        return;
    }
    path_ = *directory / uuid_.uuidString();
    perform(state_.startOpening(*path_));
}

void BodyFileWriter::bodyPart(ByteBuffer part) {
    perform(state_.didReceiveBodyPart(std::move(part)));
    updateWaitingBytes();
}

void BodyFileWriter::end() { perform(state_.didReceiveEnd()); }
void BodyFileWriter::channelClosed() { perform(state_.didCloseChannel()); }
void BodyFileWriter::failed(std::exception_ptr error) { perform(state_.didReceiveError(std::move(error))); }

void BodyFileWriter::perform(State::Action action) {
    std::visit(overloaded{
                   [&](State::OpenFile& open) {
                       auto self = shared_from_this();
                       fileIO_.open(open.path, *loop_)
                           .whenComplete([self](const Result<FileHandle>& opened) {
                               if (opened.isSuccess()) {
                                   self->perform(self->state_.didOpenFile(opened.value()));
                               } else {
                                   if (!self->diskError_) self->diskError_ = opened.error();
                                   self->perform(self->state_.didFailToOpen(opened.error()));
                               }
                               self->updateWaitingBytes();
                           });
                   },
                   [&](State::StartWriting&) {
                       State::NextWrite next = state_.takeNextWrite();
                       bytesInFlight_ = next.bytes;
                       auto self = shared_from_this();
                       fileIO_.write(next.file, std::move(next.parts), *loop_).whenComplete([self](const Result<void>& written) {
                           const std::size_t bytes = std::exchange(self->bytesInFlight_, 0);
                           if (written.isSuccess()) {
                               self->writtenBytes_ += bytes;
                               self->perform(self->state_.didWrite());
                           } else {
                               if (!self->diskError_) self->diskError_ = written.error();
                               self->perform(self->state_.didFailToWrite(written.error()));
                           }
                           self->updateWaitingBytes();
                       });
                   },
                   [&](State::CloseAndComplete& done) { closeAndComplete(std::move(done.file), done.error); },
                   [&](State::CloseFile& close) {
                       auto self = shared_from_this();
                       fileIO_.close(close.file, *loop_).whenFailure([self](std::exception_ptr error) {
                           if (self->closeFailed_) self->closeFailed_(error);
                       });
                   },
                   [](State::Nothing&) {},
               },
               action);
    updateWaitingBytes();
}

// The promise completes after the close, so whoever is told of the file finds it closed.
void BodyFileWriter::closeAndComplete(std::optional<FileHandle> file, std::exception_ptr error) {
    auto complete = [self = shared_from_this(), error] {
        self->completed_ = true;
        self->failed_ = error != nullptr;
        if (error) self->promise_.fail(error);
        else self->promise_.succeed();
    };
    if (!file) return complete();
    auto self = shared_from_this();
    fileIO_.close(*file, *loop_).whenComplete([self, complete](const Result<void>& closed) {
        if (!closed.isSuccess() && self->closeFailed_) self->closeFailed_(closed.error());
        complete();
    });
}

BodyFileWriter::~BodyFileWriter() {
    // Bytes still counted when the writer goes are no longer waiting for anything.
    if (waitingBytes_) BodyFileBacklog::processWaitingBytesChanged(waitingBytes_, 0);
    // No report names this file: nobody will ever take it over.
    if (path_ && !named_) fileIO_.remove(*path_);
}

void BodyFileWriter::removeFile() {
    if (!path_ || named_) return;
    named_ = true;  // nothing is left to remove when the writer goes
    fileIO_.remove(*path_);
}

std::uint64_t BodyFileWriter::keptBytes() const {
    // A failed write may have put part of its bytes on the disk: the file itself tells.
    if (completed_ && failed_ && path_) {
        if (auto length = fileIO_.size(*path_)) return *length;
    }
    return writtenBytes_;
}

void BodyFileWriter::updateWaitingBytes() {
    const std::size_t waiting = state_.queuedBytes() + bytesInFlight_;
    if (waiting == waitingBytes_) return;
    const std::size_t before = std::exchange(waitingBytes_, waiting);
    BodyFileBacklog::processWaitingBytesChanged(before, waiting);
    if (waitingBytesChanged_) waitingBytesChanged_(before, waiting);
}

}  // namespace wirepath
