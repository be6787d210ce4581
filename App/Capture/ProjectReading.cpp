// The project's read path: "project.plist" into a Project.
#include <optional>
#include <string_view>
#include <vector>

#include "App/Capture/Project.h"
#include "App/Model/EntryReading.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/PropertyListBinary.h"

namespace tarn {

namespace {

namespace binary_plist = foundation::binary_plist;

// A project in the form the app writes: the history's entries read straight into their records, and the other
// fields, which are small, through the value tree and the keyed decoding as ever. Nothing when anything is not in
// that form or does not decode: the caller then reads the list whole, which gives the same project or refuses it
// with the same error as it always did.
std::optional<Project> readOwnForm(std::span<const std::uint8_t> bytes) {
    auto table = binary_plist::ObjectTable::open(bytes.data(), bytes.size());
    if (!table) return std::nullopt;
    const auto top = table->dictionary(table->top());
    if (!top) return std::nullopt;
    std::vector<foundation::Member> members;
    std::optional<std::uint64_t> history;
    for (std::uint64_t i = 0; i < top->count; ++i) {
        const auto keyRef = table->key(*top, i);
        const auto valueRef = table->value(*top, i);
        if (!keyRef || !valueRef) return std::nullopt;
        const auto key = table->asciiString(*keyRef);
        if (!key) return std::nullopt;
        if (*key == "history") {
            if (history) return std::nullopt;
            history = *valueRef;
            // Its entries are read below; the keyed decoding sees an empty history.
            members.push_back({"history", foundation::Object{{"entries", foundation::Array{}}}});
        } else {
            members.push_back({std::string(*key), binary_plist::read(bytes.data(), bytes.size(), *valueRef)});
        }
    }
    if (!history) return std::nullopt;
    const auto container = table->dictionary(*history);
    if (!container || container->count != 1) return std::nullopt;
    const auto entriesKey = table->key(*container, 0);
    const auto entriesList = table->value(*container, 0);
    if (!entriesKey || !entriesList || table->asciiString(*entriesKey) != "entries") return std::nullopt;
    auto entries = readEntries(*table, *entriesList);
    if (!entries) return std::nullopt;
    Project project = foundation::decode<Project>(foundation::Object::fromMembers(std::move(members)));
    project.history.entries = EntryMap(std::move(*entries));
    return project;
}

}  // namespace

Project Project::read(std::span<const std::uint8_t> bytes) {
    try {
        if (auto project = readOwnForm(bytes)) return std::move(*project);
    } catch (const foundation::DecodingError&) {
    }
    return foundation::decode<Project>(foundation::parsePropertyList(foundation::Data(bytes.begin(), bytes.end())));
}

}  // namespace tarn
