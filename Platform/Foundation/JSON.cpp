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

// The document tree as nlohmann's own reader builds it, refused at the first container nested deeper than
// `maxJSONDepth`: the reader itself keeps its nesting on the heap, but everything that walks the tree after it
// recurses.
class BoundedDomReader final : public nlohmann::json_sax<Json> {
public:
    explicit BoundedDomReader(Json& result) : dom_(result, false) {}
    bool tooDeep() const { return tooDeep_; }

    bool null() override { return dom_.null(); }
    bool boolean(bool value) override { return dom_.boolean(value); }
    bool number_integer(number_integer_t value) override { return dom_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) override { return dom_.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) override { return dom_.number_float(value, text); }
    bool string(string_t& value) override { return dom_.string(value); }
    bool binary(binary_t& value) override { return dom_.binary(value); }
    bool start_object(std::size_t size) override { return enter() && dom_.start_object(size); }
    bool key(string_t& value) override { return dom_.key(value); }
    bool end_object() override {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t size) override { return enter() && dom_.start_array(size); }
    bool end_array() override {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) override {
        return dom_.parse_error(position, token, error);
    }

private:
    bool enter() {
        if (++depth_ <= maxJSONDepth) return true;
        tooDeep_ = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
};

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
    Json json;
    BoundedDomReader reader(json);
    const bool read = Json::sax_parse(text, &reader, nlohmann::detail::input_format_t::json, true);
    if (reader.tooDeep())
        throw DecodingError(DecodingErrorKind::dataCorrupted, {}, "The JSON is nested too deeply.");
    if (!read || json.is_discarded())
        throw DecodingError(DecodingErrorKind::dataCorrupted, {}, "The given data was not valid JSON.");
    return fromJson(json);
}

}  // namespace foundation
