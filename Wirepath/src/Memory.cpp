#include "Memory.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace wirepath::Memory {

namespace {

std::optional<std::int64_t> parseInteger(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::string> readText(const char* path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The cgroup v2 directory of this process, from the "0::/path" line of /proc/self/cgroup.
std::optional<std::string> cgroupDirectory() {
    auto text = readText("/proc/self/cgroup");
    if (!text) return std::nullopt;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("0::")) return "/sys/fs/cgroup" + line.substr(3);
    }
    return std::nullopt;
}

}  // namespace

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

std::optional<std::int64_t> remainingBytes() {
    std::optional<std::int64_t> remaining;
    if (auto meminfo = readText("/proc/meminfo")) remaining = availableFromMeminfo(*meminfo);
    if (auto directory = cgroupDirectory()) {
        auto max = readText((*directory + "/memory.max").c_str());
        auto current = readText((*directory + "/memory.current").c_str());
        if (max && current) {
            if (auto room = roomUnderCgroupLimit(*max, *current)) remaining = remaining ? std::min(*remaining, *room) : *room;
        }
    }
    return remaining;
}

}  // namespace wirepath::Memory
