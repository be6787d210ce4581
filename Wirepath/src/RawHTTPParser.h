#pragma once
// Reads the request line and header lines of the raw HTTP/1.x text a host returns for a held request,
// leniently: what it yields only names the method and URI reported with the held response and feeds
// the response rules; it never changes what is sent.
//   start line: three pieces split at spaces (runs of spaces count once), the last "<word>/<major>.<minor>"
//   header lines: up to the first line without a colon (the blank line ends them too); name and value trimmed
// A line ends at the first CR LF left anywhere in the data, or, only when there is none, at a lone LF.

#include <optional>
#include <span>
#include <string_view>

#include "Platform/Foundation/Value.h"
#include "net/Messages.h"

namespace wirepath::RawHTTPParser {

// The request head, or nothing when there is no line break, the start line does not have three
// pieces or the version is malformed. Invalid UTF-8 is repaired, never refused.
std::optional<RequestHead> parse(std::span<const std::uint8_t> data);
// "<anything>/<major>.<minor>", both numbers decimal with an optional sign and within 0 to 65535.
std::optional<HttpVersion> parseVersion(std::string_view text);

}  // namespace wirepath::RawHTTPParser
