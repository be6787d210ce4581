#include "Memory.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <span>

#include <fcntl.h>
#include <unistd.h>

namespace wirepath::Memory {

namespace {

// /proc/meminfo is about 1.5 KiB, and MemAvailable is its third line; a cgroup figure is one number.
constexpr std::size_t kMeminfoBufferSize = 8192;
constexpr std::size_t kCgroupFigureBufferSize = 64;

std::optional<std::int64_t> parseInteger(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The cgroup v2 directory of this process, from the "0::/path" line of /proc/self/cgroup.
std::optional<std::string> cgroupDirectory() {
    std::ifstream file("/proc/self/cgroup");
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("0::")) return "/sys/fs/cgroup" + line.substr(3);
    }
    return std::nullopt;
}

int openFigure(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

void closeFigure(int descriptor) {
    if (descriptor >= 0) ::close(descriptor);
}

// The file as it reads now, or as much of it as fits the buffer. A read that comes back short has reached
// the end: these files are produced whole at each read, so the usual single read needs no second one.
std::optional<std::string_view> readFigure(int descriptor, std::span<char> buffer) {
    if (descriptor < 0) return std::nullopt;
    std::size_t size = 0;
    while (size < buffer.size()) {
        const std::size_t wanted = buffer.size() - size;
        const ssize_t read = ::pread(descriptor, buffer.data() + size, wanted, static_cast<off_t>(size));
        if (read < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        size += static_cast<std::size_t>(read);
        if (static_cast<std::size_t>(read) < wanted) break;
    }
    return std::string_view(buffer.data(), size);
}

}  // namespace

FigureFiles::FigureFiles(const std::string& meminfoPath, const std::optional<std::string>& cgroupDirectory)
    : meminfo_(openFigure(meminfoPath)) {
    if (!cgroupDirectory) return;
    cgroupMax_ = openFigure(*cgroupDirectory + "/memory.max");
    cgroupCurrent_ = openFigure(*cgroupDirectory + "/memory.current");
}

FigureFiles::~FigureFiles() {
    closeFigure(meminfo_);
    closeFigure(cgroupMax_);
    closeFigure(cgroupCurrent_);
}

const FigureFiles& FigureFiles::process() {
    static const FigureFiles files("/proc/meminfo", cgroupDirectory());
    return files;
}

std::optional<std::int64_t> FigureFiles::remainingBytes() const {
    std::array<char, kMeminfoBufferSize> meminfoBuffer;
    std::array<char, kCgroupFigureBufferSize> maxBuffer;
    std::array<char, kCgroupFigureBufferSize> currentBuffer;
    std::optional<std::int64_t> remaining;
    if (auto meminfo = readFigure(meminfo_, meminfoBuffer)) remaining = availableFromMeminfo(*meminfo);
    auto max = readFigure(cgroupMax_, maxBuffer);
    auto current = readFigure(cgroupCurrent_, currentBuffer);
    if (max && current) {
        if (auto room = roomUnderCgroupLimit(*max, *current)) remaining = remaining ? std::min(*remaining, *room) : *room;
    }
    return remaining;
}

std::optional<std::int64_t> availableFromMeminfo(std::string_view meminfo) {
    constexpr std::string_view key = "MemAvailable:";
    auto at = meminfo.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    auto rest = meminfo.substr(at + key.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    auto number = rest.substr(0, rest.find(' '));
    auto kilobytes = parseInteger(number);
    if (!kilobytes || rest.substr(number.size()).substr(0, 3) != " kB") return std::nullopt;
    return *kilobytes * 1024;
}

std::optional<std::int64_t> roomUnderCgroupLimit(std::string_view memoryMax, std::string_view memoryCurrent) {
    auto limit = parseInteger(memoryMax);  // "max" (no limit) does not parse
    auto used = parseInteger(memoryCurrent);
    if (!limit || !used) return std::nullopt;
    return std::max<std::int64_t>(*limit - *used, 0);
}

std::optional<std::int64_t> remainingBytes() { return FigureFiles::process().remainingBytes(); }

}  // namespace wirepath::Memory
