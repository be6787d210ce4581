#include "Platform/Foundation/Memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

namespace foundation {

bool keepLargeAllocationsMapped() {
    // Setting either threshold also stops the library from moving both of them.
    const bool mapped = ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedAllocationSize)) == 1;
    const bool trimmed = ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapTrimSize)) == 1;
    return mapped && trimmed;
}

void adviseHugePages(const void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    // The size of the huge pages the processor maps with one entry of the page table's second level.
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = (start + size) & ~(kHugePage - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void releaseFreedMemory() { ::malloc_trim(0); }

}  // namespace foundation
