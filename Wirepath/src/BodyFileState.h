#pragma once
// The order of file operations for one body file, as a pure state machine: each event returns the one
// action to carry out next, and the results of file operations are fed back as further events.
// BodyFileWriter carries the actions out; nothing here touches a file.
//
//   idle --startOpening--> openingFile --didOpenFile--> readyToWrite <--didWrite-- writing
//                                                            |  bodyPart              ^
//                                                            +------------------------+
// An error or a closed channel before the body's end abandons the file: the open or write in flight is
// awaited (errorWhilstOpening, errorWhilstWriting), then the file is closed and the promise failed (error).
// The first error wins. Events the coordinator cannot produce (a part after the end, a result with nothing
// in flight) throw std::logic_error: they are broken invariants, not input.

#include <cstddef>
#include <deque>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/FileIO.h"

namespace wirepath {

class FileIOCoordinatorState {
public:
    // Body parts not yet handed to a write, oldest first, and whether the body's end has been seen.
    struct Queue {
        std::deque<ByteBuffer> bufferedWrites{};
        bool seenEnd = false;
        std::size_t bytes = 0;  // readable bytes of bufferedWrites

        void push(ByteBuffer part) {
            bytes += part.readableBytes();
            bufferedWrites.push_back(std::move(part));
        }
    };

    struct Idle {};
    struct OpeningFile {
        Queue queue{};
    };
    struct ReadyToWrite {
        FileHandle file{};
        Queue queue{};  // always empty
    };
    struct Writing {
        FileHandle file{};
        Queue queue{};
    };
    struct ErrorWhilstOpening {
        std::exception_ptr error{};
    };
    struct ErrorWhilstWriting {
        FileHandle file{};
        std::exception_ptr error{};
    };
    struct Error {
        std::exception_ptr error{};
    };
    using State = std::variant<Idle, OpeningFile, ReadyToWrite, Writing, ErrorWhilstOpening, ErrorWhilstWriting, Error>;

    struct OpenFile {
        std::filesystem::path path{};
    };
    struct StartWriting {};
    struct CloseAndComplete {
        std::optional<FileHandle> file{};
        std::exception_ptr error{};  // null: the body is complete
    };
    struct CloseFile {
        FileHandle file{};
    };
    struct Nothing {};
    using Action = std::variant<OpenFile, StartWriting, CloseAndComplete, CloseFile, Nothing>;

    struct NextWrite {
        FileHandle file{};
        std::vector<ByteBuffer> parts{};  // oldest first
        std::size_t bytes = 0;            // readable bytes of parts
    };

    // Events from the coordinator.
    Action startOpening(std::filesystem::path path);
    Action didReceiveBodyPart(ByteBuffer part);
    Action didReceiveEnd();
    Action didCloseChannel();
    Action didReceiveError(std::exception_ptr error);

    // Results of the file operations.
    Action didOpenFile(FileHandle file);
    Action didFailToOpen(std::exception_ptr error);
    Action didWrite();
    Action didFailToWrite(std::exception_ptr error);
    // Removes every queued part, for the write that StartWriting asked for.
    NextWrite takeNextWrite();

    const State& state() const { return state_; }
    // Bytes queued and not yet handed to a write.
    std::size_t queuedBytes() const;
    // The printed form of the current state, for diagnostics.
    std::string description() const;

private:
    Action closeChannelOrFail(std::exception_ptr error);

    State state_ = Idle{};
};

// The error a body file is abandoned with when its channel closes before the body's end.
std::exception_ptr endOfInputError();

}  // namespace wirepath
