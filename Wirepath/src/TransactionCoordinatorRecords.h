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
#include "net/ByteBuffer.h"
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

// Body bytes collected in memory, as the parts that arrived: a part of at least kKeptByReference
// bytes is kept as it came (a slice sharing its read buffer); smaller ones are copied together, so a
// small body does not hold a whole read buffer.
struct BufferedBody {
    static constexpr std::size_t kKeptByReference = 4096;

    std::vector<ByteBuffer> parts{};
    std::size_t size = 0;
    bool lastPartGathered = false;  // the last part is a buffer of small parts copied together

    std::size_t readableBytes() const { return size; }
    void append(const ByteBuffer& part);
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
