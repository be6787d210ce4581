#pragma once
// Resource bundles: folders named "<name>.bundle" that carry a module's resource files (here, query files).
// A module's bundle is looked for, once per process, in the main bundle's resource folder, then in the resource
// folder of the bundle that holds the module's own code, then in the main bundle's own folder.
// On this platform the main bundle is the running executable's folder, its resource folder is "Resources"
// inside it, and the module's code bundle is the resource folder this build assembled.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grammardeck {

class Bundle {
public:
    // A bundle opens when its folder exists.
    static std::optional<Bundle> open(const std::filesystem::path& folder);

    // The file "<name>.<extension>" inside the bundle; `name` may hold subfolders ("queries/highlights").
    std::optional<std::filesystem::path> url(std::string_view name, std::string_view extension) const;

    const std::filesystem::path& folder() const { return folder_; }

private:
    explicit Bundle(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::filesystem::path folder_;
};

// The candidate folders for a module's bundle, in search order.
std::vector<std::filesystem::path> bundleSearchFolders();

// The first of `folders` that exists and holds "<bundleName>.bundle".
std::optional<Bundle> findBundle(std::string_view bundleName, const std::vector<std::filesystem::path>& folders);

// The bundle of one module, located on first use and kept; a missing bundle is a fatal error
// ("unable to find bundle named <bundleName>"): the installation is broken.
const Bundle& moduleBundle(const std::string& bundleName);

[[noreturn]] void fatalError(std::string_view message);

}  // namespace grammardeck
