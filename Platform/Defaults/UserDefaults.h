#pragma once
// A named user-defaults suite kept in one binary property-list file, owner-only.
//
// Every write goes to disk at once, atomically (temporary file, fsync, rename), so a crash leaves either the old
// or the new file. Before each write the file is read again when another program (or another suite object) has
// replaced it since this one last read or wrote it, under an advisory lock on its directory, so that two
// programs sharing the suite do not overwrite each other's keys: the write changes only its own key. A file that
// cannot be read as a dictionary is moved aside under a ".unreadable-<time>" name and the suite starts empty: it
// is never overwritten in place. Reads come from memory. Safe to use from any thread.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace foundation {

class UserDefaults {
public:
    // The file of a suite: $XDG_CONFIG_HOME/tarnwick/<name>.plist, else ~/.config/tarnwick/<name>.plist.
    static std::filesystem::path suiteFile(std::string_view suiteName);

    // Opens (or starts) the suite stored in `file`; its directory is created owner-only when missing.
    explicit UserDefaults(std::filesystem::path file);

    const std::filesystem::path& file() const { return file_; }
    // Where an unreadable file was moved at opening, if it was.
    const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }

    std::optional<Value> object(std::string_view key) const;
    // A null value removes the key, as the platform's suites cannot hold one.
    void setObject(std::string_view key, Value value);
    void removeObject(std::string_view key);

    // Typed reads: the stored value when it has the asked type, else the given fallback.
    bool boolValue(std::string_view key, bool fallback = false) const;
    std::int64_t integer(std::string_view key, std::int64_t fallback = 0) const;
    // A real, or an integer read as a real.
    double doubleValue(std::string_view key, double fallback = 0) const;
    std::optional<std::string> string(std::string_view key) const;
    // An array whose every element is a string.
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const;
    std::optional<Data> data(std::string_view key) const;

    void setBool(std::string_view key, bool value) { setObject(key, Value(value)); }
    void setInteger(std::string_view key, std::int64_t value) { setObject(key, Value(value)); }
    void setDouble(std::string_view key, double value) { setObject(key, Value(value)); }
    void setString(std::string_view key, std::string value) { setObject(key, Value(std::move(value))); }
    void setStringArray(std::string_view key, const std::vector<std::string>& value);
    void setData(std::string_view key, Data value) { setObject(key, Value(std::move(value))); }

    // The whole suite as stored.
    Object dictionary() const;

    // What `reloadFromFile` found.
    struct Reload {
        bool changed = false;                // the file held other values, which are now the suite's
        std::optional<std::string> failure;  // the file does not read as a dictionary: the values stay
    };
    // Reads the file again when it is not the one this suite last read or wrote (a person edited it, another
    // program replaced it). A file that does not read as a dictionary leaves the values as they are and stays
    // where it is, since it may be an edit under way; it is reported once until it changes again.
    Reload reloadFromFile();

private:
    struct FileState {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modified = 0;  // nanoseconds
        bool exists = false;
        friend bool operator==(const FileState&, const FileState&) = default;
    };
    FileState currentFileState() const;
    void load();
    // Under the lock: reads the file again when it is not the one last read or written.
    void reloadIfChanged();
    // Applies a change to the values and writes them, with the file read again first when needed.
    template <class Change> void write(Change change);
    // Writes the suite; on failure the previous file stays and a line goes to standard error.
    void persist() const;

    std::filesystem::path file_;
    std::optional<std::filesystem::path> movedAside_;
    mutable std::mutex mutex_;
    Object values_;
    // Set when an unreadable file could not be moved aside: it is then never written over.
    bool readOnly_ = false;
    // The file as this suite last read or wrote it.
    FileState known_;
    // The unreadable file `reloadFromFile` last reported.
    FileState refused_;
};

}  // namespace foundation
