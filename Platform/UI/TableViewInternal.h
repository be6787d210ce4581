#pragma once
// What the table's source files share and nothing outside them needs.

#include <string>

#include "Platform/UI/View.h"

namespace ui::detail {

// An index path as the toolkit's inconsistency messages print it: "{section, row}".
inline std::string describe(const IndexPath& indexPath) {
    return "{" + std::to_string(indexPath.section) + ", " + std::to_string(indexPath.row) + "}";
}

}  // namespace ui::detail
