#pragma once
// A body as the engine keeps it in memory: the pieces that arrived, each sharing the buffer it was
// read into, never gathered into one block. Copies share the pieces; the bytes never change.
// Reading them in place: slices(); as one contiguous copy: data(), or the conversion to
// foundation::Data; byte by byte: begin() and end().

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace wirepath {

class BodyBytes {
public:
    struct Slice {
        std::shared_ptr<const std::uint8_t> bytes;  // shares the ownership of the buffer it lies in
        std::size_t size = 0;
    };

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::uint8_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::uint8_t*;
        using reference = const std::uint8_t&;

        Iterator() = default;
        Iterator(const std::vector<Slice>* slices, std::size_t slice) : slices_(slices), slice_(slice) {}
        reference operator*() const { return (*slices_)[slice_].bytes.get()[offset_]; }
        Iterator& operator++() {
            if (++offset_ == (*slices_)[slice_].size) {
                ++slice_;
                offset_ = 0;
            }
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.slice_ == b.slice_ && a.offset_ == b.offset_; }

    private:
        const std::vector<Slice>* slices_ = nullptr;
        std::size_t slice_ = 0;
        std::size_t offset_ = 0;
    };

    BodyBytes() = default;
    // One piece that owns a copy of `bytes`.
    BodyBytes(foundation::Data bytes);  // NOLINT: implicit, as the bytes of a body were plain data before

    // Adds a piece; empty ones are left out.
    void append(std::shared_ptr<const std::uint8_t> bytes, std::size_t size);

    const std::vector<Slice>& slices() const { return slices_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The bytes as one contiguous copy.
    foundation::Data data() const;
    operator foundation::Data() const { return data(); }  // NOLINT: see the constructor

    Iterator begin() const { return Iterator(&slices_, 0); }
    Iterator end() const { return Iterator(&slices_, slices_.size()); }

    friend bool operator==(const BodyBytes& a, const BodyBytes& b);

private:
    std::vector<Slice> slices_;
    std::size_t size_ = 0;
};

}  // namespace wirepath
