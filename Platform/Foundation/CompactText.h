#pragma once
// A text held in 16 bytes, for the many small texts a project's records keep (a header's name and value): up to
// eight bytes in place, longer ones on the heap at their exact size, or lent from a block (see Blocks.h) that
// whoever holds the text also holds, where the texts of a project read from its file lie beside their records.
//
// A lent text is never lent further: a copy, and a move too, puts its bytes on the heap, so that what is made
// from it does not outlive the block. It reads as a std::string_view; it is not changed in place, but assigned.

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <string>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace foundation {

class Block;

class CompactText {
public:
    CompactText() noexcept { near_[0] = '\0'; }
    CompactText(std::string_view text) { hold(text); }
    CompactText(const char* text) : CompactText(std::string_view(text)) {}
    CompactText(const std::string& text) : CompactText(std::string_view(text)) {}
    CompactText(const CompactText& other) { hold(other.view()); }
    // A lent text's bytes are copied: the new one must not depend on the block it came from.
    CompactText(CompactText&& other) noexcept {
        if (other.where_ == Where::heap) {
            far_ = other.far_;
            size_ = other.size_;
            where_ = Where::heap;
            other.forget();
        } else {
            hold(other.view());
        }
    }
    CompactText& operator=(const CompactText& other) {
        if (this != &other) {
            CompactText copy(other);
            swap(copy);
        }
        return *this;
    }
    CompactText& operator=(CompactText&& other) noexcept {
        if (this != &other) {
            CompactText taken(std::move(other));
            swap(taken);
        }
        return *this;
    }
    CompactText& operator=(std::string_view text) { return *this = CompactText(text); }
    CompactText& operator=(const char* text) { return *this = CompactText(text); }
    CompactText& operator=(const std::string& text) { return *this = CompactText(text); }
    ~CompactText() {
        if (where_ == Where::heap) delete[] far_;
    }

    // Becomes a copy of `text` in `block`, lent by it, when the block has room (else a text of its own). Whoever
    // lends keeps the block for as long as the text lives there: the text lies in something made in the same block,
    // and a lent text that moves is copied.
    void lend(Block& block, std::string_view text);

    std::string_view view() const noexcept { return {data(), size_}; }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }
    operator std::string() const { return str(); }
    const char* data() const noexcept { return where_ == Where::near ? near_ : far_; }
    std::size_t size() const noexcept { return size_; }
    std::size_t length() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size_; }
    char operator[](std::size_t index) const noexcept { return data()[index]; }
    bool isLent() const noexcept { return where_ == Where::lent; }

    // Texts in place trade their bytes, the others their pointers: either way, the whole objects.
    void swap(CompactText& other) noexcept {
        char bytes[sizeof(CompactText)];
        std::memcpy(bytes, static_cast<void*>(this), sizeof bytes);
        std::memcpy(static_cast<void*>(this), static_cast<void*>(&other), sizeof bytes);
        std::memcpy(static_cast<void*>(&other), bytes, sizeof bytes);
    }

    friend bool operator==(const CompactText& a, const CompactText& b) noexcept { return a.view() == b.view(); }
    friend std::strong_ordering operator<=>(const CompactText& a, const CompactText& b) noexcept {
        return a.view() <=> b.view();
    }
    // Against any other text, as a view: a template, so that it is chosen before a conversion to a CompactText.
    template <class T>
        requires(std::convertible_to<const T&, std::string_view> && !std::same_as<T, CompactText>)
    friend bool operator==(const CompactText& a, const T& b) noexcept {
        return a.view() == std::string_view(b);
    }
    template <class T>
        requires(std::convertible_to<const T&, std::string_view> && !std::same_as<T, CompactText>)
    friend std::strong_ordering operator<=>(const CompactText& a, const T& b) noexcept {
        return a.view() <=> std::string_view(b);
    }
    friend std::string operator+(const CompactText& a, std::string_view b) { return a.str().append(b); }
    friend std::string operator+(const CompactText& a, const char* b) { return a.str().append(b); }
    friend std::string operator+(const CompactText& a, const std::string& b) { return a.str().append(b); }
    friend std::string operator+(std::string a, const CompactText& b) { return a.append(b.view()); }
    friend std::string operator+(const char* a, const CompactText& b) { return std::string(a).append(b.view()); }
    friend std::ostream& operator<<(std::ostream& stream, const CompactText& text);

private:
    enum class Where : std::uint8_t { near, heap, lent };
    static constexpr std::size_t nearSize = 8;

    void hold(std::string_view text);
    void forget() noexcept {
        near_[0] = '\0';
        size_ = 0;
        where_ = Where::near;
    }

    union {
        const char* far_;
        char near_[nearSize];
    };
    std::uint32_t size_ = 0;
    Where where_ = Where::near;
};

static_assert(sizeof(CompactText) == 16);

// Bytes held as a CompactText holds its text (an inline message body): read as a span, made from and turned into
// Data.
class CompactBytes {
public:
    CompactBytes() noexcept = default;
    CompactBytes(std::span<const std::uint8_t> bytes) : text_(asText(bytes)) {}
    CompactBytes(const std::vector<std::uint8_t>& bytes) : CompactBytes(std::span<const std::uint8_t>(bytes)) {}

    void lend(Block& block, std::span<const std::uint8_t> bytes) { text_.lend(block, asText(bytes)); }

    const std::uint8_t* data() const noexcept { return reinterpret_cast<const std::uint8_t*>(text_.data()); }
    std::size_t size() const noexcept { return text_.size(); }
    bool empty() const noexcept { return text_.empty(); }
    const std::uint8_t* begin() const noexcept { return data(); }
    const std::uint8_t* end() const noexcept { return data() + size(); }
    std::uint8_t operator[](std::size_t index) const noexcept { return data()[index]; }
    std::span<const std::uint8_t> span() const noexcept { return {data(), size()}; }
    operator std::span<const std::uint8_t>() const noexcept { return span(); }
    std::vector<std::uint8_t> vector() const { return {begin(), end()}; }
    operator std::vector<std::uint8_t>() const { return vector(); }
    bool isLent() const noexcept { return text_.isLent(); }

    friend bool operator==(const CompactBytes& a, const CompactBytes& b) noexcept { return a.text_ == b.text_; }
    friend bool operator==(const CompactBytes& a, const std::vector<std::uint8_t>& b) noexcept {
        return std::ranges::equal(a.span(), b);
    }

private:
    static std::string_view asText(std::span<const std::uint8_t> bytes) {
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
    CompactText text_;
};

}  // namespace foundation

template <> struct std::hash<foundation::CompactText> {
    std::size_t operator()(const foundation::CompactText& text) const noexcept {
        return std::hash<std::string_view>{}(text.view());
    }
};
