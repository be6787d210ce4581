#pragma once
// The two shared places of the app, each computed once per process (thread-safe) and fixed afterwards:
// the app group's "data" directory, where the tunnel writes body files and the intake keeps its own, and the
// caches directory, where new projects are first created. Under $XDG_DATA_HOME (else ~/.local/share) and
// $XDG_CACHE_HOME (else ~/.cache). Nothing here creates them, but `createPrivateDirectories` is how they are made.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace tarn {

inline constexpr std::string_view appGroupIdentifier = "group.quillmoor.Tarnwick";

const std::filesystem::path& appGroupDataDirectoryURL();
const std::filesystem::path& cachesDirectoryURL();
// The user's documents directory ($XDG_DOCUMENTS_DIR, else ~/Documents): where the capture tool puts new projects.
std::filesystem::path documentsDirectoryURL();

// Creates the directory and every missing one above it, each mode 0700 whatever the umask: the app's folders
// under the data home ("tarnwick", the app group's, "data") are the user's alone. Directories already there are
// left as they are.
std::error_code createPrivateDirectories(const std::filesystem::path& directory);

}  // namespace tarn
