#include "Platform/Foundation/Value.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/JSON.h"

namespace foundation {

Object::~Object() = default;
Object::Object(const Object&) = default;
Object::Object(Object&&) noexcept = default;
Object& Object::operator=(const Object&) = default;
Object& Object::operator=(Object&&) noexcept = default;

Object::Object(std::initializer_list<Member> members) {
    for (const auto& m : members) set(m.key, m.value);
}

const Value* Object::find(std::string_view key) const {
    for (const auto& m : members_)
        if (m.key == key) return &m.value;
    return nullptr;
}

Value* Object::find(std::string_view key) {
    for (auto& m : members_)
        if (m.key == key) return &m.value;
    return nullptr;
}

void Object::set(std::string key, Value value) {
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    members_.push_back(Member{std::move(key), std::move(value)});
}

Object Object::fromMembers(std::vector<Member> members) {
    Object object;
    constexpr std::size_t small = 16;
    if (members.size() <= small) {
        bool unique = true;
        for (std::size_t i = 1; i < members.size() && unique; ++i)
            for (std::size_t j = 0; j < i && unique; ++j) unique = members[i].key != members[j].key;
        if (unique) {
            object.members_ = std::move(members);
            return object;
        }
        for (auto& member : members) object.set(std::move(member.key), std::move(member.value));
        return object;
    }
    // Reserved once, so the views into the kept keys stay valid.
    object.members_.reserve(members.size());
    std::unordered_map<std::string_view, std::size_t> positions;
    positions.reserve(members.size());
    for (auto& member : members) {
        const auto found = positions.find(member.key);
        if (found != positions.end()) {
            object.members_[found->second].value = std::move(member.value);
            continue;
        }
        object.members_.push_back(std::move(member));
        positions.emplace(object.members_.back().key, object.members_.size() - 1);
    }
    return object;
}

bool Object::erase(std::string_view key) {
    auto it = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.key == key; });
    if (it == members_.end()) return false;
    members_.erase(it);
    return true;
}

// Key order does not make two containers different.
bool operator==(const Object& a, const Object& b) {
    if (a.size() != b.size()) return false;
    for (const auto& m : a.members_) {
        const Value* other = b.find(m.key);
        if (!other || !(*other == m.value)) return false;
    }
    return true;
}

std::string_view kindName(Value::Kind kind) {
    switch (kind) {
        case Value::Kind::null: return "null";
        case Value::Kind::boolean: return "a boolean";
        case Value::Kind::integer: return "an integer";
        case Value::Kind::real: return "a number";
        case Value::Kind::string: return "a string";
        case Value::Kind::data: return "data";
        case Value::Kind::date: return "a date";
        case Value::Kind::array: return "an array";
        case Value::Kind::object: return "a dictionary";
    }
    return "a value";
}

std::string describe(const Value& value) { return toJSON(value, {.sortedKeys = true}); }

}  // namespace foundation
