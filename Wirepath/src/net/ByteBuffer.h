#pragma once
// A byte buffer with a reader and a writer index over reference-counted storage.
// Copies share the storage; slices are views into it, so bytes read from one socket reach the
// other without a copy. Writing into storage that another buffer also sees copies it first
// (copy on write), so a slice never changes under its holder.
// Not thread-safe: a buffer is used by one event loop at a time, like the message that holds it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wirepath {

class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::size_t capacity);
    static ByteBuffer copyOf(std::string_view bytes);
    static ByteBuffer copyOf(std::span<const std::uint8_t> bytes);
    // A buffer for one socket read. A capacity that is a power of two from 8 KiB to 1 MiB takes its
    // storage from a bounded process-wide cache of such blocks, and the block goes back there once the
    // last buffer sharing it is gone, whatever the thread. Bytes streaming in then reuse memory that is
    // already mapped: the allocator would hand large freed blocks back to the system and fault fresh
    // pages in for the next read, which costs more than the read itself.
    static ByteBuffer forReceiving(std::size_t capacity);
    // The bytes of the blocks the cache holds for reuse.
    static std::size_t receiveCacheBytes();
    static constexpr std::size_t kReceiveCacheLimit = 8 * 1024 * 1024;

    std::size_t readerIndex() const { return reader_; }
    std::size_t writerIndex() const { return writer_; }
    std::size_t capacity() const { return capacity_; }
    std::size_t readableBytes() const { return writer_ - reader_; }
    std::size_t writableBytes() const { return capacity_ - writer_; }
    bool empty() const { return readableBytes() == 0; }

    // The readable bytes, valid until the buffer is next written to.
    std::span<const std::uint8_t> readableView() const;
    std::string_view readableText() const;
    // The readable bytes for changing in place; copies the storage first when it is shared.
    std::span<std::uint8_t> mutableReadableView();
    std::string toString() const { return std::string(readableText()); }
    // The readable bytes as a pointer that shares the storage's ownership: they stay valid, and
    // unchanged (writers copy shared storage first), as long as it is held.
    std::shared_ptr<const std::uint8_t> sharedReadableBytes() const;

    void moveReaderIndex(std::size_t forwardBy);
    void moveWriterIndex(std::size_t forwardBy);
    void clear() { reader_ = writer_ = 0; }

    // Appends, growing the storage when needed.
    void writeBytes(std::span<const std::uint8_t> bytes);
    void writeBytes(std::string_view bytes);
    void writeBuffer(const ByteBuffer& other) { writeBytes(other.readableView()); }
    void writeByte(std::uint8_t byte);
    template <class T> void writeInteger(T value);  // big-endian

    // Big-endian reads that return nothing (and move nothing) when too few bytes are readable.
    template <class T> std::optional<T> readInteger();
    template <class T> std::optional<T> getInteger(std::size_t offsetFromReader) const;
    std::optional<ByteBuffer> readSlice(std::size_t length);
    std::optional<std::string> readString(std::size_t length);

    // A view of `length` readable bytes starting `offset` bytes after the reader index; no copy.
    ByteBuffer slice(std::size_t offset, std::size_t length) const;

    // Room for at least `minimum` more bytes after the writer index.
    void reserveWritable(std::size_t minimum);
    // Pointer to the writable region after reserveWritable; commit with moveWriterIndex.
    std::uint8_t* writablePointer();
    // Drops the bytes before the reader index when that frees enough room to be worth it.
    void discardReadBytes();

    bool operator==(const ByteBuffer& other) const { return readableText() == other.readableText(); }

private:
    void makeUniqueWithRoom(std::size_t extra);

    std::shared_ptr<std::uint8_t[]> storage_;
    std::size_t base_ = 0;      // offset of this buffer's window in the storage
    std::size_t capacity_ = 0;  // size of the window
    std::size_t reader_ = 0;
    std::size_t writer_ = 0;
};

template <class T> void ByteBuffer::writeInteger(T value) {
    std::uint8_t bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[sizeof(T) - 1 - i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    }
    writeBytes(std::span<const std::uint8_t>(bytes, sizeof(T)));
}

template <class T> std::optional<T> ByteBuffer::getInteger(std::size_t offsetFromReader) const {
    if (offsetFromReader + sizeof(T) > readableBytes()) return std::nullopt;
    auto view = readableView().subspan(offsetFromReader, sizeof(T));
    std::uint64_t value = 0;
    for (std::uint8_t byte : view) value = (value << 8) | byte;
    return static_cast<T>(value);
}

template <class T> std::optional<T> ByteBuffer::readInteger() {
    auto value = getInteger<T>(0);
    if (value) moveReaderIndex(sizeof(T));
    return value;
}

}  // namespace wirepath
