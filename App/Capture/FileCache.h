#pragma once
// The shared "data" directory of body files, as the intake uses it: one file per body, named by the body's
// UUID in its upper-case text form. No mutable state.

#include <filesystem>
#include <stdexcept>

#include "Platform/Foundation/UUID.h"
#include "Platform/Foundation/Value.h"

namespace tarn {

class FileCache {
public:
    class CacheError : public std::runtime_error {
    public:
        CacheError() : std::runtime_error("File not found.") {}
    };

    explicit FileCache(std::filesystem::path cacheURL) : cacheURL_(std::move(cacheURL)) {}

    const std::filesystem::path& cacheURL() const { return cacheURL_; }
    std::filesystem::path url(const foundation::UUID& uuid) const { return cacheURL_ / uuid.uuidString(); }

    // Throws CacheError when the file is missing, unreadable, a link or not a regular file.
    foundation::Data read(const foundation::UUID& uuid) const;
    // Throws std::filesystem::filesystem_error when the file cannot be removed (a missing file included).
    void remove(const foundation::UUID& uuid) const;
    // Writes a new body file, creating the directory owner-only first; false when anything fails (and no
    // partial file is left).
    bool write(const foundation::UUID& uuid, const foundation::Data& bytes) const;

private:
    std::filesystem::path cacheURL_;
};

}  // namespace tarn
