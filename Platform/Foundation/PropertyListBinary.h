#pragma once
// The binary property-list format ("bplist00") of our own, in time linear in the size of the list.
//
// Writing: strings that are ASCII are stored as such, others as UTF-16 (invalid UTF-8 sequences become
// U+FFFD); integers in the fewest bytes (negative ones in eight); reals and dates as 8-byte doubles; an explicit
// null as the string "$null". Short strings and integers are stored once and referred to wherever they occur.
// Containers follow their children.
//
// Reading trusts nothing in the input: every offset, count and reference is checked against the bounds of the
// data before it is followed, strings are read with their lengths, nesting deeper than 512 levels and shared
// values that would expand without bound are refused. Any fault throws DecodingError (dataCorrupted) with the
// coding path of the value where it was met.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <span>
#include <string_view>

#include "Platform/Foundation/Value.h"

namespace foundation::binary_plist {

Data write(const Value& value);

// Writes a list piece by piece, for lists too large to hold whole as one value tree: each value is written at
// once, children before their container, and only its reference is kept, to be named by a container added
// later. `referenceSize` (1, 2 or 4 bytes) bounds the number of objects.
class Writer {
public:
    explicit Writer(std::size_t referenceSize = 4);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Room for this many bytes of objects, when the writer can tell beforehand.
    void reserve(std::size_t bytes);
    std::uint32_t add(const Value& value);
    // The scalars one by one, stored and shared as `add` stores and shares them.
    std::uint32_t addNull();
    std::uint32_t addBoolean(bool value);
    std::uint32_t addInteger(std::int64_t value);
    std::uint32_t addReal(double value);
    std::uint32_t addDate(Date date);
    std::uint32_t addData(std::span<const std::uint8_t> data);
    std::uint32_t addString(std::string_view text);
    std::uint32_t addArray(std::span<const std::uint32_t> elements);
    // Keys are references to strings, in the order of their values.
    std::uint32_t addDictionary(std::span<const std::uint32_t> keys, std::span<const std::uint32_t> values);
    // The whole list, with `top` as its root; the writer starts over empty.
    Data finish(std::uint32_t top);

private:
    struct State;
    std::uint32_t begin();
    std::unique_ptr<State> state_;
};
// The data must start with "bplist00".
Value read(const std::uint8_t* bytes, std::size_t size);

// Typed reads of a list's objects by reference, for readers that know the shape they expect and build their
// records straight from the bytes, without a value tree. Every offset, count and reference is checked as `read`
// checks it; a read of a damaged object, or of one that is not of the kind asked for, gives nothing, and the
// caller then leaves the list to `read`, which says what is wrong. What the objects read would cost as values
// is counted as `read` counts it, so that a reader can leave lists whose shared values expand without bound.
class ObjectTable {
public:
    // Nothing when the data is not a binary property list or its trailer is damaged.
    static std::optional<ObjectTable> open(const std::uint8_t* bytes, std::size_t size);

    struct Container {
        std::uint64_t at = 0;  // where its references begin
        std::uint64_t count = 0;
    };

    std::uint64_t top() const { return top_; }
    std::optional<Container> array(std::uint64_t ref);
    std::optional<Container> dictionary(std::uint64_t ref);
    // The reference to an array's element, a dictionary's key or a dictionary's value.
    std::optional<std::uint64_t> element(const Container& array, std::uint64_t index) const;
    std::optional<std::uint64_t> key(const Container& dictionary, std::uint64_t index) const;
    std::optional<std::uint64_t> value(const Container& dictionary, std::uint64_t index) const;

    // An ASCII string in place (dictionary keys).
    std::optional<std::string_view> asciiString(std::uint64_t ref);
    // Text, ASCII or UTF-16; the null marker is no text.
    std::optional<std::string> string(std::uint64_t ref);
    // An explicit null: the null object or the null marker.
    bool isNull(std::uint64_t ref);
    std::optional<bool> boolean(std::uint64_t ref);
    std::optional<std::int64_t> integer(std::uint64_t ref);
    std::optional<double> real(std::uint64_t ref);
    std::optional<Date> date(std::uint64_t ref);
    std::optional<std::span<const std::uint8_t>> data(std::uint64_t ref);

    // Whether what was read so far stays well inside what `read` allows the list's values.
    bool withinBudget() const { return spent_ <= budget_ / 2; }

private:
    ObjectTable(const std::uint8_t* bytes, std::size_t size) : data_(bytes), size_(size) {}
    static constexpr std::uint64_t headerSize = 8;  // "bplist00"
    // These are called for every object read, so they are defined here, where they can be inlined.
    static std::uint64_t bigEndian(const std::uint8_t* p, std::size_t width) {
        switch (width) {
        case 1: return p[0];
        case 2: return std::uint64_t{p[0]} << 8 | p[1];
        default: {
            std::uint64_t value = 0;
            for (std::size_t i = 0; i < width; ++i) value = value << 8 | p[i];
            return value;
        }
        }
    }
    std::optional<std::uint64_t> offsetOf(std::uint64_t ref) const {
        if (ref >= objectCount_) return std::nullopt;
        const std::uint64_t offset = bigEndian(data_ + tableOffset_ + ref * offsetSize_, offsetSize_);
        if (offset < headerSize || offset >= tableOffset_) return std::nullopt;
        return offset;
    }
    std::optional<std::uint64_t> reference(std::uint64_t at) const {
        const std::uint64_t ref = bigEndian(data_ + at, refSize_);
        if (ref >= objectCount_) return std::nullopt;
        return ref;
    }
    bool fits(std::uint64_t at, std::uint64_t count, std::uint64_t width) const {
        return at <= objectsEnd_ && count <= (objectsEnd_ - at) / width;
    }
    // The element count after a marker, leaving `at` on the first byte of the content.
    std::optional<std::uint64_t> count(std::uint8_t marker, std::uint64_t& at) const {
        if ((marker & 0x0F) != 0x0F) return marker & 0x0F;
        return longCount(at);
    }
    std::optional<std::uint64_t> longCount(std::uint64_t& at) const;
    std::optional<Container> container(std::uint64_t ref, std::uint8_t type, std::uint64_t references);
    std::optional<std::string> text(std::uint64_t ref) const;
    void charge(std::uint64_t bytes) { spent_ += bytes + sizeof(Value); }

    const std::uint8_t* data_;
    std::size_t size_;
    std::uint8_t offsetSize_ = 0;
    std::uint8_t refSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t top_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::uint64_t objectsEnd_ = 0;
    std::uint64_t budget_ = 0;
    std::uint64_t spent_ = 0;
};

}  // namespace foundation::binary_plist
