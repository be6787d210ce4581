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

BodyFileWriter::BodyFileWriter(BodyFileIO& fileIO, std::shared_ptr<void> keepAlive, EventLoop& loop)
    : fileIO_(fileIO), keepAlive_(std::move(keepAlive)), loop_(loop.shared_from_this()), promise_(loop) {}

void BodyFileWriter::start(const std::optional<std::filesystem::path>& directory, std::exception_ptr openError) {
    if (!directory) {
        // Run the state machine's own open-failure path, so the outcome matches a directory that is missing.
        state_.startOpening({});
        perform(state_.didFailToOpen(openError));
        return;
    }
    perform(state_.startOpening(*directory / uuid_.uuidString()));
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
                               if (opened.isSuccess()) self->perform(self->state_.didOpenFile(opened.value()));
                               else self->perform(self->state_.didFailToOpen(opened.error()));
                               self->updateWaitingBytes();
                           });
                   },
                   [&](State::StartWriting&) {
                       State::NextWrite next = state_.takeNextWrite();
                       bytesInFlight_ = next.bytes;
                       auto self = shared_from_this();
                       fileIO_.write(next.file, std::move(next.parts), *loop_).whenComplete([self](const Result<void>& written) {
                           self->bytesInFlight_ = 0;
                           if (written.isSuccess()) self->perform(self->state_.didWrite());
                           else self->perform(self->state_.didFailToWrite(written.error()));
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
    auto complete = [promise = promise_, error] {
        if (error) promise.fail(error);
        else promise.succeed();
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
}

void BodyFileWriter::updateWaitingBytes() {
    const std::size_t waiting = state_.queuedBytes() + bytesInFlight_;
    if (waiting == waitingBytes_) return;
    const std::size_t before = std::exchange(waitingBytes_, waiting);
    BodyFileBacklog::processWaitingBytesChanged(before, waiting);
    if (waitingBytesChanged_) waitingBytesChanged_(before, waiting);
}

}  // namespace wirepath
