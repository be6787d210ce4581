#pragma once
// Keyed coding of records over the neutral value tree.
//
// A record is codable when it has
//     void encode(foundation::KeyedEncoder&) const;
//     static T decode(const foundation::KeyedDecoder&);
// An enumeration is codable when EnumCases<E> is specialised (see below). Tagged unions with payloads
// use encodeCase() and decodeCase(). Decoding failures throw DecodingError and abort the whole decode.

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Foundation/CompactText.h"
#include "Platform/Foundation/UUID.h"
#include "Platform/Foundation/Value.h"

namespace foundation {

using CodingPath = std::vector<std::string>;

enum class DecodingErrorKind { typeMismatch, keyNotFound, valueNotFound, dataCorrupted };

class DecodingError : public std::exception {
public:
    DecodingError(DecodingErrorKind kind, CodingPath codingPath, std::string description);

    DecodingErrorKind kind() const { return kind_; }
    const CodingPath& codingPath() const { return codingPath_; }
    const std::string& description() const { return description_; }
    // The description followed by the coding path, for logs.
    const char* what() const noexcept override { return what_.c_str(); }

private:
    DecodingErrorKind kind_;
    CodingPath codingPath_;
    std::string description_;
    std::string what_;
};

std::string_view kindName(DecodingErrorKind kind);

// The one description fixed for tagged unions whose container does not hold exactly one case name.
inline constexpr std::string_view invalidNumberOfKeysDescription = "Invalid number of keys found, expected one.";

template <class T, class = void> struct Coding;

class KeyedDecoder;

namespace detail {
// One component of a coding path, shared by every value decoded below it, so that decoding a field costs no
// copy of the path: the path is written out only when an error or a caller asks for it.
struct PathNode {
    std::shared_ptr<const PathNode> parent;
    std::string component;
};
using PathRef = std::shared_ptr<const PathNode>;
}  // namespace detail

// One value being decoded, with the path that leads to it.
class Decoder {
public:
    Decoder(const Value& value, const CodingPath& path);

    const Value& value() const { return *value_; }
    CodingPath codingPath() const;
    bool isNull() const { return value_->isNull(); }

    template <class T> T decode() const { return Coding<T>::decode(*this); }
    KeyedDecoder keyed() const;
    // The decoder of an element of this array, at "Index <index>".
    Decoder element(const Value& item, std::size_t index) const;

    [[noreturn]] void typeMismatch(std::string_view expected) const;
    [[noreturn]] void dataCorrupted(std::string description) const;

private:
    friend class KeyedDecoder;
    Decoder(const Value& value, detail::PathRef parent, std::string component)
        : value_(&value), parent_(std::move(parent)), component_(std::move(component)), hasComponent_(true) {}
    detail::PathRef node() const;

    const Value* value_;
    detail::PathRef parent_;  // the path up to the container holding this value
    std::string component_;   // this value's key in it, when it has one
    bool hasComponent_ = false;
    mutable detail::PathRef node_;  // the path to this value, once a container below it asked for it
};

// A keyed container being decoded.
class KeyedDecoder {
public:
    KeyedDecoder(const Object& object, const CodingPath& path);

    const Object& object() const { return *object_; }
    CodingPath codingPath() const;
    bool contains(std::string_view key) const { return object_->contains(key); }
    // Present and not null.
    bool hasValue(std::string_view key) const;

    // A required field: missing fails with keyNotFound, null with valueNotFound.
    template <class T> T decode(std::string_view key) const { return Coding<T>::decode(at(key)); }
    // An optional field: absent and null alike give nothing.
    template <class T> std::optional<T> decodeIfPresent(std::string_view key) const {
        if (!hasValue(key)) return std::nullopt;
        return Coding<T>::decode(at(key));
    }
    KeyedDecoder nested(std::string_view key) const;
    // The decoder of a required field's value.
    Decoder at(std::string_view key) const;

private:
    friend class Decoder;
    KeyedDecoder(const Object& object, detail::PathRef path) : object_(&object), path_(std::move(path)) {}

    const Object* object_;
    detail::PathRef path_;
};

// A keyed container being encoded. Optional fields are left out when empty.
class KeyedEncoder {
public:
    template <class T> void encode(std::string_view key, const T& value) {
        object_.set(std::string(key), Coding<T>::encode(value));
    }
    template <class T> void encodeIfPresent(std::string_view key, const std::optional<T>& value) {
        if (value) encode(key, *value);
    }
    // A field written even when empty: its value, or an explicit null.
    template <class T> void encodeOrNull(std::string_view key, const std::optional<T>& value) {
        if (value) encode(key, *value);
        else object_.set(std::string(key), Value(Null{}));
    }
    void encodeValue(std::string_view key, Value value) { object_.set(std::string(key), std::move(value)); }

    Object& object() { return object_; }
    Object take() { return std::move(object_); }

private:
    Object object_;
};

template <class T> Value encode(const T& value) { return Coding<T>::encode(value); }
template <class T> T decode(const Value& value) { return Coding<T>::decode(Decoder(value, CodingPath{})); }

// ---- tagged unions ----

// {"name": {"_0": payload[0], "_1": payload[1], ...}}; a case without payload has an empty container.
Value encodeCase(std::string_view name, std::vector<Value> payload = {});

// The one case named by a tagged-union container, with its payload container.
struct CaseDecoder {
    std::string_view name;
    KeyedDecoder payload;
    template <class T> T item(std::size_t index) const { return payload.decode<T>("_" + std::to_string(index)); }
};

// Keys naming no case are dropped first; anything but exactly one remaining key fails with
// typeMismatch and "Invalid number of keys found, expected one.".
CaseDecoder decodeCase(const Decoder& decoder, std::span<const std::string_view> caseNames);

// ---- enumerations ----

enum class EnumForm {
    rawInteger,   // the bare integer raw value
    rawText,      // the bare text raw value
    taggedUnion,  // payload-less cases of a tagged union
};

// Specialise for each codable enumeration:
//     template <> struct EnumCases<Color> {
//         static constexpr EnumForm form = EnumForm::taggedUnion;
//         static constexpr std::array cases{std::pair{Color::red, std::string_view("red")}, ...};
//     };
// For rawInteger the raw value is the enumerator's underlying value and the names only describe it.
template <class E> struct EnumCases;

template <class E>
concept CodableEnum = std::is_enum_v<E> && requires { EnumCases<E>::cases; EnumCases<E>::form; };

template <CodableEnum E> constexpr std::string_view caseName(E value) {
    for (const auto& [e, name] : EnumCases<E>::cases)
        if (e == value) return name;
    return {};
}

template <CodableEnum E> constexpr std::optional<E> caseNamed(std::string_view name) {
    for (const auto& [e, n] : EnumCases<E>::cases)
        if (n == name) return e;
    return std::nullopt;
}

// ---- codings of the scalar kinds ----

template <> struct Coding<bool> {
    static Value encode(bool v) { return v; }
    static bool decode(const Decoder& d);
};
template <> struct Coding<std::int64_t> {
    static Value encode(std::int64_t v) { return v; }
    static std::int64_t decode(const Decoder& d);
};
template <> struct Coding<int> {
    static Value encode(int v) { return std::int64_t{v}; }
    static int decode(const Decoder& d);
};
template <> struct Coding<double> {
    static Value encode(double v) { return v; }
    static double decode(const Decoder& d);
};
template <> struct Coding<std::string> {
    static Value encode(const std::string& v) { return v; }
    static std::string decode(const Decoder& d);
};
template <> struct Coding<CompactText> {
    static Value encode(const CompactText& v) { return v.str(); }
    static CompactText decode(const Decoder& d) { return Coding<std::string>::decode(d); }
};
template <> struct Coding<Data> {
    static Value encode(const Data& v) { return v; }
    // Native data, or strict base64 text (JSON's form).
    static Data decode(const Decoder& d);
};
template <> struct Coding<Date> {
    static Value encode(Date v) { return v; }
    // Native date, or a number of seconds since the reference date (JSON's form).
    static Date decode(const Decoder& d);
};
template <> struct Coding<UUID> {
    static Value encode(const UUID& v) { return v.uuidString(); }
    static UUID decode(const Decoder& d);
};
template <> struct Coding<Value> {
    static Value encode(const Value& v) { return v; }
    static Value decode(const Decoder& d) { return d.value(); }
};

template <class T, class Allocator> struct Coding<std::vector<T, Allocator>> {
    static Value encode(const std::vector<T, Allocator>& list) {
        Array array;
        array.reserve(list.size());
        for (const auto& item : list) array.push_back(Coding<T>::encode(item));
        return array;
    }
    static std::vector<T, Allocator> decode(const Decoder& d) {
        const Array* array = d.value().template get<Array>();
        if (!array) d.typeMismatch("an array");
        std::vector<T, Allocator> out;
        out.reserve(array->size());
        for (std::size_t i = 0; i < array->size(); ++i) out.push_back(Coding<T>::decode(d.element((*array)[i], i)));
        return out;
    }
};

// Records: types with encode(KeyedEncoder&) and decode(const KeyedDecoder&).
template <class T>
struct Coding<T, std::enable_if_t<std::is_class_v<T> && std::is_same_v<
                                      decltype(T::decode(std::declval<const KeyedDecoder&>())), T>>> {
    static Value encode(const T& v) {
        KeyedEncoder e;
        v.encode(e);
        return e.take();
    }
    static T decode(const Decoder& d) { return T::decode(d.keyed()); }
};

namespace detail {
[[noreturn]] void unknownRawValue(const Decoder& d, std::string_view typeName, const std::string& raw);
template <CodableEnum E> constexpr auto caseNameList() {
    std::array<std::string_view, EnumCases<E>::cases.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = EnumCases<E>::cases[i].second;
    return names;
}
}  // namespace detail

template <class E> struct Coding<E, std::enable_if_t<CodableEnum<E>>> {
    static Value encode(E v) {
        if constexpr (EnumCases<E>::form == EnumForm::rawInteger)
            return static_cast<std::int64_t>(v);
        else if constexpr (EnumCases<E>::form == EnumForm::rawText)
            return std::string(caseName(v));
        else
            return encodeCase(caseName(v));
    }
    static E decode(const Decoder& d) {
        if constexpr (EnumCases<E>::form == EnumForm::rawInteger) {
            const auto raw = Coding<std::int64_t>::decode(d);
            for (const auto& [e, name] : EnumCases<E>::cases)
                if (static_cast<std::int64_t>(e) == raw) return e;
            detail::unknownRawValue(d, "enumeration", std::to_string(raw));
        } else if constexpr (EnumCases<E>::form == EnumForm::rawText) {
            const auto raw = Coding<std::string>::decode(d);
            if (auto e = caseNamed<E>(raw)) return *e;
            detail::unknownRawValue(d, "enumeration", raw);
        } else {
            static constexpr auto names = detail::caseNameList<E>();
            return *caseNamed<E>(decodeCase(d, names).name);
        }
    }
};

}  // namespace foundation
