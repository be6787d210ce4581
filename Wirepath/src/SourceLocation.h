#pragma once
// The file and line of a call, taken by a default argument. It is std::source_location where the standard
// library provides it; Clang 14 with libstdc++ lacks the builtin that needs, so the fallback takes the same
// two values from __builtin_FILE and __builtin_LINE, which give the caller's site in default arguments.

#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
namespace wirepath {
using SourceLocation = std::source_location;
}  // namespace wirepath
#else
#include <cstdint>
namespace wirepath {
class SourceLocation {
public:
    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            std::uint_least32_t line = __builtin_LINE()) noexcept {
        SourceLocation site;
        site.file_ = file;
        site.line_ = line;
        return site;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr std::uint_least32_t line() const noexcept { return line_; }

private:
    const char* file_ = "";
    std::uint_least32_t line_ = 0;
};
}  // namespace wirepath
#endif
