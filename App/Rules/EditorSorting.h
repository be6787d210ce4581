#pragma once
// The order of the request editors' list, kept in the settings. The editor model names it Editor::Sorting.

#include <array>
#include <string_view>

#include "Platform/Foundation/Coding.h"

namespace tarn {

struct EditorSorting {
    enum class Key { date, title };
    enum class Order { ascending, descending };

    Key key = Key::title;
    Order order = Order::ascending;

    friend bool operator==(const EditorSorting&, const EditorSorting&) = default;

    void encode(foundation::KeyedEncoder& e) const {
        e.encode("key", key);
        e.encode("order", order);
    }
    static EditorSorting decode(const foundation::KeyedDecoder& d) {
        return {d.decode<Key>("key"), d.decode<Order>("order")};
    }
};

}  // namespace tarn

template <> struct foundation::EnumCases<tarn::EditorSorting::Key> {
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{tarn::EditorSorting::Key::date, std::string_view("date")},
        std::pair{tarn::EditorSorting::Key::title, std::string_view("title")},
    };
};

template <> struct foundation::EnumCases<tarn::EditorSorting::Order> {
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{tarn::EditorSorting::Order::ascending, std::string_view("ascending")},
        std::pair{tarn::EditorSorting::Order::descending, std::string_view("descending")},
    };
};
