#pragma once
// A property a renderer reads, held so that assigning it marks its node (Node::markChanged) when the value
// differs. It reads as the value (`if (view->isHidden)`, `label->font.pointSize` through `->`), and is assigned as
// one (`view->isHidden = true`); what would change it in place (`frame.size.width = 10`, `+=`) does not compile:
// assign the whole value instead.
//
// A copy is a value of its own that marks nothing.

#include <concepts>
#include <initializer_list>
#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "Platform/UI/Appearance.h"
#include "Platform/UI/Node.h"

namespace ui {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};

// The element type of a list made from a braced list (`items = {a, b}`); a type of its own for other values.
template <class T, class = void>
struct BracedElement {
    struct None {};
    using type = None;
};
template <class T>
struct BracedElement<T, std::void_t<typename T::value_type, decltype(T(std::initializer_list<typename T::value_type>{}))>> {
    using type = typename T::value_type;
};

template <class T>
class Tracked {
public:
    explicit Tracked(const Node* owner, T value = T{}) : value_(std::move(value)), owner_(owner) {}
    Tracked(const Tracked& other) : value_(other.value_) {}
    Tracked& operator=(const Tracked& other) { return assign(other.value_); }
    template <class U>
        requires(!std::is_same_v<std::remove_cvref_t<U>, Tracked> && std::is_assignable_v<T&, U &&>)
    Tracked& operator=(U&& value) {
        if constexpr (std::is_same_v<std::remove_cvref_t<U>, T>) {
            // Compared and stored as given: no temporary of the held type is made.
            return assign(std::forward<U>(value));
        } else if constexpr (IsOptional<T>::value && std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>) {
            if (value_.has_value()) {
                value_.reset();
                mark();
            }
            return *this;
        } else {
            return assign(T(std::forward<U>(value)));
        }
    }

    Tracked& operator=(std::initializer_list<typename BracedElement<T>::type> list) { return assign(T(list)); }
    // A value made from its members (`textContainerInset = {8, 4, 8, 4}`).
    Tracked& operator=(const T& value)
        requires std::is_aggregate_v<T>
    {
        return assign(value);
    }

    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    // The value to change in place, for an owner that marks its node itself once the change is made (a text
    // edited where it stands rather than copied whole).
    T& changedInPlaceByOwner() { return value_; }

    // Optional values and shared pointers read as they do.
    explicit operator bool() const
        requires(IsOptional<T>::value || IsShared<T>::value)
    {
        return static_cast<bool>(value_);
    }
    bool has_value() const
        requires IsOptional<T>::value
    {
        return value_.has_value();
    }
    decltype(auto) operator*() const
        requires IsOptional<T>::value
    {
        return *value_;
    }
    decltype(auto) value() const
        requires IsOptional<T>::value
    {
        return value_.value();
    }
    template <class U>
        requires IsOptional<T>::value
    auto value_or(U&& fallback) const {
        return value_.value_or(std::forward<U>(fallback));
    }
    void reset()
        requires IsOptional<T>::value
    {
        *this = std::nullopt;
    }
    auto operator->() const {
        if constexpr (IsOptional<T>::value) return value_.operator->();
        else if constexpr (IsShared<T>::value) return value_.get();
        else return &value_;
    }

    // Lists read as they do: `for (const auto& item : navigationItem.rightBarButtonItems)`.
    auto begin() const
        requires requires(const T& v) { v.begin(); }
    {
        return value_.begin();
    }
    auto end() const
        requires requires(const T& v) { v.end(); }
    {
        return value_.end();
    }
    auto size() const
        requires requires(const T& v) { v.size(); }
    {
        return value_.size();
    }
    bool empty() const
        requires requires(const T& v) { v.empty(); }
    {
        return value_.empty();
    }
    decltype(auto) front() const
        requires requires(const T& v) { v.front(); }
    {
        return value_.front();
    }
    decltype(auto) back() const
        requires requires(const T& v) { v.back(); }
    {
        return value_.back();
    }
    decltype(auto) operator[](std::size_t index) const
        requires requires(const T& v) { v[std::size_t{}]; }
    {
        return value_[index];
    }
    decltype(auto) at(std::size_t index) const
        requires requires(const T& v) { v.at(std::size_t{}); }
    {
        return value_.at(index);
    }

    // Texts read as they do: `view->text.find("Host:")`.
    template <class... Args>
        requires requires(const T& v, Args&&... args) { v.find(std::forward<Args>(args)...); }
    auto find(Args&&... args) const {
        return value_.find(std::forward<Args>(args)...);
    }
    template <class... Args>
        requires requires(const T& v, Args&&... args) { v.substr(std::forward<Args>(args)...); }
    auto substr(Args&&... args) const {
        return value_.substr(std::forward<Args>(args)...);
    }
    template <class U>
        requires requires(const T& v, const U& u) { v.starts_with(u); }
    bool starts_with(const U& prefix) const {
        return value_.starts_with(prefix);
    }
    template <class U>
        requires requires(const T& v, const U& u) { v.ends_with(u); }
    bool ends_with(const U& suffix) const {
        return value_.ends_with(suffix);
    }
    auto data() const
        requires requires(const T& v) { v.data(); }
    {
        return value_.data();
    }
    auto c_str() const
        requires requires(const T& v) { v.c_str(); }
    {
        return value_.c_str();
    }

    template <class U>
        requires(!std::is_same_v<std::remove_cvref_t<U>, Tracked>) && requires(const T& a, const U& b) { a == b; }
    bool operator==(const U& other) const {
        return value_ == other;
    }
    bool operator==(const Tracked& other) const { return value_ == other.value_; }

private:
    void mark() const {
        if (owner_) owner_->markChanged();
    }
    Tracked& assign(const T& next) {
        if (!(next == value_)) {
            value_ = next;
            mark();
        }
        return *this;
    }
    Tracked& assign(T&& next) {
        if (!(next == value_)) {
            value_ = std::move(next);
            mark();
        }
        return *this;
    }

    T value_;
    const Node* owner_ = nullptr;
};

// A frame reads as the rectangle it holds: `view->frame.size.width` as before.
template <>
class Tracked<CGRect> {
public:
    explicit Tracked(const Node* owner, CGRect value = {}) : value_(value), owner_(owner) {}
    Tracked(const Tracked& other) : value_(other.value_) {}
    Tracked& operator=(const Tracked& other) { return assign(other.value_); }
    Tracked& operator=(const CGRect& value) { return assign(value); }

    operator const CGRect&() const { return value_; }
    const CGRect& get() const { return value_; }
    const CGRect* operator->() const { return &value_; }
    bool operator==(const CGRect& other) const { return value_ == other; }
    bool operator==(const Tracked& other) const { return value_ == other.value_; }

    const CGPoint& origin = value_.origin;
    const CGSize& size = value_.size;
    CGFloat minX() const { return value_.minX(); }
    CGFloat minY() const { return value_.minY(); }
    CGFloat maxX() const { return value_.maxX(); }
    CGFloat maxY() const { return value_.maxY(); }
    CGRect insetBy(CGFloat dx, CGFloat dy) const { return value_.insetBy(dx, dy); }
    bool contains(CGPoint p) const { return value_.contains(p); }

private:
    Tracked& assign(const CGRect& next) {
        if (!(next == value_)) {
            value_ = next;
            if (owner_) owner_->markChanged();
        }
        return *this;
    }

    CGRect value_;
    const Node* owner_ = nullptr;
};

}  // namespace ui
