#include "wirepath/MessageHeads.h"

namespace wirepath {

namespace {
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}
}  // namespace

const Header* firstHeader(const std::vector<Header>& headers, std::string_view name) {
    for (const Header& h : headers)
        if (equalsIgnoringASCIICase(h.name, name)) return &h;
    return nullptr;
}

}  // namespace wirepath
