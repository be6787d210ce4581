#include "net/ByteBuffer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define WIREPATH_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define WIREPATH_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define WIREPATH_POISON(block, size) ((void)(block), (void)(size))
#define WIREPATH_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace wirepath {

namespace {

// Freed receive blocks by size (one list per power of two), up to kReceiveCacheLimit bytes in all;
// a block beyond that goes back to the allocator. Any thread may take or give: the last holder of a
// received buffer may be a file writer's thread.
class ReceiveBlockCache {
public:
    static constexpr unsigned kSmallestShift = 13;  // 8 KiB
    static constexpr unsigned kLargestShift = 20;   // 1 MiB

    ReceiveBlockCache() {
        for (unsigned shift = kSmallestShift; shift <= kLargestShift; ++shift)
            lists_[shift - kSmallestShift].reserve(ByteBuffer::kReceiveCacheLimit >> shift);
    }

    static ReceiveBlockCache& shared() {
        static auto* cache = new ReceiveBlockCache();  // never destroyed: buffers may go during exit
        return *cache;
    }

    std::uint8_t* take(unsigned shift) {
        const std::size_t size = std::size_t{1} << shift;
        {
            std::lock_guard lock(mutex_);
            auto& list = lists_[shift - kSmallestShift];
            if (!list.empty()) {
                std::uint8_t* block = list.back();
                list.pop_back();
                bytes_ -= size;
                WIREPATH_UNPOISON(block, size);
                return block;
            }
        }
        return static_cast<std::uint8_t*>(::operator new(size));
    }

    void give(std::uint8_t* block, unsigned shift) {
        const std::size_t size = std::size_t{1} << shift;
        {
            std::lock_guard lock(mutex_);
            if (bytes_ + size <= ByteBuffer::kReceiveCacheLimit) {
                WIREPATH_POISON(block, size);
                lists_[shift - kSmallestShift].push_back(block);  // never grows: reserved for the limit
                bytes_ += size;
                return;
            }
        }
        ::operator delete(block);
    }

    std::size_t bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    std::mutex mutex_;
    std::array<std::vector<std::uint8_t*>, kLargestShift - kSmallestShift + 1> lists_;
    std::size_t bytes_ = 0;
};

struct ReturnToCache {
    unsigned shift;
    void operator()(std::uint8_t* block) const { ReceiveBlockCache::shared().give(block, shift); }
};

}  // namespace

ByteBuffer::ByteBuffer(std::size_t capacity)
    : storage_(capacity ? std::make_shared_for_overwrite<std::uint8_t[]>(capacity) : nullptr), capacity_(capacity) {}

ByteBuffer ByteBuffer::forReceiving(std::size_t capacity) {
    if (!std::has_single_bit(capacity) || capacity < (std::size_t{1} << ReceiveBlockCache::kSmallestShift) ||
        capacity > (std::size_t{1} << ReceiveBlockCache::kLargestShift))
        return ByteBuffer(capacity);
    const auto shift = static_cast<unsigned>(std::countr_zero(capacity));
    ByteBuffer buffer;
    buffer.storage_ = std::shared_ptr<std::uint8_t[]>(ReceiveBlockCache::shared().take(shift), ReturnToCache{shift});
    buffer.capacity_ = capacity;
    return buffer;
}

std::size_t ByteBuffer::receiveCacheBytes() { return ReceiveBlockCache::shared().bytes(); }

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
