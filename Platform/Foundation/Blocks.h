#pragma once
// Memory for many small records made together and kept together (a project's entries as it opens): blocks whose
// pages are mapped in one go, where the heap would grow a page and a page fault at a time and take an allocation
// for each field. What is made in a block holds it through its allocator; a block goes back to the system when the
// last thing made in it goes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace foundation {

class Block {
public:
    // A block with room for at least `room` bytes; nothing when the system gives no memory.
    static Block* make(std::size_t room);
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // Room from the block, or nothing when it is full or sealed.
    void* take(std::size_t size, std::size_t alignment);
    std::size_t room() const { return sealed_ ? 0 : size_ - used_; }
    bool holds(const void* pointer) const {
        const auto* at = static_cast<const std::uint8_t*>(pointer);
        const auto* begin = reinterpret_cast<const std::uint8_t*>(this);
        return at >= begin && at < begin + size_;
    }
    // Ends what the block gives: its pages past what was taken go back to the system, and what is made from its
    // allocators afterwards comes from the heap. Called by the one thread that took from it, before what was
    // made is handed to others.
    void seal();
    std::size_t size() const { return size_; }

    void retain() noexcept { users_.fetch_add(1, std::memory_order_relaxed); }
    void release() noexcept;

private:
    explicit Block(std::size_t size) : size_(size), used_(sizeof(Block)) {}
    ~Block() = default;
    std::atomic<std::size_t> users_{1};
    std::size_t size_;
    std::size_t used_;
    bool sealed_ = false;
};

// Allocates from a block while it gives room, else from the heap, and holds the block for as long as it is held.
// A container made with one keeps its block through moves; its copies are made on the heap. The default one is
// the heap's.
template <class T> class BlockAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using propagate_on_container_copy_assignment = std::false_type;
    using is_always_equal = std::false_type;

    BlockAllocator() noexcept = default;
    explicit BlockAllocator(Block* block) noexcept : block_(block) { retain(); }
    BlockAllocator(const BlockAllocator& other) noexcept : block_(other.block_) { retain(); }
    template <class U> BlockAllocator(const BlockAllocator<U>& other) noexcept : block_(other.block_) { retain(); }
    BlockAllocator& operator=(const BlockAllocator& other) noexcept {
        if (block_ != other.block_) {
            BlockAllocator kept(other);
            std::swap(block_, kept.block_);
        }
        return *this;
    }
    ~BlockAllocator() {
        if (block_) block_->release();
    }
    BlockAllocator select_on_container_copy_construction() const noexcept { return {}; }

    T* allocate(std::size_t count) {
        if (block_ && count <= std::size_t(-1) / sizeof(T))
            if (void* memory = block_->take(count * sizeof(T), alignof(T))) return static_cast<T*>(memory);
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* pointer, std::size_t count) noexcept {
        if (!block_ || !block_->holds(pointer)) std::allocator<T>().deallocate(pointer, count);
    }
    template <class U> bool operator==(const BlockAllocator<U>& other) const noexcept { return block_ == other.block_; }

private:
    template <class U> friend class BlockAllocator;
    void retain() noexcept {
        if (block_) block_->retain();
    }
    Block* block_ = nullptr;
};

}  // namespace foundation
