#pragma once
// An entry's keyed encoding written straight into a binary property-list writer, without a value tree: the
// same objects, in the same order and with the same sharing, as `writer.add(foundation::encode(entry))` writes.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "App/Model/Entry.h"
#include "App/Model/WebSocket.h"
#include "Platform/Foundation/PropertyListBinary.h"

namespace tarn {

// A UUID as its text ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), as its coding writes it.
std::uint32_t addUUID(foundation::binary_plist::Writer& writer, const foundation::UUID& uuid);

class EntryWriter {
public:
    // Writes into `writer`, for as long as the writer is not finished (a piece's writer may finish pieces).
    explicit EntryWriter(foundation::binary_plist::Writer& writer);
    // The reference to the entry's record.
    std::uint32_t write(const Entry& entry);
    // The same for a WebSocket message's record (its payload is the writer's own, not lent).
    std::uint32_t write(const WebSocket::Entry& entry);
    // The reference to the text of the UUID of the record written last (a list keyed by UUIDs names it too).
    std::uint32_t lastUUID() const { return lastUUID_; }
    // The data `write` lends its writer (see `Writer::addLentData`), in the order it lends them: the inline
    // bodies of the request and of the response. A piece of the entry is copied with the same entry's.
    class Lent {
    public:
        Lent() = default;
        explicit Lent(const Entry& entry);
        std::span<const std::span<const std::uint8_t>> data() const { return {bodies_.data(), count_}; }

    private:
        std::array<std::span<const std::uint8_t>, 2> bodies_;
        std::size_t count_ = 0;
    };

    // The record's keys, named once per writer.
    enum class Key : std::uint8_t;

private:
    class Record;
    std::uint32_t key(Key key);
    std::uint32_t transaction(const HTTP::Transaction& transaction);
    std::uint32_t request(const HTTP::Request& request);
    std::uint32_t response(const HTTP::Response& response);
    std::uint32_t target(const HTTP::Target& target);
    std::uint32_t metrics(const HTTP::Metrics& metrics);
    std::uint32_t headers(const HeaderList& headers);
    std::uint32_t body(const HTTP::Body& body);
    std::uint32_t uuid(const foundation::UUID& uuid);
    std::uint32_t message(const WebSocket::Message& message);
    std::uint32_t interned(std::string_view text);

    foundation::binary_plist::Writer& writer_;
    static constexpr std::size_t keyCount = 45;
    std::array<std::uint32_t, keyCount> keys_;
    std::vector<std::uint32_t> scratch_;
    std::uint32_t lastUUID_ = 0;
};

}  // namespace tarn
