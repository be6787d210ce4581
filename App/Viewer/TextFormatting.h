#pragma once
// The texts the viewer shows for a body: strict UTF-8 decoding, and JSON and XML bodies pretty-printed.
//
// JSON is printed from its own tokens, never through a number or string type: member order and the exact
// text of every number and string stay as they were received (an integer above 2^53 keeps its digits).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// Whether the bytes are valid UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool isValidUTF8(std::string_view bytes);
// The bytes as text when they are valid UTF-8.
std::optional<std::string> decodeUTF8Strict(std::string_view bytes);

// Nesting deeper than this is not printed.
inline constexpr std::size_t kMaxPrettyJSONDepth = 512;

// One JSON object or array in UTF-8 (surrounding white space allowed), printed two spaces per level with
// `"name" : value` members and one value per line; an empty object or array stays on one line. Nothing when
// the bytes are not such a document, nest deeper than kMaxPrettyJSONDepth, or would print more than sixteen
// times their size plus 1 MiB (deep nesting multiplies indentation).
std::optional<std::string> prettyPrintedJSON(std::string_view bytes);

// An XML document printed one element per line with tab indentation, after a declaration of version 1.0,
// encoding "utf-8" and standalone "no": attributes sorted by name, element text trimmed of white space at both
// ends, the five predefined entities escaped; comments, CDATA sections and processing instructions left out.
// Parsing loads nothing from the network and resolves no external entity. Nothing when it does not parse.
std::optional<std::string> prettyPrintedXML(std::string_view bytes);

}  // namespace tarn
