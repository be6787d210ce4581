#pragma once
// A format-neutral value tree: what JSON objects and property lists have in common.
// Keyed containers keep their members in insertion order so that encoded output is stable.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Platform/Foundation/Date.h"

namespace foundation {

using Data = std::vector<std::uint8_t>;

class Value;
struct Member;
using Array = std::vector<Value>;

// Keyed container: text keys to values, order of insertion kept, keys unique.
class Object {
public:
    Object() = default;
    Object(std::initializer_list<Member> members);
    // Out of line, where Member is complete: some standard libraries need it for vector<Member>.
    ~Object();
    Object(const Object&);
    Object(Object&&) noexcept;
    Object& operator=(const Object&);
    Object& operator=(Object&&) noexcept;

    bool empty() const;
    std::size_t size() const;
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // Replaces the value of an existing key in place, else appends.
    void set(std::string key, Value value);
    // The container of these members in their order, a later member of a key replacing an earlier one in its
    // place, as `set` would; in time linear in their number, for readers of large containers.
    static Object fromMembers(std::vector<Member> members);
    bool erase(std::string_view key);

    std::vector<Member>::const_iterator begin() const;
    std::vector<Member>::const_iterator end() const;
    const std::vector<Member>& members() const { return members_; }

    friend bool operator==(const Object& a, const Object& b);

private:
    std::vector<Member> members_;
};

struct Null {
    friend bool operator==(Null, Null) { return true; }
};

class Value {
public:
    using Storage = std::variant<Null, bool, std::int64_t, double, std::string, Data, Date, Array, Object>;
    enum class Kind { null, boolean, integer, real, string, data, date, array, object };

    Value() = default;
    Value(Null) {}
    Value(std::nullptr_t) {}
    Value(bool b) : storage_(b) {}
    Value(int i) : storage_(std::int64_t{i}) {}
    Value(std::int64_t i) : storage_(i) {}
    Value(double d) : storage_(d) {}
    Value(const char* s) : storage_(std::string(s)) {}
    Value(std::string s) : storage_(std::move(s)) {}
    Value(std::string_view s) : storage_(std::string(s)) {}
    Value(Data d) : storage_(std::move(d)) {}
    Value(Date d) : storage_(d) {}
    Value(Array a) : storage_(std::move(a)) {}
    Value(Object o) : storage_(std::move(o)) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isNull() const { return kind() == Kind::null; }
    bool isObject() const { return kind() == Kind::object; }
    bool isArray() const { return kind() == Kind::array; }

    template <class T> const T* get() const { return std::get_if<T>(&storage_); }
    template <class T> T* get() { return std::get_if<T>(&storage_); }
    const Storage& storage() const { return storage_; }

    friend bool operator==(const Value& a, const Value& b) { return a.storage_ == b.storage_; }

private:
    Storage storage_;
};

struct Member {
    std::string key;
    Value value;
    friend bool operator==(const Member& a, const Member& b) = default;
};

inline bool Object::empty() const { return members_.empty(); }
inline std::size_t Object::size() const { return members_.size(); }
inline std::vector<Member>::const_iterator Object::begin() const { return members_.begin(); }
inline std::vector<Member>::const_iterator Object::end() const { return members_.end(); }

std::string_view kindName(Value::Kind kind);

// A short, readable rendering of a value for test failures and log lines.
std::string describe(const Value& value);

}  // namespace foundation
