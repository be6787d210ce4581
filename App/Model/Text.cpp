#include "App/Model/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "Platform/Foundation/Memory.h"

namespace tarn {

namespace {
icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}


std::weak_ordering ordering(int result) {
    if (result < 0) return std::weak_ordering::less;
    if (result > 0) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

bool isDigit(UChar32 c) { return c >= '0' && c <= '9'; }

bool isNewline(UChar32 c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }
}  // namespace

// Eight bytes at a time: searching and sorting a long history read many texts.
bool isASCII(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ULL) return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

std::string lowercased(std::string_view text) {
    if (isASCII(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    return utf8(unicode(text).toLower(icu::Locale::getRoot()));
}

std::string uppercased(std::string_view text) {
    if (isASCII(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return out;
    }
    return utf8(unicode(text).toUpper(icu::Locale::getRoot()));
}

std::string decodeUTF8Lossy(std::string_view bytes) {
    std::string out;
    foundation::reserveLarge(out, bytes.size());
    if (isASCII(bytes)) {
        out.append(bytes);
        return out;
    }
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) out += "\xEF\xBF\xBD";
        else out.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return out;
}

std::string decodeUTF8Lossy(std::span<const std::uint8_t> bytes) {
    return decodeUTF8Lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// ASCII letters fold only from A to Z, so texts compare without conversion until a non-ASCII character meets
// the comparison (sorting a history compares often).
std::weak_ordering compareCaseInsensitive(std::string_view a, std::string_view b) {
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t k = 0;
    for (; k < n; ++k) {
        const auto x = static_cast<unsigned char>(a[k]), y = static_cast<unsigned char>(b[k]);
        if ((x | y) >= 0x80) break;
        if (fold(x) != fold(y)) return ordering(fold(x) - fold(y));
    }
    // A text that ends first sorts first: no character folds to nothing.
    if (k == n) return ordering(a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0));
    return ordering(unicode(a.substr(k)).caseCompare(unicode(b.substr(k)), U_FOLD_CASE_DEFAULT));
}

std::optional<std::string> caseInsensitiveASCIIKey(std::string_view text) {
    if (!isASCII(text)) return std::nullopt;
    return lowercased(text);
}

namespace {
// Runs of digits compare by value, everything else by code point; `Text` is UTF-16 or, for ASCII, the bytes.
template <class Text> std::weak_ordering compareNumericRuns(const Text& x, const Text& y) {
    auto length = [](const Text& t) { return static_cast<int32_t>(t.length()); };
    auto at = [](const Text& t, int32_t k) -> UChar32 {
        if constexpr (std::is_same_v<Text, std::string_view>) return static_cast<unsigned char>(t[static_cast<std::size_t>(k)]);
        else return t.char32At(k);
    };
    auto next = [](const Text& t, int32_t k) {
        if constexpr (std::is_same_v<Text, std::string_view>) return k + 1;
        else return t.moveIndex32(k, 1);
    };
    int32_t i = 0, j = 0;
    while (i < length(x) && j < length(y)) {
        const UChar32 c = at(x, i), d = at(y, j);
        if (isDigit(c) && isDigit(d)) {
            int32_t ei = i, ej = j;
            while (ei < length(x) && isDigit(at(x, ei))) ++ei;
            while (ej < length(y) && isDigit(at(y, ej))) ++ej;
            int32_t si = i, sj = j;
            while (si < ei - 1 && at(x, si) == '0') ++si;
            while (sj < ej - 1 && at(y, sj) == '0') ++sj;
            if (ei - si != ej - sj) return ordering((ei - si) - (ej - sj));
            for (int32_t k = 0; k < ei - si; ++k)
                if (at(x, si + k) != at(y, sj + k)) return ordering(at(x, si + k) - at(y, sj + k));
            i = ei;
            j = ej;
            continue;
        }
        if (c != d) return ordering(c < d ? -1 : 1);
        i = next(x, i);
        j = next(y, j);
    }
    return ordering((length(x) - i) - (length(y) - j));
}
}  // namespace

std::weak_ordering compareNumeric(std::string_view a, std::string_view b) {
    if (isASCII(a) && isASCII(b)) return compareNumericRuns(a, b);
    return compareNumericRuns(unicode(a), unicode(b));
}

std::string joiningLines(std::string_view text) {
    const icu::UnicodeString source = unicode(text);
    icu::UnicodeString out;
    for (int32_t i = 0; i < source.length(); i = source.moveIndex32(i, 1)) {
        const UChar32 c = source.char32At(i);
        out.append(isNewline(c) ? UChar32{' '} : c);
    }
    return utf8(out);
}

std::string durationMillisecondsText(double seconds) {
    const double millis = std::trunc(seconds * 1000.0);
    // Measured durations always fit; anything else must not reach an undefined conversion.
    const bool fits = std::isfinite(millis) && millis >= -9223372036854775808.0 && millis < 9223372036854775808.0;
    return std::to_string(fits ? static_cast<std::int64_t>(millis) : 0) + " ms";
}

}  // namespace tarn
