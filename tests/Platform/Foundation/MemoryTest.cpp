// The heap's thresholds as the app sets them: a large block is mapped on its own and unmapped when freed, also
// after larger ones came and went, and the main heap's free top goes back once it passes the trim size. Read from
// the allocator's own counts of mapped bytes and of its top, not from the process's resident memory.

#include "Platform/Foundation/Memory.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// The sanitizers that bring an allocator of their own in place of the C library's malloc.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_SANITIZER_ALLOCATOR "AddressSanitizer"
#elif __has_feature(thread_sanitizer)
#define TARNWICK_SANITIZER_ALLOCATOR "ThreadSanitizer"
#elif __has_feature(memory_sanitizer)
#define TARNWICK_SANITIZER_ALLOCATOR "MemorySanitizer"
#elif __has_feature(hwaddress_sanitizer)
#define TARNWICK_SANITIZER_ALLOCATOR "HWAddressSanitizer"
#endif
#endif
#if !defined(TARNWICK_SANITIZER_ALLOCATOR)
#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_SANITIZER_ALLOCATOR "AddressSanitizer"
#elif defined(__SANITIZE_THREAD__)
#define TARNWICK_SANITIZER_ALLOCATOR "ThreadSanitizer"
#elif defined(__SANITIZE_HWADDRESS__)
#define TARNWICK_SANITIZER_ALLOCATOR "HWAddressSanitizer"
#endif
#endif

namespace foundation {
namespace {

#if defined(TARNWICK_SANITIZER_ALLOCATOR)
constexpr const char* kSanitizerAllocator = TARNWICK_SANITIZER_ALLOCATOR;
#else
constexpr const char* kSanitizerAllocator = nullptr;
#endif

// A block the compiler cannot leave out: its last byte is written.
char* allocated(std::size_t size) {
    auto* block = static_cast<char*>(std::malloc(size));
    static_cast<volatile char*>(block)[size - 1] = 1;
    return block;
}

// Exits with 0 when the thresholds hold, else says which did not and exits with 1.
[[noreturn]] void checkThresholds() {
    bool holds = keepLargeAllocationsMapped();
    // Left to itself the library raises its thresholds to this block's size (and twice that) when it is freed.
    std::free(allocated(std::size_t{8} << 20));

    const std::size_t mapped = ::mallinfo2().hblkhd;
    char* large = allocated(std::size_t{6} << 20);
    if (::mallinfo2().hblkhd < mapped + (std::size_t{6} << 20)) {
        std::fprintf(stderr, "a block of 6 MB came from the heap\n");
        holds = false;
    }
    std::free(large);
    if (::mallinfo2().hblkhd != mapped) {
        std::fprintf(stderr, "a block of 6 MB stayed mapped after it was freed\n");
        holds = false;
    }

    // Blocks below the mapping size come from the heap; freed, the top they leave goes back.
    std::vector<char*> blocks;
    blocks.reserve(32);
    for (int i = 0; i < 32; ++i) blocks.push_back(allocated(kMappedAllocationSize / 2));
    while (!blocks.empty()) {
        std::free(blocks.back());
        blocks.pop_back();
    }
    if (const std::size_t top = ::mallinfo2().keepcost; top >= kHeapTrimSize) {
        std::fprintf(stderr, "the heap kept a free top of %zu bytes\n", top);
        holds = false;
    }
    std::_Exit(holds ? 0 : 1);
}

// In a process of its own: a heap that earlier tests left with large free blocks would serve large blocks from
// them, whatever the thresholds.
TEST(MemoryTest, LargeBlocksStayMappedAndTheFreeTopGoesBack) {
    if (kSanitizerAllocator) {
        GTEST_SKIP() << "built with " << kSanitizerAllocator
                     << ", whose allocator stands in for the C library's: it has none of these thresholds to set or read";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(checkThresholds(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace foundation

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

#include <string>

#include "Platform/Foundation/Blocks.h"

// The leak checker finds what lives only through an object made in a block: a block's memory is mapped by hand,
// which the checker does not look into unless told. (Only an instrumented build has the checker to ask.)
TEST(BlockTest, WhatAnObjectInABlockHoldsOnTheHeapIsNotTakenForALeak) {
    foundation::Block* block = foundation::Block::make(4096);
    ASSERT_NE(block, nullptr);
    void* room = block->take(sizeof(std::string), alignof(std::string));
    ASSERT_NE(room, nullptr);
    auto* held = new (room) std::string(200, 'x');
    block->seal();
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "a long text held in a block was reported leaked";
    held->~basic_string();
    block->release();
}
#endif
