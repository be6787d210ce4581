#pragma once
// One recorded HTTP exchange of a project's history, and what the history asks of entries: column texts
// and colours, filter-rule matching, the history filter and the comparison for one sort order.
//
// The filter, rule and sort-order types belong to the rules and settings model, which builds on these
// records; the operations on them are templates over those types (see Entry-inl.h for what they read).

#include <array>
#include <compare>
#include <initializer_list>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "App/Model/Flag.h"
#include "App/Model/HTTP.h"
#include "App/Model/RowColumn.h"
#include "App/Model/Text.h"
#include "Platform/Colors/SystemColor.h"
#include "Platform/Foundation/Coding.h"

namespace tarn {

// The parts of an entry that a filter rule can test, in the order in which a rule on any part tries them.
enum class EntryPart { method, host, uri, status, requestHeader, requestBody, responseHeader, responseBody, notes };

struct Entry {
    foundation::UUID uuid;
    std::int64_t number = 0;
    HTTP::Transaction transaction;
    std::optional<Flag> flag;
    std::optional<std::string> notes;

    // Keys "uuid", "number", "transaction", then "flag" and "notes" when present.
    void encode(foundation::KeyedEncoder& e) const;
    static Entry decode(const foundation::KeyedDecoder& d);

    // Entries are one and the same row whatever else changed.
    friend bool operator==(const Entry& a, const Entry& b) { return a.uuid == b.uuid; }

    const foundation::UUID& rowIdentity() const { return uuid; }
    // The cell text of a column, or none for a column this row leaves empty.
    std::optional<std::string> text(RowColumn column) const;
    // The cell's text colour, or none for the table's default.
    std::optional<colors::SystemColor> color(RowColumn column) const;
    template <class Kind> std::optional<std::string> text(Kind kind) const;
    template <class Kind> std::optional<colors::SystemColor> color(Kind kind) const;

    // The text a filter rule tests for a part: a missing response or notes give the empty text.
    std::string partText(EntryPart part) const;
    // The parts whose texts a containment test on any part has to read: a part whose text lies inside another
    // listed part's text is left out (a message head of ASCII text lies inside the message's raw text).
    struct Parts {
        std::array<EntryPart, 9> parts{};
        std::size_t count = 0;
        const EntryPart* begin() const { return parts.data(); }
        const EntryPart* end() const { return parts.data() + count; }
        void add(std::initializer_list<EntryPart> more) {
            for (EntryPart part : more) parts[count++] = part;
        }
    };
    Parts partsForContainment() const;
    // The raw text of a request or response part as its pieces (head, blank line, body), when all of it is
    // ASCII: a value is in the whole exactly when it is in a piece or in the junction around the blank line.
    struct RawPieces {
        std::string head;
        std::string_view blankLine;
        std::string_view body;
        // The text around the blank line in which any occurrence of a value of that length spanning a piece lies.
        std::string junction(std::size_t valueLength) const;
    };
    std::optional<RawPieces> rawPieces(EntryPart part) const;
    // Whether the rule's part of this entry passes the rule's position and value; `isEnabled` is not read.
    template <class Rule> bool matches(const Rule& rule) const;

    // How the two entries' keys of a column compare; equivalent for columns that do not sort.
    static std::weak_ordering compare(const Entry& a, const Entry& b, RowColumn column);
    // What an entry sorts by in a column: a number, or a text (viewing this entry) compared without regard to
    // case (numbers in it by value for the address); keys of one column compare as their entries do.
    using SortKey = std::variant<std::int64_t, double, std::string_view>;
    SortKey sortKey(RowColumn column) const;
    static std::weak_ordering compareSortKeys(const SortKey& a, const SortKey& b, RowColumn column);
    // One sort order: true when `a` goes first, false when `b` does, nothing when their keys are equal.
    template <class SortOrder>
    static std::optional<bool> areInIncreasingOrder(const Entry& a, const Entry& b, const SortOrder& sortOrder);

    // The family a filter chooses by: the body's, else the message's own.
    std::optional<Family> requestFamily() const;
    std::optional<Family> responseFamily() const;
    // The response broke off after it began (a connection ended before its end): it holds what the client got.
    bool endedEarly() const;
};

// The entries that pass the history filter, in their given order.
template <class Filter> std::vector<Entry> filtered(std::span<const Entry> entries, const Filter& filter);
// The same, in place over entries held elsewhere: drops those that do not pass.
template <class Filter> void keepPassing(std::vector<const Entry*>& entries, const Filter& filter);

// Sorts by the sort orders, each consulted when the ones before it tie. Entries that tie on every order
// keep their order: the comparison is a strict weak ordering and the sort is stable.
template <class SortOrder> void sortEntries(std::vector<Entry>& entries, const std::vector<SortOrder>& sortOrders);

// Whether the host matches one of the wildcard patterns.
bool hostMatchesAny(std::string_view host, const std::vector<std::string>& patterns);

}  // namespace tarn

template <> struct std::hash<tarn::Entry> {
    std::size_t operator()(const tarn::Entry& e) const noexcept { return std::hash<foundation::UUID>{}(e.uuid); }
};

#include "App/Model/Entry-inl.h"
