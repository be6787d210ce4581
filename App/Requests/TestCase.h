#pragma once
// A test case: one source of values for a test, with an option record for each kind of values.
// Stored in projects and written back unchanged; nothing generates values from it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Coding.h"

namespace tarn {

struct TestCase {
    // Which placeholders a test case feeds: all, or the one with a number. {"all": {}} | {"placeholder": {"_0": n}}.
    struct Item {
        std::optional<std::int64_t> placeholder;  // absent: all

        static Item all() { return {}; }
        static Item placeholderNumber(std::int64_t number) { return {number}; }
        friend bool operator==(const Item&, const Item&) = default;
    };

    enum class Kind { list, numbers, dates, characters, flip, file };

    struct ListOptions {
        std::vector<std::string> items{};
        void encode(foundation::KeyedEncoder& e) const;
        static ListOptions decode(const foundation::KeyedDecoder& d);
    };
    struct NumbersOptions {
        double start = 0;
        double end = 0;
        double step = 1;
        std::int64_t minFractionDigits = 0;
        std::int64_t maxFractionDigits = 0;
        void encode(foundation::KeyedEncoder& e) const;
        static NumbersOptions decode(const foundation::KeyedDecoder& d);
    };
    struct DatesOptions {
        enum class Interval { day, month, year };
        foundation::Date start{};
        foundation::Date end{};
        std::int64_t step = 1;
        Interval interval = Interval::day;
        std::string format{};
        void encode(foundation::KeyedEncoder& e) const;
        static DatesOptions decode(const foundation::KeyedDecoder& d);
    };
    struct CharactersOptions {
        std::string characters{};
        std::int64_t minLength = 0;
        std::int64_t maxLength = 0;
        void encode(foundation::KeyedEncoder& e) const;
        static CharactersOptions decode(const foundation::KeyedDecoder& d);
    };
    struct FlipOptions {
        enum class Kind { byte, bit };
        Kind kind = Kind::byte;
        void encode(foundation::KeyedEncoder& e) const;
        static FlipOptions decode(const foundation::KeyedDecoder& d);
    };
    struct FileOptions {
        // A file URL in the platform's URL coding, kept exactly as it was read; absent when none.
        std::optional<foundation::Value> url{};
        void encode(foundation::KeyedEncoder& e) const;
        static FileOptions decode(const foundation::KeyedDecoder& d);
    };

    foundation::UUID uuid{};
    bool isEnabled = true;
    Item item{};
    Kind kind = Kind::list;
    std::optional<foundation::UUID> transformUUID{};
    bool isTransformEnabled = false;
    ListOptions listOptions{};
    NumbersOptions numbersOptions{};
    DatesOptions datesOptions{};
    CharactersOptions charactersOptions{};
    FlipOptions flipOptions{};
    FileOptions fileOptions{};

    void encode(foundation::KeyedEncoder& e) const;
    static TestCase decode(const foundation::KeyedDecoder& d);
};

inline constexpr std::array allTestCaseKinds{TestCase::Kind::list,       TestCase::Kind::numbers,
                                             TestCase::Kind::dates,      TestCase::Kind::characters,
                                             TestCase::Kind::flip,       TestCase::Kind::file};

}  // namespace tarn

template <> struct foundation::Coding<tarn::TestCase::Item> {
    static Value encode(const tarn::TestCase::Item& item);
    static tarn::TestCase::Item decode(const Decoder& d);
};

template <> struct foundation::EnumCases<tarn::TestCase::Kind> {
    using K = tarn::TestCase::Kind;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{K::list, std::string_view("list")},   std::pair{K::numbers, std::string_view("numbers")},
        std::pair{K::dates, std::string_view("dates")}, std::pair{K::characters, std::string_view("characters")},
        std::pair{K::flip, std::string_view("flip")},   std::pair{K::file, std::string_view("file")},
    };
};

template <> struct foundation::EnumCases<tarn::TestCase::DatesOptions::Interval> {
    using I = tarn::TestCase::DatesOptions::Interval;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{I::day, std::string_view("day")},
        std::pair{I::month, std::string_view("month")},
        std::pair{I::year, std::string_view("year")},
    };
};

template <> struct foundation::EnumCases<tarn::TestCase::FlipOptions::Kind> {
    using K = tarn::TestCase::FlipOptions::Kind;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{K::byte, std::string_view("byte")},
        std::pair{K::bit, std::string_view("bit")},
    };
};
