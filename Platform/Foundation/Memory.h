#pragma once
// The heap's freed memory given back to the system. The C library keeps what was freed in its arenas (one per
// thread that allocated) for later allocations, in the middle of a heap as well as at its top; after a large
// structure is let go (a project closed or read, a large text replaced) that would stay resident for good.

#include <cstddef>

namespace foundation {

// Blocks of this size and more are mapped on their own and unmapped when freed.
inline constexpr std::size_t kMappedAllocationSize = std::size_t{512} << 10;
// An arena's free top above this size goes back to the system when a block next to it is freed.
inline constexpr std::size_t kHeapTrimSize = std::size_t{1} << 20;

// Fixes the heap's thresholds at the sizes above, for a process that holds large buffers for a while and then
// lets them go (bodies, texts, project files); call it once at startup, before other threads run. Left to
// itself the C library raises both thresholds each time a mapped block is freed (up to 32 MB and 64 MB): blocks
// of several megabytes then come from the arenas, and a thread's arena keeps a free top of up to that size,
// which releaseFreedMemory does not reach (of the tops, it trims the main heap's only). Returns false if the
// library refused a setting.
bool keepLargeAllocationsMapped();

// A buffer of this size and more that is filled at once (a body read, a text decoded or copied) is better backed
// by huge pages: a fault per 4 KB page costs more than the copy itself, a fault per 2 MB page almost nothing.
inline constexpr std::size_t kHugePageBufferSize = std::size_t{4} << 20;

// Asks the system to back the whole huge pages inside [data, data + size) with huge pages when they are first
// touched (where it allows that only when asked, as it mostly does); a hint, without effect where it is refused.
// Meant for a block mapped on its own, whose pages are not yet touched.
void adviseHugePages(const void* data, std::size_t size);

// Room for `size` elements reserved in `buffer` (a string or a vector of bytes), backed by huge pages when it is
// kHugePageBufferSize or more, before anything is written into it.
template <class Buffer>
void reserveLarge(Buffer& buffer, std::size_t size) {
    buffer.reserve(size);
    if (size >= kHugePageBufferSize) adviseHugePages(buffer.data(), buffer.capacity());
}

// Returns the free pages of every arena to the system. It takes each arena's lock in turn and walks its free
// chunks: call it after letting go of something large, not in a loop.
void releaseFreedMemory();

}  // namespace foundation
