#include "GrammarDeck/Bundle.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>

namespace grammardeck {

namespace fs = std::filesystem;

std::optional<Bundle> Bundle::open(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return std::nullopt;
    return Bundle(folder);
}

std::optional<fs::path> Bundle::url(std::string_view name, std::string_view extension) const {
    fs::path file = folder_ / fs::path(std::string(name) + "." + std::string(extension));
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    return file;
}

std::vector<fs::path> bundleSearchFolders() {
    std::vector<fs::path> folders;
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    fs::path mainFolder = error ? fs::path() : executable.parent_path();
    if (!mainFolder.empty()) folders.push_back(mainFolder / "Resources");
    folders.push_back(GRAMMARDECK_RESOURCES_DIR);
    if (!mainFolder.empty()) folders.push_back(mainFolder);
    return folders;
}

std::optional<Bundle> findBundle(std::string_view bundleName, const std::vector<fs::path>& folders) {
    for (const fs::path& folder : folders) {
        std::error_code error;
        if (!fs::is_directory(folder, error)) continue;
        if (auto bundle = Bundle::open(folder / (std::string(bundleName) + ".bundle"))) return bundle;
    }
    return std::nullopt;
}

const Bundle& moduleBundle(const std::string& bundleName) {
    static std::mutex mutex;
    static std::map<std::string, Bundle, std::less<>> located;
    std::lock_guard lock(mutex);
    if (auto found = located.find(bundleName); found != located.end()) return found->second;
    auto bundle = findBundle(bundleName, bundleSearchFolders());
    if (!bundle) fatalError("unable to find bundle named " + bundleName);
    return located.emplace(bundleName, std::move(*bundle)).first->second;
}

void fatalError(std::string_view message) {
    std::fprintf(stderr, "Fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
    std::abort();
}

}  // namespace grammardeck
