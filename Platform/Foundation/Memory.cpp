#include "Platform/Foundation/Memory.h"

#include <malloc.h>

namespace foundation {

bool keepLargeAllocationsMapped() {
    // Setting either threshold also stops the library from moving both of them.
    const bool mapped = ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedAllocationSize)) == 1;
    const bool trimmed = ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapTrimSize)) == 1;
    return mapped && trimmed;
}

void releaseFreedMemory() { ::malloc_trim(0); }

}  // namespace foundation
