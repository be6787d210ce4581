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
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace foundation::binary_plist {

Data write(const Value& value);

// Strings up to this length are stored once however often they occur, and `addString` finds them in a prelude:
// keys, methods, header names, hosts. A longer one (a UUID's text, 36 characters) added as a string is an object
// of its own in the piece or list that adds it.
inline constexpr std::size_t sharedStringLimit = 32;

// Strings written first, at the lowest object numbers, into every list written with them, so that pieces encoded
// apart (see `Piece`) can share them: the dictionary keys and the null marker. It only grows, and a string keeps
// its number; past `capacity` strings, pieces keep what is new to them to themselves.
class Prelude {
public:
    static constexpr std::size_t capacity = 4096;
    std::optional<std::uint32_t> find(std::string_view text) const;
    // The string's number, added if it is new and there is room.
    std::optional<std::uint32_t> insert(std::string_view text);
    const std::vector<std::string>& strings() const { return strings_; }

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::vector<std::string> strings_;
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> numbers_;
};

// Objects encoded apart from any list, to be copied into lists later as they stand. They share values only among
// themselves and with a prelude. References are four bytes: those to the piece's own objects count from 0 and are
// moved up by the objects before the piece where it is copied (`patches` says where they lie); those to the
// prelude stand as written. The bytes of data added as lent (`Writer::addLentData`) are not kept: whoever copies
// the piece lends them again, so that bytes held elsewhere for as long as the piece are not held twice.
class PieceStore;

class Piece {
public:
    Piece() = default;
    Piece(Piece&& other) noexcept { *this = std::move(other); }
    Piece& operator=(Piece&& other) noexcept;
    ~Piece();

    std::uint32_t top() const { return top_; }  // the piece's root, among its own objects
    std::size_t objectCount() const { return objects_; }
    // The size of the piece's objects as copied, lent bytes included.
    std::size_t size() const { return size_ + lentSize_; }
    // How many data the piece was lent, which `Writer::addPiece` is to be lent again in the same order.
    std::size_t lentCount() const { return lent_; }
    // A piece made by no writer: nothing kept.
    bool empty() const { return !block_; }
    // What the piece holds of the store's memory.
    std::size_t footprint() const { return 8 * std::size_t{lent_} + wordSize() * (std::size_t{objects_} + patches_) + size_; }
    // Whether the piece lies in a block mostly let go, which a move to the store's newest block frees.
    bool strands(const PieceStore& store) const;
    // Gives the piece's objects the numbers from `base` on, for as long as it is kept: its references to its own
    // objects are then written for those numbers, and a list copies it as it stands (`Writer::addPlacedPiece`),
    // wherever in the list it goes. Placed again, it is patched by the difference.
    void place(std::uint32_t base);
    bool placed() const { return base_ != unplaced; }
    std::uint32_t base() const { return base_; }
    // The same piece in the store's newest block.
    void moveTo(PieceStore& store);

private:
    struct Block;
    friend class PieceStore;
    friend class Writer;
    // A piece of the writer's objects, lent bytes left out, in one run of the store's memory: where each lent
    // data's bytes go among the kept bytes and how many they are, then where each object begins and where a
    // reference to one of the piece's own objects lies (both counted with the lent bytes in place, in two bytes
    // each when the piece is smaller than 64 KB, else four), then the kept bytes.
    Piece(PieceStore& store, std::span<const std::uint8_t> bytes, std::span<const std::uint32_t> lent,
          std::span<const std::uint32_t> offsets, std::span<const std::uint32_t> patches, std::uint32_t top);
    std::size_t wordSize() const { return narrow_ ? 2 : 4; }
    const std::uint32_t* lent() const { return reinterpret_cast<const std::uint32_t*>(at_); }
    const std::uint8_t* words() const { return at_ + 8 * std::size_t{lent_}; }
    // Where object `i` begins, and where reference `i` to the piece's own objects lies.
    std::uint32_t offset(std::size_t i) const { return word(i); }
    std::uint32_t patch(std::size_t i) const { return word(objects_ + i); }
    std::uint32_t word(std::size_t i) const;
    std::span<const std::uint8_t> keptBytes() const { return {words() + wordSize() * (std::size_t{objects_} + patches_), size_}; }

    std::shared_ptr<Block> block_;
    const std::uint8_t* at_ = nullptr;
    std::uint32_t size_ = 0, objects_ = 0, patches_ = 0, lentSize_ = 0, top_ = 0;
    std::uint32_t lent_ : 31 = 0;
    std::uint32_t narrow_ : 1 = 0;
    static constexpr std::uint32_t unplaced = 0xFFFFFFFFu;
    std::uint32_t base_ = unplaced;
};

// Where pieces keep their bytes: blocks of memory filled in turn, a block let go with the last piece in it. A
// block goes on being held by pieces that outlive most of the others in it; `Piece::strands` tells them.
// A few blocks let go are kept for the next pieces, whose memory is then already mapped. Blocks are not asked
// for large pages: in a virtual machine that hands free memory back to its host, a fresh 2 MB page cost 25 ms
// to touch, against 1 ms for the same memory in 4 KB pages.
class PieceStore {
public:
    explicit PieceStore(std::size_t blockSize = std::size_t{2} << 20, std::size_t spareBlocks = 8);
    ~PieceStore();
    PieceStore(const PieceStore&) = delete;
    PieceStore& operator=(const PieceStore&) = delete;
    // The memory of the blocks holding these pieces, and of the spare ones.
    std::size_t memory(std::span<const Piece* const> pieces) const;

private:
    friend class Piece;
    struct Spares;
    std::pair<std::shared_ptr<Piece::Block>, std::uint8_t*> allocate(std::size_t size);
    std::shared_ptr<Piece::Block> newBlock(std::size_t size);
    std::size_t blockSize_;
    std::shared_ptr<Spares> spares_;
    std::shared_ptr<Piece::Block> current_;
};

// Writes a list piece by piece, for lists too large to hold whole as one value tree: each value is written at
// once, children before their container, and only its reference is kept, to be named by a container added
// later. `referenceSize` (1, 2 or 4 bytes) bounds the number of objects.
class Writer {
public:
    explicit Writer(std::size_t referenceSize = 4);
    // A writer of one piece, sharing the prelude's strings and adding dictionary keys to it: `finishPiece` ends it.
    explicit Writer(Prelude& prelude);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Hands the list to `sink` as it is written, in parts of about `chunk` bytes (a placed piece as the parts it
    // lies in), instead of holding it whole: `finish` then hands over the rest and answers nothing. Set before
    // anything is added, on a list's writer.
    using Sink = std::function<void(std::span<const std::uint8_t>)>;
    void streamTo(Sink sink, std::size_t chunk = std::size_t{4} << 20);
    // The same, the list handed over as runs of parts (about `chunk` bytes, or a thousand parts, at a time), each
    // valid until the call returns: a placed piece goes as the parts it lies in, without a copy.
    using Gather = std::function<void(std::span<const std::span<const std::uint8_t>>)>;
    void gatherTo(Gather gather, std::size_t chunk = std::size_t{4} << 20);
    // Room for this many bytes of objects (and this many objects), when the writer can tell beforehand.
    void reserve(std::size_t bytes, std::size_t objects = 0);
    // The memory a list's writer filled before: its bytes' and its offsets' buffers, emptied. A writer given
    // it (before anything is added) writes into memory already touched instead of new pages; `finish` leaves
    // the writer's own in `spareRoom`.
    struct Room {
        Data bytes;
        std::vector<std::uint32_t> offsets;
        std::size_t memory() const { return bytes.capacity() + offsets.capacity() * sizeof(std::uint32_t); }
    };
    void useRoom(Room room);
    Room spareRoom();
    // The prelude's strings, at object numbers 0, 1, ...: first, before any other object.
    void addPrelude(const Prelude& prelude);
    // A copy of the piece's objects, encoded with the prelude added first; the reference to its root. Needs
    // references of four bytes. `lent` holds the bytes of the data the piece was lent, in the order they were
    // added, each of the size it had then (a mismatch throws std::logic_error).
    std::uint32_t addPiece(const Piece& piece, std::span<const std::span<const std::uint8_t>> lent = {});
    // Numbers up to `count` kept for placed pieces, after the objects added so far: the list's own objects are
    // numbered from there on. Numbers no piece takes name the list's root in the finished list.
    void reserveNumbers(std::size_t count);
    // A copy of a piece placed within the numbers reserved, as it stands; the reference to its root. `lent` as
    // for `addPiece`.
    std::uint32_t addPlacedPiece(const Piece& piece, std::span<const std::span<const std::uint8_t>> lent = {});
    std::uint32_t add(const Value& value);
    // The scalars one by one, stored and shared as `add` stores and shares them.
    std::uint32_t addNull();
    std::uint32_t addBoolean(bool value);
    std::uint32_t addInteger(std::int64_t value);
    std::uint32_t addReal(double value);
    std::uint32_t addDate(Date date);
    std::uint32_t addData(std::span<const std::uint8_t> data);
    // The same, but a piece's writer keeps only where the bytes go: the piece is lent them again when copied
    // (see `addPiece`), so they must stay as they are for as long as the piece is kept.
    std::uint32_t addLentData(std::span<const std::uint8_t> data);
    std::uint32_t addString(std::string_view text);
    // A dictionary key, as `add` stores one: in a piece's writer, a prelude string while the prelude has room.
    std::uint32_t addKey(std::string_view key);
    // Whether a reference from this writer still names the same object after `finishPiece`: always in a list's
    // writer (until `finish`), only references to the prelude in a piece's writer.
    bool outlivesPiece(std::uint32_t ref) const;
    std::uint32_t addArray(std::span<const std::uint32_t> elements);
    // Keys are references to strings, in the order of their values.
    std::uint32_t addDictionary(std::span<const std::uint32_t> keys, std::span<const std::uint32_t> values);
    std::size_t objectCount() const;
    // The whole list, with `top` as its root; the writer starts over empty.
    Data finish(std::uint32_t top);
    // A piece's writer: its objects, with `top` as its root, kept in `store`.
    Piece finishPiece(std::uint32_t top, PieceStore& store);

private:
    struct State;
    std::uint32_t begin();
    void handOut();
    // A streamed list's bytes written so far become a part; `out` starts again in other memory.
    void closeOut();
    void handOverParts();
    void references(std::span<const std::uint32_t> refs);
    std::unique_ptr<State> state_;
};
// The data must start with "bplist00".
Value read(const std::uint8_t* bytes, std::size_t size);
// The value of one object of the list and what it holds, read as `read` reads the whole (a reader of part of a
// list with ObjectTable leaves the rest to this).
Value read(const std::uint8_t* bytes, std::size_t size, std::uint64_t root);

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

    // Asks for the bytes from object `from` up to object `to` to be brought into the cache ahead of their reading:
    // nothing when `to` lies before `from` or far beyond it.
    void prefetchBetween(std::uint64_t from, std::uint64_t to) const {
        constexpr std::uint64_t line = 64, most = 16 * 1024;
        const auto begin = offsetOf(from), end = offsetOf(to);
        if (!begin || !end || *end <= *begin || *end - *begin > most) return;
        for (std::uint64_t at = *begin; at < *end; at += line) __builtin_prefetch(data_ + at);
    }

    // Whether what was read so far stays well inside what `read` allows the list's values.
    bool withinBudget() const { return spent_ <= budget_ / 2; }
    // Counts text of this many bytes as read, where the caller knows it from reading its object before (a
    // dictionary key met again).
    void countRead(std::uint64_t textSize) { charge(textSize); }
    // Counts what a copy of this table read (a part of the list read on another thread) as read here.
    void countReadBy(const ObjectTable& part) { spent_ += part.spent_; }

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
