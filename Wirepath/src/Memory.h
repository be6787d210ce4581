#pragma once
// How much more memory this process may use before the system stops or kills it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace wirepath::Memory {

// The smaller of the room left under the process's cgroup memory limit (cgroup v2 memory.max
// less memory.current, when a limit is set) and the system's available memory (MemAvailable of
// /proc/meminfo). Nothing when neither can be read.
std::optional<std::int64_t> remainingBytes();

// The pieces, for tests: the "MemAvailable" line of /proc/meminfo in bytes, and a cgroup's room.
std::optional<std::int64_t> availableFromMeminfo(std::string_view meminfo);
std::optional<std::int64_t> roomUnderCgroupLimit(std::string_view memoryMax, std::string_view memoryCurrent);

}  // namespace wirepath::Memory
