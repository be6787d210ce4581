#include "Platform/Foundation/Blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace foundation {

namespace {
// The leak checker looks for pointers in the heap, the stacks and the globals, not in memory mapped by hand: a
// block is one of its roots while mapped, or whatever its objects hold on the heap (a header's long text, say)
// would look unreachable.
void watch([[maybe_unused]] const void* start, [[maybe_unused]] std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_register_root_region(start, size);
#endif
}
void unwatch([[maybe_unused]] const void* start, [[maybe_unused]] std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_unregister_root_region(start, size);
#endif
}

std::size_t pageSize() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}
std::size_t pagesFor(std::size_t bytes) { return (bytes + pageSize() - 1) / pageSize() * pageSize(); }
}  // namespace

Block* Block::make(std::size_t room) {
    if (room > std::size_t(-1) / 2) return nullptr;
    const std::size_t size = pagesFor(sizeof(Block) + room);
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    watch(memory, size);
    return new (memory) Block(size);
}

void* Block::take(std::size_t size, std::size_t alignment) {
    if (sealed_) return nullptr;
    const std::size_t at = (used_ + alignment - 1) / alignment * alignment;
    if (at > size_ || size > size_ - at) return nullptr;
    used_ = at + size;
    return reinterpret_cast<std::uint8_t*>(this) + at;
}

void Block::seal() {
    if (sealed_) return;
    sealed_ = true;
    const std::size_t kept = pagesFor(used_);
    if (kept < size_ && ::munmap(reinterpret_cast<std::uint8_t*>(this) + kept, size_ - kept) == 0) {
        unwatch(this, size_);
        size_ = kept;
        watch(this, size_);
    }
}

void Block::release() noexcept {
    if (users_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    const std::size_t size = size_;
    this->~Block();
    unwatch(this, size);
    ::munmap(this, size);
}

}  // namespace foundation
