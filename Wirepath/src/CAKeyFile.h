#pragma once
// The file operations behind the certificate authority's key file. The caller serializes them.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace wirepath {

struct KeyFileContents {
    enum class Status { missing, unreadable, read };
    Status status;
    std::string bytes;
};

// Anything but a missing file that cannot be read whole (a directory, a file too large to be a key, an I/O
// error) is unreadable.
KeyFileContents readKeyFile(const std::filesystem::path& file);

// Replaces the file atomically, so that a reader or a crash sees either the old key or the whole new one:
// a private (0600) temporary file in the same directory is written, flushed to disk and renamed over it.
std::error_code writeKeyFile(const std::filesystem::path& file, std::string_view bytes);

// Renames the file to "<name>.unusable-<UTC time>", never over an earlier such file.
std::error_code moveKeyFileAside(const std::filesystem::path& file);

}  // namespace wirepath
