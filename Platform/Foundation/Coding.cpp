#include "Platform/Foundation/Coding.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "Platform/Foundation/Base64.h"

namespace foundation {

namespace {
std::string pathText(const CodingPath& path) {
    std::string text;
    for (const auto& key : path) {
        if (!text.empty()) text += '.';
        text += key;
    }
    return text.empty() ? "<root>" : text;
}

std::string numberText(double d) {
    std::ostringstream out;
    out << d;
    return out.str();
}
}  // namespace

DecodingError::DecodingError(DecodingErrorKind kind, CodingPath codingPath, std::string description)
    : kind_(kind), codingPath_(std::move(codingPath)), description_(std::move(description)) {
    what_ = std::string(kindName(kind_)) + " at " + pathText(codingPath_) + ": " + description_;
}

std::string_view kindName(DecodingErrorKind kind) {
    switch (kind) {
        case DecodingErrorKind::typeMismatch: return "typeMismatch";
        case DecodingErrorKind::keyNotFound: return "keyNotFound";
        case DecodingErrorKind::valueNotFound: return "valueNotFound";
        case DecodingErrorKind::dataCorrupted: return "dataCorrupted";
    }
    return "unknown";
}

namespace {

detail::PathRef chain(const CodingPath& path) {
    detail::PathRef node;
    for (const auto& component : path) node = std::make_shared<const detail::PathNode>(detail::PathNode{node, component});
    return node;
}

CodingPath written(const detail::PathNode* node, std::size_t extra = 0) {
    std::size_t depth = 0;
    for (const auto* n = node; n; n = n->parent.get()) ++depth;
    CodingPath path(depth);
    path.reserve(depth + extra);
    for (const auto* n = node; n; n = n->parent.get()) path[--depth] = n->component;
    return path;
}

}  // namespace

Decoder::Decoder(const Value& value, const CodingPath& path) : value_(&value), parent_(chain(path)) {}

CodingPath Decoder::codingPath() const {
    CodingPath path = written(parent_.get(), 1);
    if (hasComponent_) path.push_back(component_);
    return path;
}

detail::PathRef Decoder::node() const {
    if (!hasComponent_) return parent_;
    if (!node_) node_ = std::make_shared<const detail::PathNode>(detail::PathNode{parent_, component_});
    return node_;
}

KeyedDecoder Decoder::keyed() const {
    const Object* object = value_->get<Object>();
    if (!object) typeMismatch("a dictionary");
    return KeyedDecoder(*object, node());
}

Decoder Decoder::element(const Value& item, std::size_t index) const {
    return Decoder(item, node(), "Index " + std::to_string(index));
}

void Decoder::typeMismatch(std::string_view expected) const {
    if (value_->isNull())
        throw DecodingError(DecodingErrorKind::valueNotFound, codingPath(),
                            "Expected " + std::string(expected) + " but found null instead.");
    throw DecodingError(DecodingErrorKind::typeMismatch, codingPath(),
                        "Expected to decode " + std::string(expected) + " but found " +
                            std::string(kindName(value_->kind())) + " instead.");
}

void Decoder::dataCorrupted(std::string description) const {
    throw DecodingError(DecodingErrorKind::dataCorrupted, codingPath(), std::move(description));
}

KeyedDecoder::KeyedDecoder(const Object& object, const CodingPath& path) : object_(&object), path_(chain(path)) {}

CodingPath KeyedDecoder::codingPath() const { return written(path_.get()); }

bool KeyedDecoder::hasValue(std::string_view key) const {
    const Value* v = object_->find(key);
    return v && !v->isNull();
}

Decoder KeyedDecoder::at(std::string_view key) const {
    const Value* v = object_->find(key);
    if (!v) {
        CodingPath path = codingPath();
        path.emplace_back(key);
        throw DecodingError(DecodingErrorKind::keyNotFound, std::move(path),
                            "No value associated with key \"" + std::string(key) + "\".");
    }
    return Decoder(*v, path_, std::string(key));
}

KeyedDecoder KeyedDecoder::nested(std::string_view key) const { return at(key).keyed(); }

Value encodeCase(std::string_view name, std::vector<Value> payload) {
    Object items;
    for (std::size_t i = 0; i < payload.size(); ++i) items.set("_" + std::to_string(i), std::move(payload[i]));
    Object container;
    container.set(std::string(name), std::move(items));
    return container;
}

CaseDecoder decodeCase(const Decoder& decoder, std::span<const std::string_view> caseNames) {
    const KeyedDecoder container = decoder.keyed();
    const Member* found = nullptr;
    std::size_t count = 0;
    for (const auto& member : container.object()) {
        for (auto name : caseNames) {
            if (member.key == name) {
                found = &member;
                ++count;
                break;
            }
        }
    }
    if (count != 1)
        throw DecodingError(DecodingErrorKind::typeMismatch, decoder.codingPath(),
                            std::string(invalidNumberOfKeysDescription));
    std::string_view name;
    for (auto candidate : caseNames)
        if (candidate == found->key) name = candidate;
    return CaseDecoder{name, container.nested(found->key)};
}

namespace detail {
void unknownRawValue(const Decoder& d, std::string_view typeName, const std::string& raw) {
    d.dataCorrupted("Cannot initialize " + std::string(typeName) + " from invalid raw value " + raw);
}
}  // namespace detail

bool Coding<bool>::decode(const Decoder& d) {
    if (const bool* b = d.value().get<bool>()) return *b;
    d.typeMismatch("Bool");
}

std::int64_t Coding<std::int64_t>::decode(const Decoder& d) {
    if (const auto* i = d.value().get<std::int64_t>()) return *i;
    if (const double* r = d.value().get<double>()) {
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (std::isfinite(*r) && std::trunc(*r) == *r && *r >= -9223372036854775808.0 && *r < 9223372036854775808.0)
            return static_cast<std::int64_t>(*r);
        d.dataCorrupted("Parsed number <" + numberText(*r) + "> does not fit in Int64.");
    }
    d.typeMismatch("Int64");
}

int Coding<int>::decode(const Decoder& d) {
    const std::int64_t wide = Coding<std::int64_t>::decode(d);
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        d.dataCorrupted("Parsed number <" + std::to_string(wide) + "> does not fit in Int32.");
    return static_cast<int>(wide);
}

double Coding<double>::decode(const Decoder& d) {
    if (const double* r = d.value().get<double>()) return *r;
    if (const auto* i = d.value().get<std::int64_t>()) return static_cast<double>(*i);
    d.typeMismatch("Double");
}

std::string Coding<std::string>::decode(const Decoder& d) {
    if (const auto* s = d.value().get<std::string>()) return *s;
    d.typeMismatch("String");
}

Data Coding<Data>::decode(const Decoder& d) {
    if (const auto* data = d.value().get<Data>()) return *data;
    if (const auto* s = d.value().get<std::string>()) {
        if (auto bytes = base64Decode(*s)) return std::move(*bytes);
        d.dataCorrupted("Encountered Data is not valid Base64.");
    }
    d.typeMismatch("Data");
}

Date Coding<Date>::decode(const Decoder& d) {
    if (const auto* date = d.value().get<Date>()) return *date;
    if (d.value().get<double>() || d.value().get<std::int64_t>()) return Date{Coding<double>::decode(d)};
    d.typeMismatch("Date");
}

UUID Coding<UUID>::decode(const Decoder& d) {
    const std::string text = Coding<std::string>::decode(d);
    if (auto uuid = UUID::fromString(text)) return *uuid;
    d.dataCorrupted("Attempted to decode UUID from invalid UUID string.");
}

}  // namespace foundation
