#pragma once
// The few DNS message pieces service discovery needs: a PTR question, and the PTR, SRV, A and AAAA
// records of an answer. Parsing is bounds-checked and refuses compression loops.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace network::dns {

// A domain name as its labels; a label may itself contain "." (service instance names do).
using Name = std::vector<std::string>;

enum class RecordType : std::uint16_t { a = 1, ptr = 12, srv = 33, aaaa = 28 };

struct Record {
    Name name;
    std::uint16_t type = 0;
    std::uint32_t ttl = 0;
    Name target;            // PTR and SRV
    std::uint16_t port = 0;  // SRV
    std::string address;    // A and AAAA, as text
};

// A query with one question for `name` of `type`, class IN, with the unicast-response bit set.
std::vector<std::uint8_t> makeQuery(const Name& name, RecordType type);

// The answer, authority and additional records of a response; nothing when the bytes are not one.
std::optional<std::vector<Record>> parseResponse(std::span<const std::uint8_t> bytes);

// "_tarnwick._tcp" and "local" -> {"_tarnwick", "_tcp", "local"}.
Name nameFromText(const std::string& text);

// Case-insensitive, as DNS names compare.
bool sameName(const Name& a, const Name& b);

// Encoding for responders (tests): a response holding `records`.
std::vector<std::uint8_t> makeResponse(const std::vector<Record>& records);

}  // namespace network::dns
