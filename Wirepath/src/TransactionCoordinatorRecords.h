#pragma once
// The transaction coordinator's working records of one exchange: heads as the codec delivered them, the
// trailer of a chunked message, and where the body is being collected. Transaction::Request::from and
// Transaction::Response::from read the heads and bodies.

#include <optional>
#include <variant>
#include <vector>

#include "Platform/Foundation/UUID.h"
#include "Platform/Foundation/Value.h"
#include "wirepath/MessageHeads.h"

namespace wirepath::coordinator {

// The writer of one body file, named by a UUID drawn for the file alone.
struct FileWrite {
    foundation::UUID uuid{};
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
};

struct Response {
    ResponseHeadRecord head{};
    std::optional<std::vector<Header>> trailer{};
    Body body = NotKept{};
};

}  // namespace wirepath::coordinator
