#include "App/Model/StringMatching.h"

#include <algorithm>
#include <stdexcept>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace tarn {

namespace {
icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

void checkRange(std::string_view text, std::size_t lower, std::size_t upper) {
    if (lower > upper || upper > text.size())
        throw std::out_of_range("byte range " + std::to_string(lower) + "..<" + std::to_string(upper) +
                                " outside a text of " + std::to_string(text.size()) + " bytes");
}
}  // namespace

std::optional<std::string> fileNameStem(std::string_view uri) {
    std::string_view last;
    std::size_t start = 0;
    while (start <= uri.size()) {
        const std::size_t end = std::min(uri.find('/', start), uri.size());
        if (end > start) last = uri.substr(start, end - start);
        start = end + 1;
    }
    if (last.empty()) return std::nullopt;
    const icu::UnicodeString piece = unicode(last);
    icu::UnicodeString run;
    for (int32_t i = 0; i < piece.length(); i = piece.moveIndex32(i, 1)) {
        const UChar32 c = piece.char32At(i);
        if (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) run.append(c);
        else if (!run.isEmpty()) break;
    }
    if (run.isEmpty()) return std::nullopt;
    std::string out;
    run.toUTF8String(out);
    return out;
}

std::string bytesSubstring(std::string_view text, std::size_t lower, std::size_t upper) {
    checkRange(text, lower, upper);
    return std::string(text.substr(lower, upper - lower));
}

void replaceBytes(std::string& text, std::size_t lower, std::size_t upper, std::string_view replacement) {
    checkRange(text, lower, upper);
    text.replace(lower, upper - lower, replacement);
}

}  // namespace tarn
