#pragma once
// How much more memory this process may use before the system stops or kills it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wirepath::Memory {

// The smaller of the room left under the process's cgroup memory limit (cgroup v2 memory.max
// less memory.current, when a limit is set) and the system's available memory (MemAvailable of
// /proc/meminfo). Nothing when neither can be read. Cheap enough for every accepted connection:
// it reads through the process's `FigureFiles`.
std::optional<std::int64_t> remainingBytes();

// The files the figure comes from, opened once and read again from the start at each query: the
// kernel produces the current figures at every read, and a query then costs no open or close.
// The cgroup is the one the process was in when the files were opened.
class FigureFiles {
public:
    // /proc/meminfo and, under cgroup v2, the process's cgroup directory.
    static const FigureFiles& process();

    // A directory without memory.max or memory.current (or none) leaves the cgroup out.
    FigureFiles(const std::string& meminfoPath, const std::optional<std::string>& cgroupDirectory);
    ~FigureFiles();
    FigureFiles(const FigureFiles&) = delete;
    FigureFiles& operator=(const FigureFiles&) = delete;

    // Safe from any thread: each read names its own offset and buffer.
    std::optional<std::int64_t> remainingBytes() const;

private:
    int meminfo_ = -1;
    int cgroupMax_ = -1;
    int cgroupCurrent_ = -1;
};

// The pieces, for tests: the "MemAvailable" line of /proc/meminfo in bytes, and a cgroup's room.
std::optional<std::int64_t> availableFromMeminfo(std::string_view meminfo);
std::optional<std::int64_t> roomUnderCgroupLimit(std::string_view memoryMax, std::string_view memoryCurrent);

}  // namespace wirepath::Memory
