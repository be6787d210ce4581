#pragma once
// A named user-defaults suite kept in one binary property-list file, owner-only.
//
// Every write goes to disk at once, atomically (temporary file, fsync, rename), so a crash leaves either the old
// or the new file. Before each write the file is read again when another program (or another suite object) has
// replaced it since this one last read or wrote it, under an advisory lock on its directory, so that two
// programs sharing the suite do not overwrite each other's keys: the write changes only its own key. A file that
// cannot be read as a dictionary is moved aside under a ".unreadable-<time>" name and the suite starts empty: it
// is never overwritten in place. Reads come from memory. Safe to use from any thread.
//
// Only a regular file of at most `maximumFileSize` bytes is read: a pipe, a device (a link to /dev/zero), a
// folder or a larger file "does not read", and so does one whose reading fails; none of them is moved aside or
// written over. Opening a suite whose file does not read throws `Unreadable`; reading it again while open keeps
// the values. A write that cannot be stored leaves the values as the file holds them, says so on standard
// error and tells the write-failure handler.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace foundation {

class UserDefaults {
public:
    // The largest file a suite reads.
    static constexpr std::uint64_t maximumFileSize = 64ull << 20;

    // Why opening a suite failed: its file is there but does not read. The text names the file and why
    // ("/home/u/.config/tarnwick/x.plist is a folder, not a file").
    class Unreadable : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // A write that could not be stored: the key, and why, as a sentence's end ("the settings file ... could not
    // be written: Permission denied").
    struct WriteFailure {
        std::string key;
        std::string reason;
    };

    // The file of a suite: $XDG_CONFIG_HOME/tarnwick/<name>.plist, else ~/.config/tarnwick/<name>.plist.
    static std::filesystem::path suiteFile(std::string_view suiteName);

    // Opens (or starts) the suite stored in `file`; its directory is created owner-only when missing. Throws
    // `Unreadable` when the file is there but does not read.
    explicit UserDefaults(std::filesystem::path file);

    const std::filesystem::path& file() const { return file_; }
    // Where an unreadable file was moved at opening, if it was.
    const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }

    std::optional<Value> object(std::string_view key) const;
    // A null value removes the key, as the platform's suites cannot hold one. Each write answers whether it was
    // stored; one that was not leaves the values as they were.
    bool setObject(std::string_view key, Value value);
    bool removeObject(std::string_view key);

    // Called, outside the suite's lock and on the writing thread, for every write that could not be stored.
    void setWriteFailureHandler(std::function<void(const WriteFailure&)> handler);

    // Typed reads: the stored value when it has the asked type, else the given fallback.
    bool boolValue(std::string_view key, bool fallback = false) const;
    std::int64_t integer(std::string_view key, std::int64_t fallback = 0) const;
    // A real, or an integer read as a real.
    double doubleValue(std::string_view key, double fallback = 0) const;
    std::optional<std::string> string(std::string_view key) const;
    // An array whose every element is a string.
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const;
    std::optional<Data> data(std::string_view key) const;

    bool setBool(std::string_view key, bool value) { return setObject(key, Value(value)); }
    bool setInteger(std::string_view key, std::int64_t value) { return setObject(key, Value(value)); }
    bool setDouble(std::string_view key, double value) { return setObject(key, Value(value)); }
    bool setString(std::string_view key, std::string value) { return setObject(key, Value(std::move(value))); }
    bool setStringArray(std::string_view key, const std::vector<std::string>& value);
    bool setData(std::string_view key, Data value) { return setObject(key, Value(std::move(value))); }

    // The whole suite as stored.
    Object dictionary() const;

    // What `reloadFromFile` found.
    struct Reload {
        bool changed = false;                // the file held other values, which are now the suite's
        std::optional<std::string> failure;  // the file does not read as a dictionary: the values stay
    };
    // Reads the file again when it is not the one this suite last read or wrote (a person edited it, another
    // program replaced it). A file that does not read as a dictionary (or does not read at all) leaves the values
    // as they are and stays where it is, since it may be an edit under way; it is reported once until it changes
    // again. Never throws.
    Reload reloadFromFile();

private:
    struct FileState {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modified = 0;  // nanoseconds
        bool exists = false;
        friend bool operator==(const FileState&, const FileState&) = default;
    };
    FileState currentFileState() const;
    // Reads the file into the values; one that reads but holds no dictionary is moved aside. Answers why the file
    // does not read, when it does not (the values then stay).
    std::optional<std::string> load();
    // Under the lock: reads the file again when it is not the one last read or written; why it does not read.
    std::optional<std::string> reloadIfChanged();
    // Applies a change to the values and writes them, with the file read again first when needed. A write that
    // cannot be stored puts the values back and is reported.
    template <class Change> bool write(std::string_view key, Change change);
    // Writes the suite; why it could not, when it could not (the previous file then stays).
    std::optional<std::string> persist() const;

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
    std::function<void(const WriteFailure&)> writeFailed_;
};

}  // namespace foundation
