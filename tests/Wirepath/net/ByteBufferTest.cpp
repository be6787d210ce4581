#include "net/ByteBuffer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace wirepath {
namespace {

TEST(ByteBufferTest, IndicesTrackReadsAndWrites) {
    ByteBuffer buffer(4);
    buffer.writeBytes("hello");  // grows past the initial capacity
    buffer.writeInteger<std::uint16_t>(0x0102);
    EXPECT_EQ(buffer.readableBytes(), 7u);
    EXPECT_EQ(buffer.readString(5), "hello");
    EXPECT_EQ(buffer.readInteger<std::uint16_t>(), 0x0102);
    EXPECT_EQ(buffer.readInteger<std::uint8_t>(), std::nullopt);  // nothing left, nothing moved
    EXPECT_EQ(buffer.readerIndex(), 7u);
}

TEST(ByteBufferTest, SlicesShareStorageAndNeverChangeUnderTheirHolder) {
    ByteBuffer buffer = ByteBuffer::copyOf("abcdef");
    ByteBuffer slice = buffer.slice(1, 3);
    EXPECT_EQ(slice.readableView().data(), buffer.readableView().data() + 1);  // no copy
    EXPECT_EQ(slice.toString(), "bcd");

    // Writing through either side copies first, so the other keeps its bytes.
    buffer.mutableReadableView()[1] = 'X';
    slice.writeBytes("!");
    EXPECT_EQ(buffer.toString(), "aXcdef");
    EXPECT_EQ(slice.toString(), "bcd!");
}

TEST(ByteBufferTest, ReadSliceConsumesWithoutCopy) {
    ByteBuffer buffer = ByteBuffer::copyOf("headbody");
    auto head = buffer.readSlice(4);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->toString(), "head");
    EXPECT_EQ(buffer.toString(), "body");
    EXPECT_FALSE(buffer.readSlice(5));
}

TEST(ByteBufferTest, DiscardReadBytesKeepsTheUnreadBytes) {
    ByteBuffer buffer(16);
    buffer.writeBytes("0123456789abcdef");
    buffer.moveReaderIndex(12);
    buffer.discardReadBytes();
    EXPECT_EQ(buffer.readerIndex(), 0u);
    EXPECT_EQ(buffer.toString(), "cdef");
    buffer.writeBytes("gh");
    EXPECT_EQ(buffer.toString(), "cdefgh");
}

// Receive blocks come back to the cache only when the last buffer sharing them is gone (on any thread),
// are handed out again with nothing of their old bytes visible, and the cache stays under its limit.
TEST(ByteBufferTest, ReceiveBlocksAreReusedOnceTheirLastHolderGoes) {
    constexpr std::size_t kSize = 64 * 1024;
    ByteBuffer first = ByteBuffer::forReceiving(kSize);
    EXPECT_EQ(first.capacity(), kSize);
    EXPECT_EQ(first.readableBytes(), 0u);
    first.writeBytes("body part");
    const std::uint8_t* block = first.readableView().data();
    ByteBuffer part = first.slice(5, 4);  // a body part still on its way to a file
    first = ByteBuffer();
    EXPECT_EQ(part.toString(), "part");

    const std::size_t cachedBefore = ByteBuffer::receiveCacheBytes();
    std::thread([held = std::move(part)]() mutable { held = ByteBuffer(); }).join();
    EXPECT_EQ(ByteBuffer::receiveCacheBytes(), cachedBefore + kSize);
    ByteBuffer again = ByteBuffer::forReceiving(kSize);
    EXPECT_EQ(again.writablePointer(), block);  // the same block, already mapped
    EXPECT_EQ(again.readableBytes(), 0u);
    EXPECT_EQ(ByteBuffer::receiveCacheBytes(), cachedBefore);

    // Sizes outside the cached ones are plain buffers; a flood of frees keeps the cache at its limit.
    EXPECT_EQ(ByteBuffer::forReceiving(3000).capacity(), 3000u);
    std::vector<ByteBuffer> many;
    for (std::size_t i = 0; i < ByteBuffer::kReceiveCacheLimit / kSize + 8; ++i) many.push_back(ByteBuffer::forReceiving(kSize));
    many.clear();
    EXPECT_LE(ByteBuffer::receiveCacheBytes(), ByteBuffer::kReceiveCacheLimit);
}

}  // namespace
}  // namespace wirepath
