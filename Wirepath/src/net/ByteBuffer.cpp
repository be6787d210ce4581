#include "net/ByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace wirepath {

ByteBuffer::ByteBuffer(std::size_t capacity)
    : storage_(capacity ? std::make_shared_for_overwrite<std::uint8_t[]>(capacity) : nullptr), capacity_(capacity) {}

ByteBuffer ByteBuffer::copyOf(std::string_view bytes) {
    ByteBuffer buffer(bytes.size());
    buffer.writeBytes(bytes);
    return buffer;
}

ByteBuffer ByteBuffer::copyOf(std::span<const std::uint8_t> bytes) {
    ByteBuffer buffer(bytes.size());
    buffer.writeBytes(bytes);
    return buffer;
}

std::span<const std::uint8_t> ByteBuffer::readableView() const {
    if (!storage_) return {};
    return {storage_.get() + base_ + reader_, readableBytes()};
}

std::shared_ptr<const std::uint8_t> ByteBuffer::sharedReadableBytes() const {
    if (!storage_) return nullptr;
    return std::shared_ptr<const std::uint8_t>(storage_, storage_.get() + base_ + reader_);
}

std::string_view ByteBuffer::readableText() const {
    auto view = readableView();
    return {reinterpret_cast<const char*>(view.data()), view.size()};
}

std::span<std::uint8_t> ByteBuffer::mutableReadableView() {
    makeUniqueWithRoom(0);
    if (!storage_) return {};
    return {storage_.get() + base_ + reader_, readableBytes()};
}

void ByteBuffer::moveReaderIndex(std::size_t forwardBy) {
    if (forwardBy > readableBytes()) throw std::out_of_range("ByteBuffer: reader index past writer index");
    reader_ += forwardBy;
}

void ByteBuffer::moveWriterIndex(std::size_t forwardBy) {
    if (forwardBy > writableBytes()) throw std::out_of_range("ByteBuffer: writer index past capacity");
    writer_ += forwardBy;
}

void ByteBuffer::makeUniqueWithRoom(std::size_t extra) {
    bool shared = storage_ && storage_.use_count() > 1;
    if (!shared && writableBytes() >= extra) return;
    std::size_t readable = readableBytes();
    std::size_t needed = readable + extra;
    std::size_t newCapacity = std::max<std::size_t>(needed, shared ? needed : capacity_ * 2);
    newCapacity = std::max<std::size_t>(newCapacity, 64);
    auto fresh = std::make_shared_for_overwrite<std::uint8_t[]>(newCapacity);
    if (readable) std::memcpy(fresh.get(), storage_.get() + base_ + reader_, readable);
    storage_ = std::move(fresh);
    base_ = 0;
    capacity_ = newCapacity;
    reader_ = 0;
    writer_ = readable;
}

void ByteBuffer::reserveWritable(std::size_t minimum) { makeUniqueWithRoom(minimum); }

std::uint8_t* ByteBuffer::writablePointer() {
    makeUniqueWithRoom(0);
    return storage_ ? storage_.get() + base_ + writer_ : nullptr;
}

void ByteBuffer::writeBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    makeUniqueWithRoom(bytes.size());
    std::memcpy(storage_.get() + base_ + writer_, bytes.data(), bytes.size());
    writer_ += bytes.size();
}

void ByteBuffer::writeBytes(std::string_view bytes) {
    writeBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void ByteBuffer::writeByte(std::uint8_t byte) { writeBytes(std::span<const std::uint8_t>(&byte, 1)); }

std::optional<ByteBuffer> ByteBuffer::readSlice(std::size_t length) {
    if (length > readableBytes()) return std::nullopt;
    ByteBuffer result = slice(0, length);
    reader_ += length;
    return result;
}

std::optional<std::string> ByteBuffer::readString(std::size_t length) {
    if (length > readableBytes()) return std::nullopt;
    std::string result(readableText().substr(0, length));
    reader_ += length;
    return result;
}

ByteBuffer ByteBuffer::slice(std::size_t offset, std::size_t length) const {
    if (offset + length > readableBytes()) throw std::out_of_range("ByteBuffer: slice past the readable bytes");
    ByteBuffer result;
    if (length == 0) return result;
    result.storage_ = storage_;
    result.base_ = base_ + reader_ + offset;
    result.capacity_ = length;
    result.writer_ = length;
    return result;
}

void ByteBuffer::discardReadBytes() {
    if (reader_ == 0) return;
    if (reader_ == writer_) {
        reader_ = writer_ = 0;
        if (storage_.use_count() > 1) {
            storage_.reset();
            capacity_ = base_ = 0;
        }
        return;
    }
    // Moving bytes only pays off once the read part dominates; slices of the storage keep their view.
    if (reader_ < capacity_ / 2 || storage_.use_count() > 1) return;
    std::memmove(storage_.get() + base_, storage_.get() + base_ + reader_, readableBytes());
    writer_ -= reader_;
    reader_ = 0;
}

}  // namespace wirepath
