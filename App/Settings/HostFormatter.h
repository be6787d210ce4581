#pragma once
// A formatter that accepts a text only when it is a syntactically valid host name: one or more labels of ASCII
// letters, digits and hyphens joined by single dots, each beginning and ending with a letter or digit, with no
// length limit. IPv4 addresses in dotted form pass; wildcards, ports, blanks and line breaks do not.
// The check is linear in the text's length.

#include <optional>
#include <string>

#include "Platform/Foundation/Value.h"

namespace tarn {

class HostFormatter {
public:
    // The object itself when it is a text that is a host name; nothing for other objects, other texts or none.
    std::optional<std::string> stringForObjectValue(const foundation::Value* object) const;
    // For a host name: stores the text as the object value (when one is asked for) and answers true. Otherwise
    // false, with neither an object value nor an error description written.
    bool getObjectValue(foundation::Value* object, const std::string& string, std::string* errorDescription) const;
};

}  // namespace tarn
