#pragma once
// The two shared places of the app, each computed once per process (thread-safe) and fixed afterwards:
// the app group's "data" directory, where the tunnel writes body files and the intake keeps its own, and the
// caches directory, where new projects are first created. Under $XDG_DATA_HOME (else ~/.local/share) and
// $XDG_CACHE_HOME (else ~/.cache). Nothing here creates them.

#include <filesystem>
#include <string_view>

namespace tarn {

inline constexpr std::string_view appGroupIdentifier = "group.quillmoor.Tarnwick";

const std::filesystem::path& appGroupDataDirectoryURL();
const std::filesystem::path& cachesDirectoryURL();
// The user's documents directory ($XDG_DOCUMENTS_DIR, else ~/Documents): where the capture tool puts new projects.
std::filesystem::path documentsDirectoryURL();

}  // namespace tarn
