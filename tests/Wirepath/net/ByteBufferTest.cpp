#include "net/ByteBuffer.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace wirepath
