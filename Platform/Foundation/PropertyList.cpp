#include "Platform/Foundation/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/PropertyListBinary.h"

namespace foundation {

namespace {
constexpr std::string_view kNullMarker = "$null";

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// The text with every ill-formed UTF-8 sequence (a byte a sequence cannot start with, a cut or overlong
// sequence, a surrogate, a code point past U+10FFFF) replaced by U+FFFD. The library writes such text wrongly,
// cut short or as a string no reader accepts, which would make a whole file unreadable.
std::string wellFormedUTF8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        std::size_t valid = length == 0 ? 0 : 1;
        for (; valid < length && i + valid < text.size(); ++valid) {
            const auto next = static_cast<unsigned char>(text[i + valid]);
            // The second byte's range excludes overlong forms, surrogates and code points past U+10FFFF.
            const unsigned char low = valid > 1 ? 0x80 : lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = valid > 1 ? 0xBF : lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
            if (next < low || next > high) break;
        }
        if (length != 0 && valid == length) {
            out.append(text, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            i += std::max<std::size_t>(valid, 1);
        }
    }
    return out;
}

// The library hands a date out as whole seconds (toward zero) and microseconds (of the distance from them).
Date dateFrom(std::int32_t seconds, std::int32_t micro) {
    const double fraction = static_cast<double>(micro) / 1e6;
    return Date{seconds < 0 ? seconds - fraction : seconds + fraction};
}

// The date to the microsecond, as the library takes it: whole seconds that fit in 32 bits (from about 1933 to
// 2069; a date outside, or not a number, becomes the nearest it can hold) and microseconds. The library keeps
// their sum as a double and truncates when it reads it back, which can lose a microsecond, and would again at
// every save: of the neighbouring microsecond values the one that reads back as the date is written, and when
// none does, the date read back is one that the next save writes unchanged.
plist_t newDate(Date date) {
    constexpr double first = std::numeric_limits<std::int32_t>::min(), last = std::numeric_limits<std::int32_t>::max();
    const double value = std::isnan(date.timeIntervalSinceReferenceDate) ? 0 : date.timeIntervalSinceReferenceDate;
    double seconds = std::floor(value);
    auto micro = static_cast<std::int32_t>(std::lround((value - seconds) * 1e6));
    if (micro == 1'000'000) {
        seconds += 1;
        micro = 0;
    }
    if (seconds < first || seconds > last) {
        seconds = std::clamp(seconds, first, last);
        micro = 0;
    }
    const auto whole = static_cast<std::int32_t>(seconds);
    for (const std::int32_t written : {micro, micro + 1, micro - 1}) {
        if (written < 0 || written > 999'999) continue;
        plist_t node = plist_new_date(whole, written);
        std::int32_t readSeconds = 0, readMicro = 0;
        plist_get_date_val(node, &readSeconds, &readMicro);
        const double read = dateFrom(readSeconds, readMicro).timeIntervalSinceReferenceDate;
        if (std::floor(read) == seconds && std::lround((read - seconds) * 1e6) == micro) return node;
        plist_free(node);
    }
    // Between -1 and 0 the sign does not survive the library's reading; such a date reads back as its mirror.
    return plist_new_date(whole, micro);
}

plist_t toPlist(const Value& value) {
    return std::visit(
        [](const auto& v) -> plist_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Null>) {
                return plist_new_string(kNullMarker.data());
            } else if constexpr (std::is_same_v<T, bool>) {
                return plist_new_bool(v ? 1 : 0);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                // Binary property lists store 8-byte integers as signed.
                return plist_new_uint(static_cast<std::uint64_t>(v));
            } else if constexpr (std::is_same_v<T, double>) {
                return plist_new_real(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return plist_new_string(wellFormedUTF8(v).c_str());
            } else if constexpr (std::is_same_v<T, Data>) {
                return plist_new_data(reinterpret_cast<const char*>(v.data()), v.size());
            } else if constexpr (std::is_same_v<T, Date>) {
                return newDate(v);
            } else if constexpr (std::is_same_v<T, Array>) {
                plist_t array = plist_new_array();
                for (const auto& item : v) plist_array_append_item(array, toPlist(item));
                return array;
            } else {
                plist_t dict = plist_new_dict();
                for (const auto& m : v) plist_dict_set_item(dict, wellFormedUTF8(m.key).c_str(), toPlist(m.value));
                return dict;
            }
        },
        value.storage());
}

// XML may not hold NUL at all, and the library reads nesting recursively: both are refused before it looks.
void checkXML(const char* text, std::size_t length) {
    if (std::memchr(text, 0, length))
        throw DecodingError(DecodingErrorKind::dataCorrupted, {}, "The XML property list holds a NUL byte.");
    int depth = 0;
    for (std::size_t i = 0; i + 1 < length; ++i) {
        if (text[i] != '<') continue;
        const std::string_view rest(text + i + 1, std::min<std::size_t>(length - i - 1, 7));
        if (rest.starts_with("array") || rest.starts_with("dict")) {
            const char* close = static_cast<const char*>(std::memchr(text + i, '>', length - i));
            if (close && close > text + i && close[-1] == '/') continue;  // <array/>
            if (++depth > 512)
                throw DecodingError(DecodingErrorKind::dataCorrupted, {}, "The property list is nested too deeply.");
        } else if (rest.starts_with("/array") || rest.starts_with("/dict")) {
            --depth;
        }
    }
}

Value fromPlist(plist_t node, int depth) {
    if (depth > 512)
        throw DecodingError(DecodingErrorKind::dataCorrupted, {}, "The property list is nested too deeply.");
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return b != 0;
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return static_cast<std::int64_t>(u);
        }
        case PLIST_UID: {
            std::uint64_t u = 0;
            plist_get_uid_val(node, &u);
            return static_cast<std::int64_t>(u);
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return d;
        }
        case PLIST_STRING: {
            // Read with its length: the library's copying accessor stops the process on a string holding NUL.
            std::uint64_t length = 0;
            const char* s = plist_get_string_ptr(node, &length);
            std::string text = s ? std::string(s, static_cast<std::size_t>(length)) : std::string();
            if (text.find('\0') != std::string::npos)
                throw DecodingError(DecodingErrorKind::dataCorrupted, {}, "A string of the property list holds NUL.");
            if (text == kNullMarker) return Null{};
            return text;
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            std::uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            Data data(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + length);
            std::free(bytes);
            return data;
        }
        case PLIST_DATE: {
            std::int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return dateFrom(sec, usec);
        }
        case PLIST_ARRAY: {
            Array array;
            const std::uint32_t n = plist_array_get_size(node);
            array.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) array.push_back(fromPlist(plist_array_get_item(node, i), depth + 1));
            return array;
        }
        case PLIST_DICT: {
            std::vector<Member> members;
            members.reserve(plist_dict_get_size(node));
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                if (!item) {
                    std::free(key);
                    break;
                }
                std::string k = key ? key : "";
                std::free(key);
                members.push_back({std::move(k), fromPlist(item, depth + 1)});
            }
            std::free(it);
            return Object::fromMembers(std::move(members));
        }
        default: break;
    }
    throw DecodingError(DecodingErrorKind::dataCorrupted, {}, "The property list holds a value of an unknown type.");
}
}  // namespace

Data toBinaryPropertyList(const Value& value) { return binary_plist::write(value); }

std::string toXMLPropertyList(const Value& value) {
    PlistPtr root(toPlist(value));
    char* text = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &text, &length);
    std::string xml(text ? text : "", length);
    std::free(text);
    return xml;
}

Value parsePropertyList(const Data& bytes) {
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    if (bytes.size() >= 6 && std::memcmp(text, "bplist", 6) == 0) return binary_plist::read(bytes.data(), bytes.size());
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        throw DecodingError(DecodingErrorKind::dataCorrupted, {}, "The property list is too large.");
    plist_t root = nullptr;
    const auto length = static_cast<std::uint32_t>(bytes.size());
    if (length > 0) {
        checkXML(text, length);
        plist_from_xml(text, length, &root);
    }
    if (!root)
        throw DecodingError(DecodingErrorKind::dataCorrupted, {},
                            "The data couldn't be read because it isn't in the correct format.");
    PlistPtr owner(root);
    return fromPlist(root, 0);
}

}  // namespace foundation
