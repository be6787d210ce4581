#pragma once
// What the fuzz targets of property-list readers share: whether what was read survives being saved.

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "Platform/Foundation/Value.h"

namespace foundation::test {

// A broken property: abort, so that libFuzzer keeps the input (and the replay test fails).
inline void require(bool holds) {
    if (!holds) std::abort();
}

inline bool isPlainText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0) return false;
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        char32_t code = length == 1 ? c : c & (0x7f >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            code = (code << 6) | (next & 0x3f);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        i += length;
    }
    return true;
}

// Whether a save keeps the value byte for byte: every text (strings and keys) is UTF-8 without NUL characters,
// and every date a whole number of seconds within the 32 bits the writer holds. A property list can hold other
// text and dates; they are read as they are, and the first save may change them (replacement characters, a
// microsecond, the nearest date the writer can hold).
inline bool isKeptExactly(const Value& value) {
    if (const auto* text = value.get<std::string>()) return isPlainText(*text);
    if (const auto* date = value.get<Date>()) {
        const double seconds = date->timeIntervalSinceReferenceDate;
        return seconds >= -2147483648.0 && seconds <= 2147483647.0 && std::floor(seconds) == seconds;
    }
    if (const auto* array = value.get<Array>()) {
        for (const Value& element : *array)
            if (!isKeptExactly(element)) return false;
    }
    if (const auto* object = value.get<Object>()) {
        for (const Member& member : *object)
            if (!isPlainText(member.key) || !isKeptExactly(member.value)) return false;
    }
    return true;
}

// `saved` is what was read, written out; `resave` reads saved bytes back and writes them again. What is kept
// exactly reads back to the same bytes; anything else may change at the first save, and never after it.
inline void requireStableSave(bool keptExactly, const Data& saved, const std::function<Data(const Data&)>& resave) {
    const Data again = resave(saved);
    require(again == saved || (!keptExactly && resave(again) == again));
}

}  // namespace foundation::test
