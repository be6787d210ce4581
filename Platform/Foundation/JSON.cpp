#include "Platform/Foundation/JSON.h"

#include <nlohmann/json.hpp>

#include <limits>

#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Coding.h"

namespace foundation {

namespace {
using Json = nlohmann::ordered_json;

Json toJson(const Value& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Null>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, Data>) {
                return base64Encode(v);
            } else if constexpr (std::is_same_v<T, Date>) {
                return v.timeIntervalSinceReferenceDate;
            } else if constexpr (std::is_same_v<T, Array>) {
                Json array = Json::array();
                for (const auto& item : v) array.push_back(toJson(item));
                return array;
            } else if constexpr (std::is_same_v<T, Object>) {
                Json object = Json::object();
                for (const auto& m : v) object[m.key] = toJson(m.value);
                return object;
            } else {
                return v;
            }
        },
        value.storage());
}

Value fromJson(const Json& json) {
    switch (json.type()) {
        case Json::value_t::null: return Null{};
        case Json::value_t::boolean: return json.get<bool>();
        case Json::value_t::number_integer: return json.get<std::int64_t>();
        case Json::value_t::number_unsigned: {
            const auto u = json.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return static_cast<std::int64_t>(u);
            return static_cast<double>(u);
        }
        case Json::value_t::number_float: return json.get<double>();
        case Json::value_t::string: return json.get<std::string>();
        case Json::value_t::array: {
            Array array;
            array.reserve(json.size());
            for (const auto& item : json) array.push_back(fromJson(item));
            return array;
        }
        case Json::value_t::object: {
            Object object;
            for (const auto& [key, item] : json.items()) object.set(key, fromJson(item));
            return object;
        }
        case Json::value_t::binary:
        case Json::value_t::discarded: break;
    }
    return Null{};
}

void sortKeys(Json& json) {
    if (json.is_array()) {
        for (auto& item : json) sortKeys(item);
    } else if (json.is_object()) {
        std::vector<std::pair<std::string, Json>> members;
        for (auto& [key, item] : json.items()) members.emplace_back(key, std::move(item));
        std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        json = Json::object();
        for (auto& [key, item] : members) {
            sortKeys(item);
            json[key] = std::move(item);
        }
    }
}
}  // namespace

std::string toJSON(const Value& value, JSONWriteOptions options) {
    Json json = toJson(value);
    if (options.sortedKeys) sortKeys(json);
    return json.dump(options.prettyPrinted ? 2 : -1, ' ', false, Json::error_handler_t::replace);
}

Value parseJSON(std::string_view text) {
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded())
        throw DecodingError(DecodingErrorKind::dataCorrupted, {}, "The given data was not valid JSON.");
    return fromJson(json);
}

}  // namespace foundation
