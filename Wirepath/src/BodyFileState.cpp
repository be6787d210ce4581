#include "BodyFileState.h"

#include <iterator>
#include <stdexcept>
#include <utility>

#include "net/Messages.h"
#include "net/NetError.h"

namespace wirepath {

namespace {

using S = FileIOCoordinatorState;

[[noreturn]] void brokenInvariant(const char* event, const S& machine) {
    throw std::logic_error(std::string("body file: ") + event + " in state " + machine.description());
}

}  // namespace

std::exception_ptr endOfInputError() {
    return makeError(std::errc::connection_aborted, "the connection closed before the body's end");
}

S::Action S::startOpening(std::filesystem::path path) {
    if (!std::holds_alternative<Idle>(state_)) brokenInvariant("startOpening", *this);
    state_ = OpeningFile{};
    return OpenFile{std::move(path)};
}

S::Action S::didReceiveBodyPart(ByteBuffer part) {
    return std::visit(
        overloaded{
            [&](OpeningFile& s) -> Action {
                if (s.queue.seenEnd) brokenInvariant("a body part after the end", *this);
                s.queue.push(std::move(part));
                return Nothing{};
            },
            [&](ReadyToWrite& s) -> Action {
                Writing next{std::move(s.file), {}};
                next.queue.push(std::move(part));
                state_ = std::move(next);
                return StartWriting{};
            },
            [&](Writing& s) -> Action {
                if (s.queue.seenEnd) brokenInvariant("a body part after the end", *this);
                s.queue.push(std::move(part));
                return Nothing{};
            },
            [&](Idle&) -> Action { brokenInvariant("a body part", *this); },
            // The file was abandoned: later parts are discarded.
            [](auto&) -> Action { return Nothing{}; },
        },
        state_);
}

S::Action S::didReceiveEnd() {
    return std::visit(
        overloaded{
            [&](OpeningFile& s) -> Action {
                if (s.queue.seenEnd) brokenInvariant("a second end", *this);
                s.queue.seenEnd = true;
                return Nothing{};
            },
            [&](ReadyToWrite& s) -> Action {
                FileHandle file = std::move(s.file);
                state_ = Idle{};
                return CloseAndComplete{std::move(file), nullptr};
            },
            [&](Writing& s) -> Action {
                if (s.queue.seenEnd) brokenInvariant("a second end", *this);
                s.queue.seenEnd = true;
                return Nothing{};
            },
            [&](Idle&) -> Action { brokenInvariant("an end", *this); },
            [](auto&) -> Action { return Nothing{}; },
        },
        state_);
}

S::Action S::didCloseChannel() { return closeChannelOrFail(nullptr); }

S::Action S::didReceiveError(std::exception_ptr error) { return closeChannelOrFail(std::move(error)); }

// A null error means the channel closed: it abandons the file only before the body's end.
S::Action S::closeChannelOrFail(std::exception_ptr error) {
    const bool isClose = error == nullptr;
    return std::visit(
        overloaded{
            [&](Idle&) -> Action {
                if (!isClose) state_ = Error{std::move(error)};
                return Nothing{};
            },
            [&](OpeningFile& s) -> Action {
                if (isClose && s.queue.seenEnd) return Nothing{};
                state_ = ErrorWhilstOpening{isClose ? endOfInputError() : std::move(error)};
                return Nothing{};
            },
            [&](ReadyToWrite& s) -> Action {
                std::exception_ptr cause = isClose ? endOfInputError() : std::move(error);
                FileHandle file = std::move(s.file);
                state_ = Error{cause};
                return CloseAndComplete{std::move(file), cause};
            },
            [&](Writing& s) -> Action {
                if (isClose && s.queue.seenEnd) return Nothing{};
                state_ = ErrorWhilstWriting{std::move(s.file), isClose ? endOfInputError() : std::move(error)};
                return Nothing{};
            },
            // The first error stays.
            [](auto&) -> Action { return Nothing{}; },
        },
        state_);
}

S::Action S::didOpenFile(FileHandle file) {
    return std::visit(
        overloaded{
            [&](OpeningFile& s) -> Action {
                if (!s.queue.bufferedWrites.empty()) {
                    state_ = Writing{std::move(file), std::move(s.queue)};
                    return StartWriting{};
                }
                if (s.queue.seenEnd) {
                    state_ = Idle{};
                    return CloseAndComplete{std::move(file), nullptr};
                }
                state_ = ReadyToWrite{std::move(file), {}};
                return Nothing{};
            },
            [&](ErrorWhilstOpening& s) -> Action {
                std::exception_ptr error = s.error;
                state_ = Error{error};
                return CloseAndComplete{std::move(file), error};
            },
            // Abandoned before the open came back: close what was opened, the promise is already complete.
            [&](Error&) -> Action { return CloseFile{std::move(file)}; },
            [&](auto&) -> Action { brokenInvariant("an open result", *this); },
        },
        state_);
}

S::Action S::didFailToOpen(std::exception_ptr error) {
    return std::visit(
        overloaded{
            [&](OpeningFile&) -> Action {
                state_ = Error{error};
                return CloseAndComplete{std::nullopt, error};
            },
            [&](ErrorWhilstOpening& s) -> Action {
                std::exception_ptr first = s.error;
                state_ = Error{first};
                return CloseAndComplete{std::nullopt, first};
            },
            [&](Error&) -> Action { return Nothing{}; },
            [&](auto&) -> Action { brokenInvariant("an open failure", *this); },
        },
        state_);
}

S::Action S::didWrite() {
    return std::visit(
        overloaded{
            [&](Writing& s) -> Action {
                if (!s.queue.bufferedWrites.empty()) return StartWriting{};
                FileHandle file = std::move(s.file);
                if (s.queue.seenEnd) {
                    state_ = Idle{};
                    return CloseAndComplete{std::move(file), nullptr};
                }
                state_ = ReadyToWrite{std::move(file), {}};
                return Nothing{};
            },
            [&](ErrorWhilstWriting& s) -> Action {
                ErrorWhilstWriting abandoned = std::move(s);
                state_ = Error{abandoned.error};
                return CloseAndComplete{std::move(abandoned.file), abandoned.error};
            },
            [&](auto&) -> Action { brokenInvariant("a write result", *this); },
        },
        state_);
}

S::Action S::didFailToWrite(std::exception_ptr error) {
    return std::visit(
        overloaded{
            [&](Writing& s) -> Action {
                FileHandle file = std::move(s.file);
                state_ = Error{error};
                return CloseAndComplete{std::move(file), error};
            },
            [&](ErrorWhilstWriting& s) -> Action {
                ErrorWhilstWriting abandoned = std::move(s);
                state_ = Error{abandoned.error};
                return CloseAndComplete{std::move(abandoned.file), abandoned.error};
            },
            [&](auto&) -> Action { brokenInvariant("a write failure", *this); },
        },
        state_);
}

S::NextWrite S::takeNextWrite() {
    auto* writing = std::get_if<Writing>(&state_);
    if (!writing || writing->queue.bufferedWrites.empty()) brokenInvariant("takeNextWrite", *this);
    auto& queue = writing->queue;
    NextWrite next{writing->file, {std::make_move_iterator(queue.bufferedWrites.begin()),
                                   std::make_move_iterator(queue.bufferedWrites.end())},
                   std::exchange(queue.bytes, 0)};
    queue.bufferedWrites.clear();
    return next;
}

std::size_t S::queuedBytes() const {
    const Queue* queue = nullptr;
    if (auto* s = std::get_if<OpeningFile>(&state_)) queue = &s->queue;
    if (auto* s = std::get_if<Writing>(&state_)) queue = &s->queue;
    return queue ? queue->bytes : 0;
}

std::string S::description() const {
    auto queueText = [](const Queue& q) {
        return "(" + std::to_string(q.bufferedWrites.size()) + " parts queued" + (q.seenEnd ? ", end seen)" : ")");
    };
    return std::visit(overloaded{
                          [](const Idle&) -> std::string { return "idle"; },
                          [&](const OpeningFile& s) { return "openingFile" + queueText(s.queue); },
                          [&](const ReadyToWrite&) -> std::string { return "readyToWrite"; },
                          [&](const Writing& s) { return "writing" + queueText(s.queue); },
                          [](const ErrorWhilstOpening& s) { return "errorWhilstOpening(" + describe(s.error) + ")"; },
                          [](const ErrorWhilstWriting& s) { return "errorWhilstWriting(" + describe(s.error) + ")"; },
                          [](const Error& s) { return "error(" + describe(s.error) + ")"; },
                      },
                      state_);
}

}  // namespace wirepath
