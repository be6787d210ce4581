#include "App/Model/KeyValuePair.h"

#include "App/Model/Text.h"

namespace tarn {

void KeyValuePair::encode(foundation::KeyedEncoder& e) const {
    e.encode("name", name);
    e.encode("value", value);
}

KeyValuePair KeyValuePair::decode(const foundation::KeyedDecoder& d) {
    return {d.decode<std::string>("name"), d.decode<std::string>("value")};
}

namespace {
// Whether `name` lower-cased is `lowercaseName`. An ASCII name is folded byte by byte where it lies, without a
// lower-cased copy of it (every exchange looks up several fields this way); any other goes through lowercased,
// whose Unicode folding can make it ASCII ("\u212A" is "k").
bool lowercasedEquals(std::string_view name, std::string_view lowercaseName) {
    if (!isASCII(name)) return lowercased(name) == lowercaseName;
    if (name.size() != lowercaseName.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lowercaseName[i]) return false;
    }
    return true;
}
}  // namespace

std::optional<std::size_t> firstIndex(const HeaderList& headers, std::string_view lowercaseName) {
    for (std::size_t i = 0; i < headers.size(); ++i)
        if (lowercasedEquals(headers[i].name, lowercaseName)) return i;
    return std::nullopt;
}

void setValue(HeaderList& headers, std::optional<std::string> value, std::string_view name) {
    const auto index = firstIndex(headers, lowercased(name));
    if (value) {
        if (index) headers[*index].value = std::move(*value);
        else headers.push_back({std::string(name), std::move(*value)});
    } else if (index) {
        headers.erase(headers.begin() + static_cast<std::ptrdiff_t>(*index));
    }
}

}  // namespace tarn
