#include "Platform/Foundation/PropertyListBinary.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/Concurrent.h"

namespace foundation::binary_plist {

namespace {

constexpr std::string_view magic = "bplist00";
constexpr std::string_view nullMarker = "$null";
constexpr std::size_t trailerSize = 32;
constexpr int maxDepth = 512;
constexpr char16_t replacementCharacter = 0xFFFD;

// ---- text ----

bool isASCII(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The UTF-16 code units of UTF-8 text; an ill-formed sequence (a byte no sequence starts with, or the longest
// start of a sequence that breaks off) stands for one U+FFFD.
void appendUTF16(std::string_view text, std::vector<char16_t>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            out.push_back(lead);
            ++p;
            continue;
        }
        const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        char32_t code = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        std::size_t valid = length == 0 ? 0 : 1;
        for (; valid < length && p + valid < end; ++valid) {
            // The second byte's range leaves out overlong forms, surrogates and code points past U+10FFFF.
            const unsigned char low = valid > 1 ? 0x80 : lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = valid > 1 ? 0xBF : lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
            if (p[valid] < low || p[valid] > high) break;
            code = (code << 6) | (p[valid] & 0x3F);
        }
        if (length == 0 || valid < length) {
            out.push_back(replacementCharacter);
            p += std::max<std::size_t>(valid, 1);
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        p += length;
    }
}

void appendUTF8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// UTF-8 text of `length` big-endian UTF-16 code units; a surrogate without its partner stands for U+FFFD.
std::string utf16Text(const std::uint8_t* p, std::uint64_t length) {
    std::string text;
    text.reserve(static_cast<std::size_t>(length));
    for (std::uint64_t i = 0; i < length; ++i) {
        char32_t unit = static_cast<char32_t>(p[2 * i] << 8 | p[2 * i + 1]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length) {
            const char32_t low = static_cast<char32_t>(p[2 * i + 2] << 8 | p[2 * i + 3]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUTF8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), text);
                ++i;
                continue;
            }
        }
        // A surrogate without its partner cannot be UTF-8.
        if (unit >= 0xD800 && unit <= 0xDFFF) unit = replacementCharacter;
        appendUTF8(unit, text);
    }
    return text;
}

// ---- writing ----

// How many objects a value can make at most: itself, its children, and a key per dictionary member.
std::uint64_t objectBound(const Value& value) {
    if (const Array* array = value.get<Array>()) {
        std::uint64_t count = 1;
        for (const Value& item : *array) count += objectBound(item);
        return count;
    }
    if (const Object* object = value.get<Object>()) {
        std::uint64_t count = 1;
        for (const Member& member : *object) count += 1 + objectBound(member.value);
        return count;
    }
    return 1;
}

}  // namespace

// Looks strings up without making one of the text.
struct TextHash {
    using is_transparent = void;
    // The shared strings are short (at most `sharedStringLimit` bytes): eight bytes at a time, multiplied and
    // folded, costs a fraction of the general hash.
    std::size_t operator()(std::string_view text) const {
        std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
        const char* p = text.data();
        std::size_t left = text.size();
        for (; left >= 8; left -= 8, p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
            hash ^= hash >> 31;
        }
        std::uint64_t tail = 0;
        if (left > 0) std::memcpy(&tail, p, left);
        hash = (hash ^ tail) * 0x94D049BB133111EBull;
        return static_cast<std::size_t>(hash ^ (hash >> 29));
    }
};

// The short strings written so far and their references, for sharing: a table of slots with the texts in one
// run of bytes. Cleared and filled again piece after piece, it keeps its room, so that a piece's strings cost
// no allocation of their own.
class SharedTexts {
public:
    std::optional<std::uint32_t> find(std::string_view text) const {
        if (slots_.empty()) return std::nullopt;
        const std::uint64_t hash = TextHash{}(text);
        for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
            const Slot& slot = slots_[at];
            if (slot.size == empty) return std::nullopt;
            if (slot.hash == hash && slot.size == text.size() && std::memcmp(bytes_.data() + slot.at, text.data(), text.size()) == 0)
                return slot.ref;
        }
    }
    // A text not in the table yet.
    void insert(std::string_view text, std::uint32_t ref) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        const std::uint64_t hash = TextHash{}(text);
        place({hash, static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(text.size()), ref});
        bytes_.append(text);
        ++count_;
    }
    void clear() {
        if (count_ == 0) return;
        std::fill(slots_.begin(), slots_.end(), Slot{});
        bytes_.clear();
        count_ = 0;
    }

private:
    static constexpr std::uint32_t empty = std::numeric_limits<std::uint32_t>::max();
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t at = 0, size = empty, ref = 0;
    };
    std::size_t mask() const { return slots_.size() - 1; }
    void place(const Slot& slot) {
        std::size_t at = slot.hash & mask();
        while (slots_[at].size != empty) at = (at + 1) & mask();
        slots_[at] = slot;
    }
    void grow() {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(64, 2 * slots_.size())));
        for (const Slot& slot : old)
            if (slot.size != empty) place(slot);
    }
    std::vector<Slot> slots_;
    std::string bytes_;
    std::size_t count_ = 0;
};

// The integers written so far and their references, for sharing, as SharedTexts keeps the strings.
class SharedIntegers {
public:
    std::optional<std::uint32_t> find(std::int64_t value) const {
        if (slots_.empty()) return std::nullopt;
        for (std::size_t at = spread(value) & mask(); slots_[at].used; at = (at + 1) & mask())
            if (slots_[at].value == value) return slots_[at].ref;
        return std::nullopt;
    }
    // A value not in the table yet.
    void insert(std::int64_t value, std::uint32_t ref) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        std::size_t at = spread(value) & mask();
        while (slots_[at].used) at = (at + 1) & mask();
        slots_[at] = {value, ref, true};
        ++count_;
    }
    void clear() {
        if (count_ == 0) return;
        std::fill(slots_.begin(), slots_.end(), Slot{});
        count_ = 0;
    }

private:
    struct Slot {
        std::int64_t value = 0;
        std::uint32_t ref = 0;
        bool used = false;
    };
    static std::uint64_t spread(std::int64_t value) {
        std::uint64_t x = static_cast<std::uint64_t>(value) * 0x9E3779B97F4A7C15ull;
        return x ^ (x >> 32);
    }
    std::size_t mask() const { return slots_.size() - 1; }
    void grow() {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(32, 2 * slots_.size())));
        count_ = 0;
        for (const Slot& slot : old) {
            if (!slot.used) continue;
            std::size_t at = spread(slot.value) & mask();
            while (slots_[at].used) at = (at + 1) & mask();
            slots_[at] = slot;
            ++count_;
        }
    }
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// Where each object begins: four bytes each while the list stays under 4 GB, eight past that.
class Offsets {
public:
    std::size_t size() const { return wide_ ? wideOffsets_.size() : narrow_.size(); }
    bool empty() const { return size() == 0; }
    std::uint64_t back() const { return wide_ ? wideOffsets_.back() : narrow_.back(); }
    void reserve(std::size_t count) {
        if (wide_) wideOffsets_.reserve(count);
        else narrow_.reserve(count);
    }
    void push(std::uint64_t offset) {
        largest_ = std::max(largest_, offset);
        if (!wide_ && offset > std::numeric_limits<std::uint32_t>::max()) widen();
        if (wide_) wideOffsets_.push_back(offset);
        else narrow_.push_back(static_cast<std::uint32_t>(offset));
    }
    // A piece's objects, which begin at `first` plus their offsets in it (in increasing order).
    template <class Word> void append(std::span<const Word> offsets, std::uint64_t first) {
        if (offsets.empty()) return;
        if (!wide_ && first + offsets.back() > std::numeric_limits<std::uint32_t>::max()) widen();
        const auto add = [&](auto& into) {
            const std::size_t at = into.size();
            into.resize(at + offsets.size());
            auto* out = into.data() + at;
            Word most = 0;
            for (const Word offset : offsets) {
                *out++ = static_cast<std::remove_reference_t<decltype(*out)>>(first + offset);
                most = std::max(most, offset);
            }
            largest_ = std::max(largest_, first + most);
        };
        if (wide_) add(wideOffsets_);
        else add(narrow_);
    }
    // A placed piece's objects, numbers `at` on, which begin at `first` plus their offsets in it.
    template <class Word> void assign(std::span<const Word> offsets, std::size_t at, std::uint64_t first) {
        if (offsets.empty()) return;
        if (!wide_ && first + offsets.back() > std::numeric_limits<std::uint32_t>::max()) widen();
        const auto set = [&](auto& into) {
            auto* out = into.data() + at;
            Word most = 0;
            for (const Word offset : offsets) {
                *out++ = static_cast<std::remove_reference_t<decltype(*out)>>(first + offset);
                most = std::max(most, offset);
            }
            largest_ = std::max(largest_, first + most);
        };
        if (wide_) set(wideOffsets_);
        else set(narrow_);
    }
    // Numbers up to `count` with no object yet (offset 0, where no object can begin).
    void padTo(std::size_t count) {
        if (wide_) wideOffsets_.resize(std::max(count, wideOffsets_.size()), 0);
        else narrow_.resize(std::max(count, narrow_.size()), 0);
    }
    // The largest offset given, kept as they are given: the table is then written in one pass over the numbers
    // (numbers without an object are filled in as it is written), where a pass to fill them in and find the
    // largest came before it, about a tenth of an autosave's encoding at a large history.
    std::uint64_t largest() const { return largest_; }
    std::uint64_t at(std::size_t i) const { return wide_ ? wideOffsets_[i] : narrow_[i]; }
    template <class F> void visit(F&& f) const {
        if (wide_) f(wideOffsets_);
        else f(narrow_);
    }
    template <class F> void visit(F&& f) {
        if (wide_) f(wideOffsets_);
        else f(narrow_);
    }
    void clear() {
        narrow_.clear();
        wideOffsets_.clear();
        wide_ = false;
        largest_ = 0;
    }
    // The four-byte offsets' buffer, emptied, to fill again; given before any offset is added.
    void adopt(std::vector<std::uint32_t> buffer) {
        buffer.clear();
        if (!wide_ && narrow_.empty()) narrow_ = std::move(buffer);
    }
    std::vector<std::uint32_t> release() {
        std::vector<std::uint32_t> buffer = wide_ ? std::vector<std::uint32_t>{} : std::move(narrow_);
        clear();
        buffer.clear();
        return buffer;
    }

private:
    void widen() {
        wideOffsets_.assign(narrow_.begin(), narrow_.end());
        narrow_ = {};
        wide_ = true;
    }
    bool wide_ = false;
    std::vector<std::uint32_t> narrow_;
    std::vector<std::uint64_t> wideOffsets_;
    std::uint64_t largest_ = 0;
};

struct Writer::State {
    Data out;
    Offsets offsets;
    SharedTexts strings;
    SharedIntegers integers;
    std::optional<std::uint32_t> nullRef, trueRef, falseRef;
    std::vector<char16_t> units;
    std::vector<std::uint32_t> scratch;
    std::size_t refSize = 4;
    // A piece's writer: the prelude it shares, and where its references to its own objects lie.
    Prelude* prelude = nullptr;
    std::vector<std::uint32_t> patches;
    std::vector<std::uint32_t> pieceOffsets;
    // The data a piece's writer was lent: where each one's bytes go among those it holds and how many they are
    // (pairs), and how many bytes they are in all, which the objects after them begin past.
    std::vector<std::uint32_t> lent;
    std::uint64_t lentBytes = 0;
    // A streamed list's writer: where its bytes go, how many it holds at most before handing them over, and how
    // many it handed over.
    Writer::Gather gather;
    std::size_t chunk = 0;
    std::uint64_t handedOut = 0;
    // The parts not handed over yet, how many bytes they are, and the buffers of `out` they lie in (kept until
    // then), with a few emptied ones to take turns.
    std::vector<std::span<const std::uint8_t>> parts;
    std::size_t partBytes = 0;
    std::vector<Data> closed, spareOut;
    // Whether numbers were reserved for placed pieces, and how far.
    bool placing = false;
    // What a finished list's writer leaves to be used again.
    Writer::Room spare;
};

namespace {
// A piece's reference to a prelude string, told apart from its references to its own objects.
constexpr std::uint32_t preludeTag = 0x80000000u;
}  // namespace

std::optional<std::uint32_t> Prelude::find(std::string_view text) const {
    const auto found = numbers_.find(text);
    if (found == numbers_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::uint32_t> Prelude::insert(std::string_view text) {
    if (const auto found = find(text)) return found;
    if (strings_.size() >= capacity) return std::nullopt;
    const auto number = static_cast<std::uint32_t>(strings_.size());
    strings_.emplace_back(text);
    numbers_.emplace(std::string(text), number);
    return number;
}

Writer::Writer(std::size_t referenceSize) : state_(std::make_unique<State>()) {
    state_->refSize = referenceSize;
    state_->out.assign(magic.begin(), magic.end());
}

Writer::Writer(Prelude& prelude) : state_(std::make_unique<State>()) { state_->prelude = &prelude; }

Writer::~Writer() = default;

namespace {

void byte(Data& out, std::uint8_t b) { out.push_back(b); }

void bigEndian(Data& out, std::uint64_t value, std::size_t width) {
    for (std::size_t i = width; i-- > 0;) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A run of references or offsets of one width: the room made once, each value stored in place, a 0 as `hole` (an
// offset table's number without an object).
template <class Values> void bigEndianEach(Data& out, const Values& values, std::size_t width, std::uint64_t hole = 0) {
    const std::size_t at = out.size();
    out.resize(at + std::size(values) * width);
    std::uint8_t* bytes = out.data() + at;
    auto store = [&]<std::size_t W>(std::integral_constant<std::size_t, W>) {
        for (const std::uint64_t given : values) {
            const std::uint64_t value = given == 0 ? hole : given;
            for (std::size_t i = 0; i < W; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * (W - 1 - i)));
            bytes += W;
        }
    };
    switch (width) {
        case 1: store(std::integral_constant<std::size_t, 1>{}); break;
        case 2: store(std::integral_constant<std::size_t, 2>{}); break;
        case 4: store(std::integral_constant<std::size_t, 4>{}); break;
        case 8: store(std::integral_constant<std::size_t, 8>{}); break;
        default:
            for (const std::uint64_t given : values) {
                const std::uint64_t value = given == 0 ? hole : given;
                for (std::size_t i = width; i-- > 0; ++bytes) *bytes = static_cast<std::uint8_t>(value >> (8 * i));
            }
    }
}

void integerBody(Data& out, std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    if (v < 0 || u > 0xFFFFFFFFu) byte(out, 0x13), bigEndian(out, u, 8);
    else if (u > 0xFFFF) byte(out, 0x12), bigEndian(out, u, 4);
    else if (u > 0xFF) byte(out, 0x11), bigEndian(out, u, 2);
    else byte(out, 0x10), byte(out, static_cast<std::uint8_t>(u));
}

void marker(Data& out, std::uint8_t type, std::size_t count) {
    if (count < 15) return byte(out, static_cast<std::uint8_t>(type << 4 | count));
    byte(out, static_cast<std::uint8_t>(type << 4 | 0xF));
    integerBody(out, static_cast<std::int64_t>(count));
}

}  // namespace

void Writer::streamTo(Sink sink, std::size_t chunk) {
    gatherTo(
        [sink = std::move(sink)](std::span<const std::span<const std::uint8_t>> parts) {
            for (const auto part : parts) sink(part);
        },
        chunk);
}

void Writer::gatherTo(Gather gather, std::size_t chunk) {
    if (state_->prelude || !state_->offsets.empty()) throw std::logic_error("Only an empty list's writer streams.");
    state_->gather = std::move(gather);
    state_->chunk = std::max<std::size_t>(chunk, 1);
}

// Between objects: a full part goes to the sink, and its room is used again.
void Writer::handOut() {
    State& state = *state_;
    if (!state.gather || state.out.size() < state.chunk) return;
    closeOut();
    handOverParts();
}

void Writer::closeOut() {
    State& state = *state_;
    if (state.out.empty()) return;
    state.parts.emplace_back(state.out.data(), state.out.size());
    state.partBytes += state.out.size();
    state.handedOut += state.out.size();
    Data next;
    if (!state.spareOut.empty()) {
        next = std::move(state.spareOut.back());
        state.spareOut.pop_back();
    }
    // A moved buffer keeps its memory, which the part names.
    state.closed.push_back(std::move(state.out));
    state.out = std::move(next);
}

void Writer::handOverParts() {
    State& state = *state_;
    if (!state.parts.empty()) state.gather(state.parts);
    state.parts.clear();
    state.partBytes = 0;
    for (Data& buffer : state.closed) {
        buffer.clear();
        if (state.spareOut.size() < 2) state.spareOut.push_back(std::move(buffer));
    }
    state.closed.clear();
}

std::uint32_t Writer::begin() {
    handOut();
    auto& offsets = state_->offsets;
    const std::uint64_t limit = state_->prelude        ? preludeTag
                                : state_->refSize >= 4 ? std::numeric_limits<std::uint32_t>::max()
                                                       : (std::uint64_t{1} << (8 * state_->refSize));
    if (offsets.size() >= limit)
        throw DecodingError(DecodingErrorKind::dataCorrupted, {}, "The property list has too many values.");
    offsets.push(state_->handedOut + state_->out.size() + state_->lentBytes);
    return static_cast<std::uint32_t>(offsets.size() - 1);
}

std::uint32_t Writer::addString(std::string_view text) {
    const bool shared = text.size() <= sharedStringLimit;
    if (shared) {
        if (const auto found = state_->strings.find(text)) return *found;
        if (state_->prelude)
            if (const auto number = state_->prelude->find(text)) return *number | preludeTag;
    }
    const std::uint32_t ref = begin();
    Data& out = state_->out;
    if (isASCII(text)) {
        marker(out, 0x5, text.size());
        out.insert(out.end(), text.begin(), text.end());
    } else {
        auto& units = state_->units;
        units.clear();
        appendUTF16(text, units);
        marker(out, 0x6, units.size());
        for (const char16_t unit : units) bigEndian(out, unit, 2);
    }
    if (shared) state_->strings.insert(text, ref);
    return ref;
}

void Writer::useRoom(Room room) {
    if (state_->prelude || !state_->offsets.empty() || state_->out.size() != magic.size())
        throw std::logic_error("Only an empty list's writer takes room.");
    room.bytes.assign(magic.begin(), magic.end());
    state_->out = std::move(room.bytes);
    state_->offsets.adopt(std::move(room.offsets));
}

Writer::Room Writer::spareRoom() { return std::move(state_->spare); }

void Writer::reserve(std::size_t bytes, std::size_t objects) {
    // A streamed list holds a part at a time (and the largest object past it).
    if (state_->gather) bytes = std::min(bytes, 2 * state_->chunk);
    state_->out.reserve(bytes);
    state_->offsets.reserve(objects);
}

std::uint32_t Writer::addKey(std::string_view key) {
    if (state_->prelude)
        if (const auto number = state_->prelude->insert(key)) return *number | preludeTag;
    return addString(key);
}

bool Writer::outlivesPiece(std::uint32_t ref) const { return !state_->prelude || (ref & preludeTag); }

std::uint32_t Writer::addNull() {
    if (!state_->nullRef) state_->nullRef = addKey(nullMarker);
    return *state_->nullRef;
}

void Writer::addPrelude(const Prelude& prelude) {
    const auto& strings = prelude.strings();
    for (std::size_t i = 0; i < strings.size(); ++i)
        if (addString(strings[i]) != i) throw std::logic_error("The prelude is not the first of the list's objects.");
}

std::uint32_t Writer::addPiece(const Piece& piece, std::span<const std::span<const std::uint8_t>> lent) {
    if (state_->prelude || state_->refSize != 4) throw std::logic_error("A piece is copied into a list of four-byte references.");
    if (lent.size() != piece.lentCount()) throw std::logic_error("A piece is lent again what it was lent when written.");
    if (piece.top() & preludeTag) return piece.top() & ~preludeTag;
    handOut();
    auto& offsets = state_->offsets;
    const std::uint64_t base = offsets.size();
    const std::size_t objects = piece.objectCount();
    if (base + objects > std::numeric_limits<std::uint32_t>::max())
        throw DecodingError(DecodingErrorKind::dataCorrupted, {}, "The property list has too many values.");
    Data& out = state_->out;
    const std::size_t start = out.size();
    // The kept bytes, with the lent ones put back where they were left out.
    const auto kept = piece.keptBytes();
    const std::uint32_t* gaps = piece.lent();
    std::size_t from = 0;
    for (std::size_t i = 0; i < lent.size(); ++i) {
        if (lent[i].size() != gaps[2 * i + 1]) throw std::logic_error("A piece is lent again data of another size.");
        out.insert(out.end(), kept.begin() + static_cast<std::ptrdiff_t>(from), kept.begin() + gaps[2 * i]);
        out.insert(out.end(), lent[i].begin(), lent[i].end());
        from = gaps[2 * i];
    }
    out.insert(out.end(), kept.begin() + static_cast<std::ptrdiff_t>(from), kept.end());
    const std::uint64_t first = state_->handedOut + start;
    if (piece.narrow_) offsets.append(std::span(reinterpret_cast<const std::uint16_t*>(piece.words()), objects), first);
    else offsets.append(std::span(reinterpret_cast<const std::uint32_t*>(piece.words()), objects), first);
    std::uint8_t* copied = out.data() + start;
    for (std::size_t i = 0; i < piece.patches_; ++i) {
        std::uint8_t* p = copied + piece.patch(i);
        const std::uint32_t ref = (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]) +
                                  static_cast<std::uint32_t>(base);
        p[0] = static_cast<std::uint8_t>(ref >> 24), p[1] = static_cast<std::uint8_t>(ref >> 16);
        p[2] = static_cast<std::uint8_t>(ref >> 8), p[3] = static_cast<std::uint8_t>(ref);
    }
    return static_cast<std::uint32_t>(base + piece.top());
}

void Writer::reserveNumbers(std::size_t count) {
    if (state_->prelude) throw std::logic_error("A piece's writer reserves no numbers.");
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw DecodingError(DecodingErrorKind::dataCorrupted, {}, "The property list has too many values.");
    state_->offsets.padTo(count);
    state_->placing = true;
}

std::uint32_t Writer::addPlacedPiece(const Piece& piece, std::span<const std::span<const std::uint8_t>> lent) {
    State& state = *state_;
    if (state.prelude || state.refSize != 4) throw std::logic_error("A piece is copied into a list of four-byte references.");
    if (lent.size() != piece.lentCount()) throw std::logic_error("A piece is lent again what it was lent when written.");
    if (piece.top() & preludeTag) return piece.top() & ~preludeTag;
    const std::size_t objects = piece.objectCount();
    if (!piece.placed() || std::uint64_t{piece.base()} + objects > state.offsets.size())
        throw std::logic_error("A piece is copied at numbers the list did not reserve.");
    const std::uint32_t* gaps = piece.lent();
    for (std::size_t i = 0; i < lent.size(); ++i)
        if (lent[i].size() != gaps[2 * i + 1]) throw std::logic_error("A piece is lent again data of another size.");
    handOut();
    const std::uint64_t first = state.handedOut + state.out.size();
    if (piece.narrow_) state.offsets.assign(std::span(reinterpret_cast<const std::uint16_t*>(piece.words()), objects), piece.base(), first);
    else state.offsets.assign(std::span(reinterpret_cast<const std::uint32_t*>(piece.words()), objects), piece.base(), first);
    // The kept bytes, with the lent ones put back where they were left out: handed over where they lie, or copied.
    const auto kept = piece.keptBytes();
    const auto put = [&](std::span<const std::uint8_t> part) {
        if (part.empty()) return;
        if (state.gather) state.parts.push_back(part), state.partBytes += part.size(), state.handedOut += part.size();
        else state.out.insert(state.out.end(), part.begin(), part.end());
    };
    if (state.gather) closeOut();
    std::size_t from = 0;
    for (std::size_t i = 0; i < lent.size(); ++i) {
        put(kept.subspan(from, gaps[2 * i] - from));
        put(lent[i]);
        from = gaps[2 * i];
    }
    put(kept.subspan(from));
    if (state.gather && (state.parts.size() >= 1000 || state.partBytes >= state.chunk)) handOverParts();
    return piece.base() + piece.top();
}

void Writer::references(std::span<const std::uint32_t> refs) {
    Data& out = state_->out;
    if (!state_->prelude) return bigEndianEach(out, refs, state_->refSize);
    for (const std::uint32_t ref : refs) {
        if (!(ref & preludeTag)) state_->patches.push_back(static_cast<std::uint32_t>(out.size() + state_->lentBytes));
        bigEndian(out, ref & ~preludeTag, 4);
    }
}

std::uint32_t Writer::addBoolean(bool value) {
    auto& ref = value ? state_->trueRef : state_->falseRef;
    if (!ref) {
        ref = begin();
        byte(state_->out, value ? 0x09 : 0x08);
    }
    return *ref;
}

std::uint32_t Writer::addInteger(std::int64_t value) {
    if (const auto found = state_->integers.find(value)) return *found;
    const std::uint32_t ref = begin();
    integerBody(state_->out, value);
    state_->integers.insert(value, ref);
    return ref;
}

std::uint32_t Writer::addReal(double value) {
    const std::uint32_t ref = begin();
    byte(state_->out, 0x23);
    bigEndian(state_->out, std::bit_cast<std::uint64_t>(value), 8);
    return ref;
}

std::uint32_t Writer::addDate(Date date) {
    const std::uint32_t ref = begin();
    byte(state_->out, 0x33);
    bigEndian(state_->out, std::bit_cast<std::uint64_t>(date.timeIntervalSinceReferenceDate), 8);
    return ref;
}

std::uint32_t Writer::addData(std::span<const std::uint8_t> data) {
    const std::uint32_t ref = begin();
    Data& out = state_->out;
    marker(out, 0x4, data.size());
    out.insert(out.end(), data.begin(), data.end());
    return ref;
}

std::uint32_t Writer::addLentData(std::span<const std::uint8_t> data) {
    State& state = *state_;
    if (!state.prelude) return addData(data);
    const std::uint32_t ref = begin();
    marker(state.out, 0x4, data.size());
    if (state.out.size() > std::numeric_limits<std::uint32_t>::max() || data.size() > std::numeric_limits<std::uint32_t>::max())
        throw DecodingError(DecodingErrorKind::dataCorrupted, {}, "A piece of the property list is too large.");
    state.lent.push_back(static_cast<std::uint32_t>(state.out.size()));
    state.lent.push_back(static_cast<std::uint32_t>(data.size()));
    state.lentBytes += data.size();
    return ref;
}

std::uint32_t Writer::add(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::null: return addNull();
    case Value::Kind::boolean: return addBoolean(*value.get<bool>());
    case Value::Kind::integer: return addInteger(*value.get<std::int64_t>());
    case Value::Kind::real: return addReal(*value.get<double>());
    case Value::Kind::date: return addDate(*value.get<Date>());
    case Value::Kind::string: return addString(*value.get<std::string>());
    case Value::Kind::data: return addData(*value.get<Data>());
    case Value::Kind::array: {
        // Children first: the container then names them.
        auto& scratch = state_->scratch;
        const std::size_t base = scratch.size();
        for (const Value& item : *value.get<Array>()) {
            const std::uint32_t child = add(item);
            scratch.push_back(child);
        }
        const std::uint32_t ref = addArray(std::span(scratch).subspan(base));
        scratch.resize(base);
        return ref;
    }
    case Value::Kind::object: {
        auto& scratch = state_->scratch;
        const std::size_t base = scratch.size();
        const Object& dictionary = *value.get<Object>();
        for (const Member& member : dictionary) scratch.push_back(addKey(member.key));
        for (const Member& member : dictionary) {
            const std::uint32_t child = add(member.value);
            scratch.push_back(child);
        }
        const auto refs = std::span(scratch).subspan(base);
        const std::uint32_t ref = addDictionary(refs.first(dictionary.size()), refs.subspan(dictionary.size()));
        scratch.resize(base);
        return ref;
    }
    }
    return addString(nullMarker);
}

std::uint32_t Writer::addArray(std::span<const std::uint32_t> elements) {
    const std::uint32_t ref = begin();
    marker(state_->out, 0xA, elements.size());
    references(elements);
    return ref;
}

std::uint32_t Writer::addDictionary(std::span<const std::uint32_t> keys, std::span<const std::uint32_t> values) {
    const std::uint32_t ref = begin();
    marker(state_->out, 0xD, keys.size());
    references(keys);
    references(values);
    return ref;
}

std::size_t Writer::objectCount() const { return state_->offsets.size(); }

namespace {
struct FreeBytes {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};
using BlockBytes = std::unique_ptr<std::uint8_t[], FreeBytes>;

BlockBytes blockBytes(std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(size));
    if (!bytes) throw std::bad_alloc();
    return BlockBytes(bytes);
}
}  // namespace

struct PieceStore::Spares {
    std::size_t blockSize = 0;
    std::size_t most = 0;
    std::vector<BlockBytes> blocks;
};

struct Piece::Block {
    BlockBytes bytes;
    std::size_t capacity = 0;
    std::size_t used = 0;
    std::size_t live = 0;  // what the pieces still in it take
    std::weak_ptr<PieceStore::Spares> spares;

    ~Block() {
        if (auto kept = spares.lock(); kept && capacity == kept->blockSize && kept->blocks.size() < kept->most)
            kept->blocks.push_back(std::move(bytes));
    }
};

PieceStore::PieceStore(std::size_t blockSize, std::size_t spareBlocks)
    : blockSize_(blockSize), spares_(std::make_shared<Spares>()) {
    spares_->blockSize = blockSize;
    spares_->most = spareBlocks;
}

PieceStore::~PieceStore() = default;

std::shared_ptr<Piece::Block> PieceStore::newBlock(std::size_t size) {
    auto block = std::make_shared<Piece::Block>();
    if (size == blockSize_ && !spares_->blocks.empty()) {
        block->bytes = std::move(spares_->blocks.back());
        spares_->blocks.pop_back();
    } else {
        block->bytes = blockBytes(size);
    }
    block->capacity = size;
    block->spares = spares_;
    return block;
}

std::pair<std::shared_ptr<Piece::Block>, std::uint8_t*> PieceStore::allocate(std::size_t size) {
    size = (size + 3) & ~std::size_t{3};  // words stay aligned
    if (size > blockSize_ / 4) {
        // A large piece has a block of its own.
        auto block = newBlock(size);
        block->used = block->live = size;
        std::uint8_t* at = block->bytes.get();
        return {std::move(block), at};
    }
    if (!current_ || current_->capacity - current_->used < size) current_ = newBlock(blockSize_);
    std::uint8_t* at = current_->bytes.get() + current_->used;
    current_->used += size;
    current_->live += size;
    return {current_, at};
}

std::size_t PieceStore::memory(std::span<const Piece* const> pieces) const {
    std::unordered_map<const void*, std::size_t> blocks;
    for (const Piece* piece : pieces)
        if (piece->block_) blocks.emplace(piece->block_.get(), piece->block_->capacity);
    std::size_t total = spares_->blocks.size() * blockSize_;
    for (const auto& [block, capacity] : blocks) total += sizeof(Piece::Block) + capacity;
    return total;
}

Piece::Piece(PieceStore& store, std::span<const std::uint8_t> bytes, std::span<const std::uint32_t> lent,
             std::span<const std::uint32_t> offsets, std::span<const std::uint32_t> patches, std::uint32_t top)
    : size_(static_cast<std::uint32_t>(bytes.size())), objects_(static_cast<std::uint32_t>(offsets.size())),
      patches_(static_cast<std::uint32_t>(patches.size())), top_(top), lent_(static_cast<std::uint32_t>(lent.size() / 2) & 0x7FFFFFFFu) {
    std::uint64_t lentSize = 0;
    for (std::size_t i = 1; i < lent.size(); i += 2) lentSize += lent[i];
    lentSize_ = static_cast<std::uint32_t>(lentSize);
    // Offsets and patch positions lie below the whole size: two bytes each hold them in a piece under 64 KB.
    narrow_ = bytes.size() + lentSize <= std::numeric_limits<std::uint16_t>::max();
    auto [block, at] = store.allocate(footprint());
    block_ = std::move(block);
    at_ = at;
    if (!lent.empty()) std::memcpy(at, lent.data(), 4 * lent.size());
    at += 4 * lent.size();
    const auto words = [&](std::span<const std::uint32_t> values) {
        if (narrow_) {
            for (const std::uint32_t value : values) {
                const auto narrow = static_cast<std::uint16_t>(value);
                std::memcpy(at, &narrow, 2);
                at += 2;
            }
        } else if (!values.empty()) {
            std::memcpy(at, values.data(), 4 * values.size());
            at += 4 * values.size();
        }
    };
    words(offsets);
    words(patches);
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
}

std::uint32_t Piece::word(std::size_t i) const {
    if (narrow_) {
        std::uint16_t value;
        std::memcpy(&value, words() + 2 * i, 2);
        return value;
    }
    std::uint32_t value;
    std::memcpy(&value, words() + 4 * i, 4);
    return value;
}

Piece& Piece::operator=(Piece&& other) noexcept {
    if (this == &other) return *this;
    if (block_) block_->live -= (footprint() + 3) & ~std::size_t{3};
    block_ = std::move(other.block_);
    at_ = std::exchange(other.at_, nullptr);
    size_ = std::exchange(other.size_, 0);
    objects_ = std::exchange(other.objects_, 0);
    patches_ = std::exchange(other.patches_, 0);
    lentSize_ = std::exchange(other.lentSize_, 0);
    top_ = std::exchange(other.top_, 0);
    lent_ = other.lent_, other.lent_ = 0;
    narrow_ = other.narrow_, other.narrow_ = 0;
    base_ = std::exchange(other.base_, unplaced);
    return *this;
}

Piece::~Piece() {
    if (block_) block_->live -= (footprint() + 3) & ~std::size_t{3};
}

bool Piece::strands(const PieceStore& store) const {
    return block_ && block_ != store.current_ && block_->live < block_->capacity / 2;
}

void Piece::place(std::uint32_t base) {
    if (!block_) return;
    const std::uint32_t delta = base - (placed() ? base_ : 0);
    base_ = base;
    if (delta == 0) return;
    // Patch positions count the lent bytes in place; the kept bytes lack them.
    auto* kept = const_cast<std::uint8_t*>(keptBytes().data());
    const std::uint32_t* gaps = lent();
    for (std::size_t i = 0; i < patches_; ++i) {
        const std::uint32_t whole = patch(i);
        std::uint32_t at = whole, before = 0;
        for (std::size_t g = 0; g < lent_; ++g) {
            if (gaps[2 * g] + before <= whole) at -= gaps[2 * g + 1];
            before += gaps[2 * g + 1];
        }
        std::uint8_t* p = kept + at;
        const std::uint32_t ref = (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]) + delta;
        p[0] = static_cast<std::uint8_t>(ref >> 24), p[1] = static_cast<std::uint8_t>(ref >> 16);
        p[2] = static_cast<std::uint8_t>(ref >> 8), p[3] = static_cast<std::uint8_t>(ref);
    }
}

void Piece::moveTo(PieceStore& store) {
    if (!block_) return;
    const std::size_t size = footprint();
    auto [block, at] = store.allocate(size);
    std::memcpy(at, at_, size);
    block_->live -= (size + 3) & ~std::size_t{3};
    block_ = std::move(block);
    at_ = at;
}

Piece Writer::finishPiece(std::uint32_t top, PieceStore& store) {
    if (!state_->prelude) throw std::logic_error("Only a piece's writer finishes a piece.");
    State& state = *state_;
    if (state.out.size() > std::numeric_limits<std::uint32_t>::max() ||
        state.offsets.size() + state.patches.size() + state.lent.size() > std::numeric_limits<std::uint32_t>::max() / 8 ||
        state.out.size() + state.lentBytes > std::numeric_limits<std::uint32_t>::max())
        throw DecodingError(DecodingErrorKind::dataCorrupted, {}, "A piece of the property list is too large.");
    // Each piece holds just what it needs, in one block; the writer keeps its room for the next.
    std::vector<std::uint32_t>& offsets = state.pieceOffsets;
    state.offsets.visit([&offsets](const auto& all) { offsets.assign(all.begin(), all.end()); });
    Piece piece(store, state.out, state.lent, offsets, state.patches, top);
    offsets.clear();
    state.lent.clear();
    state.lentBytes = 0;
    state.out.clear();
    state.offsets.clear();
    state.patches.clear();
    state.strings.clear();
    state.integers.clear();
    state.nullRef.reset();
    state.trueRef.reset();
    state.falseRef.reset();
    return piece;
}

Data Writer::finish(std::uint32_t top) {
    if (state_->prelude) throw std::logic_error("A piece's writer finishes a piece.");
    // The objects' parts first; the table and the trailer go in `out`.
    if (state_->gather) closeOut(), handOverParts();
    Data out = std::move(state_->out);
    auto& offsets = state_->offsets;
    const Gather gather = std::move(state_->gather);
    const auto sink = [&gather](std::span<const std::uint8_t> part) {
        const std::span<const std::uint8_t> parts[] = {part};
        gather(parts);
    };
    const std::uint64_t tableOffset = state_->handedOut + out.size();
    const std::uint64_t largest = offsets.largest();
    // Placed pieces lie in the list's order, not their numbers'; numbers no piece holds name the root.
    std::uint64_t hole = 0;
    if (state_->placing) {
        if (top >= offsets.size()) throw std::logic_error("The list's root is not among its objects.");
        hole = offsets.at(top);
    }
    const std::size_t offsetSize = largest <= 0xFF ? 1 : largest <= 0xFFFF ? 2 : largest <= 0xFFFFFFFFu ? 4 : 8;
    if (gather) {
        // The offset table a part at a time, in the room the objects used.
        const std::size_t perPart = std::max<std::size_t>(state_->chunk / offsetSize, 1);
        offsets.visit([&](const auto& all) {
            for (std::size_t at = 0; at < all.size(); at += perPart) {
                if (!out.empty()) sink(out), out.clear();
                bigEndianEach(out, std::span(all).subspan(at, std::min(perPart, all.size() - at)), offsetSize, hole);
            }
        });
    } else {
        out.reserve(out.size() + offsets.size() * offsetSize + trailerSize);
        offsets.visit([&](const auto& all) { bigEndianEach(out, all, offsetSize, hole); });
    }
    out.insert(out.end(), 6, 0);
    byte(out, static_cast<std::uint8_t>(offsetSize));
    byte(out, static_cast<std::uint8_t>(state_->refSize));
    bigEndian(out, offsets.size(), 8);
    bigEndian(out, top, 8);
    bigEndian(out, tableOffset, 8);
    const std::size_t refSize = state_->refSize;
    std::vector<std::uint32_t> usedOffsets = state_->offsets.release();
    state_ = std::make_unique<State>();
    state_->refSize = refSize;
    state_->out.assign(magic.begin(), magic.end());
    state_->spare.offsets = std::move(usedOffsets);
    if (gather) {
        sink(out);
        out.clear();
        state_->spare.bytes = std::move(out);
        return {};
    }
    return out;
}

namespace {

// ---- reading ----

class Reader {
public:
    Reader(const std::uint8_t* bytes, std::size_t size) : data_(bytes), size_(size) {
        // What the values may cost in memory: generous for lists whose values are shared many times, bounded
        // for lists made to expand.
        constexpr std::uint64_t floor = std::uint64_t{256} << 20;
        ownBudget_ = std::max<std::uint64_t>(floor, std::uint64_t{256} * size);
    }

    // A reader of a part of a large array, on another thread: it shares the data and the budget, and starts
    // from the path down to the array. It reads its part in order, without splitting it further.
    explicit Reader(const Reader& parent)
        : data_(parent.data_), size_(parent.size_), offsetSize_(parent.offsetSize_), refSize_(parent.refSize_),
          objectCount_(parent.objectCount_), tableOffset_(parent.tableOffset_), objectsEnd_(parent.objectsEnd_),
          budget_(parent.budget_), frames_(parent.frames_), splits_(false) {}

    Value read(std::optional<std::uint64_t> root = std::nullopt) {
        if (size_ < magic.size() + 1 + trailerSize || std::memcmp(data_, magic.data(), magic.size()) != 0)
            fail("The data is not a binary property list.");
        const std::uint8_t* trailer = data_ + size_ - trailerSize;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        objectCount_ = bigEndian(trailer + 8, 8);
        const std::uint64_t top = bigEndian(trailer + 16, 8);
        tableOffset_ = bigEndian(trailer + 24, 8);
        objectsEnd_ = size_ - trailerSize;
        if (!validWidth(offsetSize_) || !validWidth(refSize_))
            fail("The property list's trailer is damaged: bad offset or reference size.");
        if (objectCount_ == 0 || top >= objectCount_)
            fail("The property list's trailer is damaged: bad object count or top object.");
        if (tableOffset_ < magic.size() + 1 || tableOffset_ > objectsEnd_ ||
            objectCount_ > (objectsEnd_ - tableOffset_) / offsetSize_)
            fail("The property list's trailer is damaged: the offset table lies outside the data.");
        if (refSize_ < 8 && objectCount_ > (std::uint64_t{1} << (8 * refSize_)))
            fail("The property list's trailer is damaged: more objects than references can name.");
        if (root && *root >= objectCount_) fail("A reference names no object.");
        return readObject(root.value_or(top), 0);
    }

private:
    struct Frame {
        std::uint64_t refsAt = 0;  // where the container's references begin
        std::uint64_t count = 0;
        bool isDictionary = false;
        std::optional<std::uint64_t> child;  // the element or value being read
    };

    static bool validWidth(std::uint8_t width) { return width == 1 || width == 2 || width == 4 || width == 8; }

    static std::uint64_t bigEndian(const std::uint8_t* p, std::size_t width) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) value = value << 8 | p[i];
        return value;
    }

    [[noreturn]] void fail(const std::string& description) {
        // A key that cannot be read while the path is being built leaves its component out.
        if (buildingPath_) throw DecodingError(DecodingErrorKind::dataCorrupted, {}, description);
        throw DecodingError(DecodingErrorKind::dataCorrupted, path(), description);
    }

    // The coding path of the value being read: dictionary keys, "Index N" for array elements.
    CodingPath path() {
        buildingPath_ = true;
        CodingPath components;
        for (const Frame& frame : frames_) {
            if (!frame.child) break;
            std::optional<std::string> key;
            if (frame.isDictionary) {
                try {
                    const std::uint64_t ref = bigEndian(data_ + frame.refsAt + *frame.child * refSize_, refSize_);
                    if (ref < objectCount_) key = readKey(ref);
                } catch (const DecodingError&) {
                }
            }
            components.push_back(key ? *key : "Index " + std::to_string(*frame.child));
        }
        buildingPath_ = false;
        return components;
    }

    // Values are paid for from a share of the budget taken a megabyte at a time, so that the parts of a large
    // array read at once do not contend for it value by value.
    void charge(std::uint64_t bytes) {
        const std::uint64_t cost = bytes + sizeof(Value);
        if (cost > share_) {
            const std::uint64_t need = cost - share_;
            std::uint64_t left = budget_->load(std::memory_order_relaxed), take = 0;
            do {
                if (need > left) fail("The property list's shared values expand beyond what can be held in memory.");
                take = std::min(left, std::max<std::uint64_t>(need, std::uint64_t{1} << 20));
            } while (!budget_->compare_exchange_weak(left, left - take, std::memory_order_relaxed));
            share_ += take;
        }
        share_ -= cost;
    }

    // What a part did not spend goes back to the budget.
    void returnShare() {
        budget_->fetch_add(share_, std::memory_order_relaxed);
        share_ = 0;
    }

    std::uint64_t offsetOf(std::uint64_t ref) {
        const std::uint64_t offset = bigEndian(data_ + tableOffset_ + ref * offsetSize_, offsetSize_);
        if (offset < magic.size() || offset >= tableOffset_)
            fail("An object's offset lies outside the property list's objects.");
        return offset;
    }

    std::uint64_t reference(std::uint64_t at) {
        const std::uint64_t ref = bigEndian(data_ + at, refSize_);
        if (ref >= objectCount_) fail("An object reference points past the property list's objects.");
        return ref;
    }

    // Checks that `count` items of `width` bytes fit between `at` and the end of the objects.
    void require(std::uint64_t at, std::uint64_t count, std::uint64_t width) {
        if (at > objectsEnd_ || count > (objectsEnd_ - at) / width)
            fail("An object runs past the end of the property list's objects.");
    }

    // The element count after a marker: the marker's low nibble, or an integer object after it. Leaves
    // `at` on the first byte of the content.
    std::uint64_t count(std::uint8_t marker, std::uint64_t& at) {
        if ((marker & 0x0F) != 0x0F) return marker & 0x0F;
        require(at, 1, 1);
        const std::uint8_t intMarker = data_[at++];
        if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3)
            fail("An object's length is not an integer.");
        const std::size_t width = std::size_t{1} << (intMarker & 0x0F);
        require(at, width, 1);
        const std::uint64_t value = bigEndian(data_ + at, width);
        at += width;
        return value;
    }

    std::string readText(std::uint64_t ref) {
        std::uint64_t at = offsetOf(ref);
        const std::uint8_t marker = data_[at++];
        const std::uint64_t length = count(marker, at);
        switch (marker >> 4) {
        case 0x5: {
            require(at, length, 1);
            const auto* p = reinterpret_cast<const char*>(data_ + at);
            std::string text(p, static_cast<std::size_t>(length));
            if (!isASCII(text)) fail("An ASCII string holds a byte above 127.");
            return text;
        }
        case 0x6: {
            require(at, length, 2);
            return utf16Text(data_ + at, length);
        }
        default: fail("A dictionary key is not a string.");
        }
    }

    std::string readKey(std::uint64_t ref) { return readText(ref); }

    Value readObject(std::uint64_t ref, int depth) {
        if (depth > maxDepth) fail("The property list is nested too deeply.");
        std::uint64_t at = offsetOf(ref);
        const std::uint8_t marker = data_[at++];
        const std::uint8_t info = marker & 0x0F;
        switch (marker >> 4) {
        case 0x0:
            charge(0);
            if (marker == 0x00) return Null{};
            if (marker == 0x08) return false;
            if (marker == 0x09) return true;
            fail("The property list holds a value of an unknown type.");
        case 0x1: {
            charge(0);
            if (info > 4) fail("An integer is wider than 16 bytes.");
            const std::size_t width = std::size_t{1} << info;
            require(at, width, 1);
            if (width == 16) {
                // Written by some encoders for values of 2^63 and above: the high half must be empty.
                if (bigEndian(data_ + at, 8) != 0) fail("An integer does not fit in 64 bits.");
                return static_cast<std::int64_t>(bigEndian(data_ + at + 8, 8));
            }
            return static_cast<std::int64_t>(bigEndian(data_ + at, width));
        }
        case 0x2: {
            charge(0);
            if (info == 2) {
                require(at, 4, 1);
                return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bigEndian(data_ + at, 4))));
            }
            if (info == 3) {
                require(at, 8, 1);
                return std::bit_cast<double>(bigEndian(data_ + at, 8));
            }
            fail("A real is neither 4 nor 8 bytes wide.");
        }
        case 0x3: {
            charge(0);
            if (marker != 0x33) fail("A date is not 8 bytes wide.");
            require(at, 8, 1);
            return Date{std::bit_cast<double>(bigEndian(data_ + at, 8))};
        }
        case 0x4: {
            const std::uint64_t length = count(marker, at);
            require(at, length, 1);
            charge(length);
            return Data(data_ + at, data_ + at + length);
        }
        case 0x5:
        case 0x6: {
            std::string text = readText(ref);
            charge(text.size());
            if (text == nullMarker) return Null{};
            return text;
        }
        case 0x8: {
            charge(0);
            const std::size_t width = std::size_t{info} + 1;
            require(at, width, 1);
            if (width > 8 && bigEndian(data_ + at, width - 8) != 0) fail("A UID does not fit in 64 bits.");
            return static_cast<std::int64_t>(bigEndian(data_ + at + (width > 8 ? width - 8 : 0), std::min<std::size_t>(width, 8)));
        }
        case 0xA: {
            const std::uint64_t length = count(marker, at);
            require(at, length, refSize_);
            charge(length * sizeof(Value));
            Array array;
            array.reserve(static_cast<std::size_t>(length));
            frames_.push_back({at, length, false, std::nullopt});
            if (splits_ && length >= splitElements) {
                // A large array (a project's history) is read in parts across the cores, each part in order, so
                // that the failure rethrown is the first of the array, as read one by one.
                const std::uint64_t parts = (length + partElements - 1) / partElements;
                std::vector<Array> read(static_cast<std::size_t>(parts));
                concurrentPerform(static_cast<std::size_t>(parts), [&](std::size_t index) {
                    Reader part(*this);
                    const std::uint64_t first = index * partElements, end = std::min(length, first + partElements);
                    Array& values = read[index];
                    values.reserve(static_cast<std::size_t>(end - first));
                    for (std::uint64_t i = first; i < end; ++i) {
                        part.frames_.back().child = i;
                        values.push_back(part.readObject(part.reference(at + i * refSize_), depth + 1));
                    }
                    part.returnShare();
                });
                for (Array& values : read) std::move(values.begin(), values.end(), std::back_inserter(array));
            } else {
                for (std::uint64_t i = 0; i < length; ++i) {
                    frames_.back().child = i;
                    array.push_back(readObject(reference(at + i * refSize_), depth + 1));
                }
            }
            frames_.pop_back();
            return array;
        }
        case 0xD: {
            const std::uint64_t length = count(marker, at);
            if (length > std::numeric_limits<std::uint64_t>::max() / 2) fail("A dictionary's length is damaged.");
            require(at, 2 * length, refSize_);
            charge(length * sizeof(Member));
            frames_.push_back({at, length, true, std::nullopt});
            std::vector<Member> members;
            members.reserve(static_cast<std::size_t>(length));
            for (std::uint64_t i = 0; i < length; ++i) {
                std::string key = readKey(reference(at + i * refSize_));
                charge(key.size());
                members.push_back({std::move(key), Value()});
            }
            const std::uint64_t valuesAt = at + length * refSize_;
            for (std::uint64_t i = 0; i < length; ++i) {
                frames_.back().child = i;
                members[i].value = readObject(reference(valuesAt + i * refSize_), depth + 1);
            }
            frames_.pop_back();
            return Object::fromMembers(std::move(members));
        }
        default: fail("The property list holds a value of an unknown type.");
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::uint8_t offsetSize_ = 0;
    std::uint8_t refSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::uint64_t objectsEnd_ = 0;
    std::atomic<std::uint64_t> ownBudget_{0};
    std::atomic<std::uint64_t>* budget_ = &ownBudget_;
    std::uint64_t share_ = 0;
    std::vector<Frame> frames_;
    bool buildingPath_ = false;
    bool splits_ = true;
    static constexpr std::uint64_t splitElements = 16384;
    static constexpr std::uint64_t partElements = 2048;
};

}  // namespace

Data write(const Value& value) {
    const std::uint64_t bound = objectBound(value);
    Writer writer(bound <= 0xFF ? 1 : bound <= 0xFFFF ? 2 : 4);
    const std::uint32_t top = writer.add(value);
    return writer.finish(top);
}

Value read(const std::uint8_t* bytes, std::size_t size) { return Reader(bytes, size).read(); }

Value read(const std::uint8_t* bytes, std::size_t size, std::uint64_t root) { return Reader(bytes, size).read(root); }

// ---- typed reads ----

namespace {
std::uint64_t bigEndianAt(const std::uint8_t* p, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = value << 8 | p[i];
    return value;
}
bool validWidth(std::uint8_t width) { return width == 1 || width == 2 || width == 4 || width == 8; }
}  // namespace

std::optional<ObjectTable> ObjectTable::open(const std::uint8_t* bytes, std::size_t size) {
    if (size < magic.size() + 1 + trailerSize || std::memcmp(bytes, magic.data(), magic.size()) != 0) return std::nullopt;
    ObjectTable table(bytes, size);
    const std::uint8_t* trailer = bytes + size - trailerSize;
    table.offsetSize_ = trailer[6];
    table.refSize_ = trailer[7];
    table.objectCount_ = bigEndianAt(trailer + 8, 8);
    table.top_ = bigEndianAt(trailer + 16, 8);
    table.tableOffset_ = bigEndianAt(trailer + 24, 8);
    table.objectsEnd_ = size - trailerSize;
    if (!validWidth(table.offsetSize_) || !validWidth(table.refSize_)) return std::nullopt;
    if (table.objectCount_ == 0 || table.top_ >= table.objectCount_) return std::nullopt;
    if (table.tableOffset_ < magic.size() + 1 || table.tableOffset_ > table.objectsEnd_ ||
        table.objectCount_ > (table.objectsEnd_ - table.tableOffset_) / table.offsetSize_)
        return std::nullopt;
    if (table.refSize_ < 8 && table.objectCount_ > (std::uint64_t{1} << (8 * table.refSize_))) return std::nullopt;
    table.budget_ = std::max<std::uint64_t>(std::uint64_t{256} << 20, std::uint64_t{256} * size);
    return table;
}

std::optional<std::uint64_t> ObjectTable::longCount(std::uint64_t& at) const {
    if (!fits(at, 1, 1)) return std::nullopt;
    const std::uint8_t intMarker = data_[at++];
    if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3) return std::nullopt;
    const std::size_t width = std::size_t{1} << (intMarker & 0x0F);
    if (!fits(at, width, 1)) return std::nullopt;
    const std::uint64_t value = bigEndianAt(data_ + at, width);
    at += width;
    return value;
}

std::optional<ObjectTable::Container> ObjectTable::container(std::uint64_t ref, std::uint8_t type,
                                                             std::uint64_t references) {
    auto at = offsetOf(ref);
    if (!at || data_[*at] >> 4 != type) return std::nullopt;
    const std::uint8_t marker = data_[(*at)++];
    const auto length = count(marker, *at);
    if (!length || *length > std::numeric_limits<std::uint64_t>::max() / references ||
        !fits(*at, references * *length, refSize_))
        return std::nullopt;
    return Container{*at, *length};
}

std::optional<ObjectTable::Container> ObjectTable::array(std::uint64_t ref) {
    auto found = container(ref, 0xA, 1);
    if (found) charge(found->count * sizeof(Value));
    return found;
}

std::optional<ObjectTable::Container> ObjectTable::dictionary(std::uint64_t ref) {
    auto found = container(ref, 0xD, 2);
    if (found) charge(found->count * sizeof(Member));
    return found;
}

std::optional<std::uint64_t> ObjectTable::element(const Container& array, std::uint64_t index) const {
    if (index >= array.count) return std::nullopt;
    return reference(array.at + index * refSize_);
}

std::optional<std::uint64_t> ObjectTable::key(const Container& dictionary, std::uint64_t index) const {
    return element(dictionary, index);
}

std::optional<std::uint64_t> ObjectTable::value(const Container& dictionary, std::uint64_t index) const {
    if (index >= dictionary.count) return std::nullopt;
    return reference(dictionary.at + (dictionary.count + index) * refSize_);
}

std::optional<std::string_view> ObjectTable::asciiString(std::uint64_t ref) {
    auto at = offsetOf(ref);
    if (!at || data_[*at] >> 4 != 0x5) return std::nullopt;
    const std::uint8_t marker = data_[(*at)++];
    const auto length = count(marker, *at);
    if (!length || !fits(*at, *length, 1)) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(data_ + *at), static_cast<std::size_t>(*length));
    if (!isASCII(text)) return std::nullopt;
    charge(text.size());
    return text;
}

std::optional<std::string> ObjectTable::text(std::uint64_t ref) const {
    auto at = offsetOf(ref);
    if (!at) return std::nullopt;
    const std::uint8_t marker = data_[(*at)++];
    const std::uint8_t type = marker >> 4;
    if (type != 0x5 && type != 0x6) return std::nullopt;
    const auto length = count(marker, *at);
    if (!length || !fits(*at, *length, type == 0x5 ? 1 : 2)) return std::nullopt;
    if (type == 0x6) return utf16Text(data_ + *at, *length);
    std::string text(reinterpret_cast<const char*>(data_ + *at), static_cast<std::size_t>(*length));
    if (!isASCII(text)) return std::nullopt;
    return text;
}

std::optional<std::string> ObjectTable::string(std::uint64_t ref) {
    auto found = text(ref);
    if (!found || *found == nullMarker) return std::nullopt;
    charge(found->size());
    return found;
}

bool ObjectTable::isNull(std::uint64_t ref) {
    const auto at = offsetOf(ref);
    if (!at) return false;
    if (data_[*at] == 0x00) return charge(0), true;
    // The marker is five characters long, ASCII or UTF-16, or names its length after it.
    const std::uint8_t type = data_[*at] >> 4, length = data_[*at] & 0x0F;
    if ((type != 0x5 && type != 0x6) || (length != nullMarker.size() && length != 0x0F)) return false;
    const auto found = text(ref);
    if (!found || *found != nullMarker) return false;
    charge(found->size());
    return true;
}

std::optional<bool> ObjectTable::boolean(std::uint64_t ref) {
    const auto at = offsetOf(ref);
    if (!at || (data_[*at] != 0x08 && data_[*at] != 0x09)) return std::nullopt;
    charge(0);
    return data_[*at] == 0x09;
}

std::optional<std::int64_t> ObjectTable::integer(std::uint64_t ref) {
    auto at = offsetOf(ref);
    if (!at || data_[*at] >> 4 != 0x1 || (data_[*at] & 0x0F) > 3) return std::nullopt;
    const std::size_t width = std::size_t{1} << (data_[(*at)++] & 0x0F);
    if (!fits(*at, width, 1)) return std::nullopt;
    charge(0);
    return static_cast<std::int64_t>(bigEndianAt(data_ + *at, width));
}

std::optional<double> ObjectTable::real(std::uint64_t ref) {
    auto at = offsetOf(ref);
    if (!at || data_[*at] != 0x23 || !fits(*at + 1, 8, 1)) return std::nullopt;
    charge(0);
    return std::bit_cast<double>(bigEndianAt(data_ + *at + 1, 8));
}

std::optional<Date> ObjectTable::date(std::uint64_t ref) {
    auto at = offsetOf(ref);
    if (!at || data_[*at] != 0x33 || !fits(*at + 1, 8, 1)) return std::nullopt;
    charge(0);
    return Date{std::bit_cast<double>(bigEndianAt(data_ + *at + 1, 8))};
}

std::optional<std::span<const std::uint8_t>> ObjectTable::data(std::uint64_t ref) {
    auto at = offsetOf(ref);
    if (!at || data_[*at] >> 4 != 0x4) return std::nullopt;
    const std::uint8_t marker = data_[(*at)++];
    const auto length = count(marker, *at);
    if (!length || !fits(*at, *length, 1)) return std::nullopt;
    charge(*length);
    return std::span<const std::uint8_t>(data_ + *at, static_cast<std::size_t>(*length));
}

}  // namespace foundation::binary_plist
