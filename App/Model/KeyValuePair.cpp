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

std::optional<std::size_t> firstIndex(const HeaderList& headers, std::string_view lowercaseName) {
    for (std::size_t i = 0; i < headers.size(); ++i)
        if (lowercased(headers[i].name) == lowercaseName) return i;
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
