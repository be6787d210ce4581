#pragma once
// The transaction coordinator's working records of one exchange: heads as the codec delivered them, the
// trailer of a chunked message, and where the body is being collected. Transaction::Request::from and
// Transaction::Response::from read the heads and bodies.

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "Platform/Foundation/UUID.h"
#include "Platform/Foundation/Value.h"
#include "net/Future.h"
#include "wirepath/MessageHeads.h"

namespace wirepath {
class BodyFileWriter;
}

namespace wirepath::coordinator {

// A body being written to a file, named by a UUID drawn for the file alone (the writer's own).
struct FileWrite {
    foundation::UUID uuid{};
    std::shared_ptr<BodyFileWriter> writer{};
};

// Body bytes collected in memory: the readable bytes lie between the reader and writer positions.
struct BufferedBody {
    foundation::Data storage{};
    std::size_t readerIndex = 0;
    std::size_t writerIndex = 0;

    std::size_t readableBytes() const { return writerIndex > readerIndex ? writerIndex - readerIndex : 0; }
};

// Where a message's body goes: memory, a body file, or nowhere (not kept).
struct NotKept {};
using Body = std::variant<BufferedBody, FileWrite, NotKept>;

struct Request {
    RequestHeadRecord head{};
    std::optional<std::vector<Header>> trailer{};
    Body body = NotKept{};
    // Fulfilled right after the request has been reported (or would have been, without a delegate).
    Promise<void> promise{};
};

struct Response {
    ResponseHeadRecord head{};
    std::optional<std::vector<Header>> trailer{};
    Body body = NotKept{};
};

}  // namespace wirepath::coordinator
