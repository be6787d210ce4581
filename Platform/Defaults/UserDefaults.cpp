#include "Platform/Defaults/UserDefaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/Foundation/DurableFile.h"
#include "Platform/Foundation/PropertyList.h"

namespace foundation {

namespace fs = std::filesystem;

namespace {

void report(const std::string& line) { std::fprintf(stderr, "user defaults: %s\n", line.c_str()); }

std::string errnoText() { return std::strerror(errno); }

// Creates the missing directories of the path, each owner-only.
bool makeOwnerOnlyDirectories(const fs::path& directory) {
    std::error_code error;
    if (directory.empty() || fs::exists(fs::symlink_status(directory, error))) return true;
    if (!makeOwnerOnlyDirectories(directory.parent_path())) return false;
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        report("cannot create " + directory.string() + ": " + errnoText());
        return false;
    }
    return true;
}

// Writes the bytes durably in place of the target (DurableFile.h): the old suite or the new one, never a part.
bool replaceAtomically(const fs::path& target, const Data& bytes) {
    try {
        replaceDurably(target, bytes.data(), bytes.size());
        return true;
    } catch (const fs::filesystem_error& error) {
        report("cannot write " + target.string() + ": " + error.code().message());
        return false;
    }
}

// An advisory lock on the suite's directory for one read-and-write: other programs writing the suite wait.
class DirectoryLock {
public:
    explicit DirectoryLock(const fs::path& directory) : fd_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~DirectoryLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    int fd_;
};

// What reading a suite's file gave: its bytes, or why it does not read, as the end of a sentence that starts
// with the file's name ("is a folder, not a file").
struct FileRead {
    Data bytes;
    std::optional<std::string> failure;
    bool absent = false;  // gone between looking and reading
};

std::string fileKind(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a regular file";
}

std::string tooLarge() {
    return "is larger than " + std::to_string(UserDefaults::maximumFileSize >> 20) + " MiB";
}

// Reads only a regular file of bounded size. The kind is looked at before opening, so that no device is opened,
// and again on the open descriptor; the open does not wait for a pipe's writer, and the reading stops at the
// limit, so that nothing here blocks or grows without end.
FileRead readFile(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        if (errno == ENOENT) return {{}, std::nullopt, true};
        return {{}, "cannot be read: " + errnoText()};
    }
    if (!S_ISREG(st.st_mode)) return {{}, fileKind(st.st_mode)};
    if (static_cast<std::uint64_t>(st.st_size) > UserDefaults::maximumFileSize) return {{}, tooLarge()};
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {{}, std::nullopt, true};
        return {{}, "cannot be read: " + errnoText()};
    }
    FileRead result;
    if (::fstat(fd, &st) != 0) {
        result.failure = "cannot be read: " + errnoText();
    } else if (!S_ISREG(st.st_mode)) {
        result.failure = fileKind(st.st_mode);
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result.failure = "cannot be read: " + errnoText();
                break;
            }
            if (n == 0) break;
            if (result.bytes.size() + static_cast<std::size_t>(n) > UserDefaults::maximumFileSize) {
                result.failure = tooLarge();
                break;
            }
            result.bytes.insert(result.bytes.end(), buffer, buffer + n);
        }
    }
    ::close(fd);
    if (result.failure) result.bytes.clear();
    return result;
}

// Why a write did not reach the file, as far as can be told after the fact.
std::string notWritten(const fs::path& file) {
    std::string text = "the settings file " + file.string() + " could not be written";
    if (::access(file.parent_path().c_str(), W_OK) != 0) text += " (its folder: " + errnoText() + ")";
    return text;
}

}  // namespace

fs::path UserDefaults::suiteFile(std::string_view suiteName) {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".config";
    } else {
        base = fs::current_path() / ".config";
    }
    return base / "tarnwick" / (std::string(suiteName) + ".plist");
}

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) {
    makeOwnerOnlyDirectories(file_.parent_path());
    DirectoryLock lock(file_.parent_path());
    if (const auto failure = load()) throw Unreadable(file_.string() + " " + *failure);
}

UserDefaults::FileState UserDefaults::currentFileState() const {
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, true};
}

std::optional<std::string> UserDefaults::load() {
    std::error_code error;
    const FileState now = currentFileState();
    if (!now.exists) {
        known_ = now;
        return std::nullopt;
    }
    FileRead read = readFile(file_);
    if (read.absent) {
        known_ = {};
        return std::nullopt;
    }
    // A file that does not read is not this suite's to move or replace: it stays, and so do the values.
    if (read.failure) return read.failure;
    known_ = now;
    try {
        Value root = parsePropertyList(read.bytes);
        if (Object* object = root.get<Object>()) {
            values_ = std::move(*object);
            return std::nullopt;
        }
    } catch (const std::exception&) {
        // Falls through to moving the file aside.
    }
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    fs::path aside = file_.string() + ".unreadable-" + std::to_string(stamp);
    for (int n = 1; fs::exists(aside, error); ++n)
        aside = file_.string() + ".unreadable-" + std::to_string(stamp) + "-" + std::to_string(n);
    fs::rename(file_, aside, error);
    if (error) {
        report("cannot move the unreadable " + file_.string() + " aside (" + error.message() +
               "); changes are not saved");
        readOnly_ = true;
        return std::nullopt;
    }
    report("moved the unreadable " + file_.string() + " to " + aside.string());
    movedAside_ = aside;
    known_ = currentFileState();
    return std::nullopt;
}

std::optional<std::string> UserDefaults::reloadIfChanged() {
    const FileState now = currentFileState();
    // A file removed meanwhile leaves the values as they are: the write puts them back.
    if (!now.exists || now == known_) return std::nullopt;
    return load();
}

UserDefaults::Reload UserDefaults::reloadFromFile() {
    std::lock_guard lock(mutex_);
    DirectoryLock fileLock(file_.parent_path());
    const FileState now = currentFileState();
    if (!now.exists || now == known_ || now == refused_) return {};
    std::string why;
    FileRead read = readFile(file_);
    if (read.absent) return {};
    if (read.failure) {
        why = "it " + *read.failure;
    } else {
        try {
            Value root = parsePropertyList(read.bytes);
            if (Object* object = root.get<Object>()) {
                known_ = now;
                refused_ = {};
                if (*object == values_) return {};
                values_ = std::move(*object);
                return {true, std::nullopt};
            }
            why = "it does not hold a dictionary";
        } catch (const std::exception& error) {
            why = error.what();
        }
    }
    refused_ = now;
    return {false, why};
}

template <class Change> bool UserDefaults::write(std::string_view key, Change change) {
    std::optional<std::string> failure;
    std::function<void(const WriteFailure&)> handler;
    {
        std::lock_guard lock(mutex_);
        DirectoryLock fileLock(file_.parent_path());
        if (!readOnly_) {
            if (auto unreadable = reloadIfChanged()) failure = "the settings file " + file_.string() + " " + *unreadable;
        }
        if (!failure) {
            Object before = values_;
            if (!change(values_)) return true;
            failure = persist();
            // What the file holds stays what the suite holds: a change it did not take is undone.
            if (failure) values_ = std::move(before);
            else known_ = currentFileState();
        }
        if (!failure) return true;
        handler = writeFailed_;
    }
    report("\"" + std::string(key) + "\" was not saved: " + *failure + "; it stays as it was");
    if (handler) handler({std::string(key), *failure});
    return false;
}

std::optional<std::string> UserDefaults::persist() const {
    if (readOnly_) return "the settings file " + file_.string() + " does not read and could not be moved aside, so it is not written over";
    Data bytes;
    try {
        bytes = toBinaryPropertyList(values_);
    } catch (const std::exception& e) {
        report(std::string("cannot encode the suite: ") + e.what());
        return std::string("the settings could not be encoded: ") + e.what();
    }
    if (!replaceAtomically(file_, bytes)) return notWritten(file_);
    return std::nullopt;
}

void UserDefaults::setWriteFailureHandler(std::function<void(const WriteFailure&)> handler) {
    std::lock_guard lock(mutex_);
    writeFailed_ = std::move(handler);
}

std::optional<Value> UserDefaults::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const Value* value = values_.find(key);
    if (!value || value->isNull()) return std::nullopt;
    return *value;
}

bool UserDefaults::setObject(std::string_view key, Value value) {
    return write(key, [&](Object& values) {
        if (value.isNull()) values.erase(key);
        else values.set(std::string(key), std::move(value));
        return true;
    });
}

bool UserDefaults::removeObject(std::string_view key) {
    return write(key, [&](Object& values) { return values.erase(key); });
}

bool UserDefaults::boolValue(std::string_view key, bool fallback) const {
    const auto value = object(key);
    const bool* b = value ? value->get<bool>() : nullptr;
    return b ? *b : fallback;
}

std::int64_t UserDefaults::integer(std::string_view key, std::int64_t fallback) const {
    const auto value = object(key);
    const std::int64_t* i = value ? value->get<std::int64_t>() : nullptr;
    return i ? *i : fallback;
}

double UserDefaults::doubleValue(std::string_view key, double fallback) const {
    const auto value = object(key);
    if (!value) return fallback;
    if (const double* d = value->get<double>()) return *d;
    if (const std::int64_t* i = value->get<std::int64_t>()) return static_cast<double>(*i);
    return fallback;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    auto value = object(key);
    if (std::string* s = value ? value->get<std::string>() : nullptr) return std::move(*s);
    return std::nullopt;
}

std::optional<std::vector<std::string>> UserDefaults::stringArray(std::string_view key) const {
    const auto value = object(key);
    const Array* array = value ? value->get<Array>() : nullptr;
    if (!array) return std::nullopt;
    std::vector<std::string> strings;
    strings.reserve(array->size());
    for (const Value& item : *array) {
        const std::string* s = item.get<std::string>();
        if (!s) return std::nullopt;
        strings.push_back(*s);
    }
    return strings;
}

std::optional<Data> UserDefaults::data(std::string_view key) const {
    auto value = object(key);
    if (Data* d = value ? value->get<Data>() : nullptr) return std::move(*d);
    return std::nullopt;
}

bool UserDefaults::setStringArray(std::string_view key, const std::vector<std::string>& value) {
    Array array(value.begin(), value.end());
    return setObject(key, Value(std::move(array)));
}

Object UserDefaults::dictionary() const {
    std::lock_guard lock(mutex_);
    return values_;
}

}  // namespace foundation
