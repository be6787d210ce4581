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
#include <fstream>
#include <iterator>

#include "Platform/Foundation/DurableFile.h"
#include "Platform/Foundation/PropertyList.h"

namespace foundation {

namespace fs = std::filesystem;

namespace {

void report(const std::string& line) { std::fprintf(stderr, "user defaults: %s\n", line.c_str()); }

std::string errnoText() { return std::strerror(errno); }

// Creates the missing directories of the path, each owner-only.
bool makeOwnerOnlyDirectories(const fs::path& directory) {
    if (directory.empty() || fs::exists(directory)) return true;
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

std::optional<Data> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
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
    load();
}

UserDefaults::FileState UserDefaults::currentFileState() const {
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, true};
}

void UserDefaults::load() {
    std::error_code error;
    known_ = currentFileState();
    if (!known_.exists) return;
    if (auto bytes = readFile(file_)) {
        try {
            Value root = parsePropertyList(*bytes);
            if (Object* object = root.get<Object>()) {
                values_ = std::move(*object);
                return;
            }
        } catch (const std::exception&) {
            // Falls through to moving the file aside.
        }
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
               "); changes stay in memory");
        readOnly_ = true;
        return;
    }
    report("moved the unreadable " + file_.string() + " to " + aside.string());
    movedAside_ = aside;
    known_ = currentFileState();
}

void UserDefaults::reloadIfChanged() {
    const FileState now = currentFileState();
    // A file removed meanwhile leaves the values as they are: the write puts them back.
    if (!now.exists || now == known_) return;
    load();
}

UserDefaults::Reload UserDefaults::reloadFromFile() {
    std::lock_guard lock(mutex_);
    DirectoryLock fileLock(file_.parent_path());
    const FileState now = currentFileState();
    if (!now.exists || now == known_ || now == refused_) return {};
    std::string why = "it could not be read";
    if (auto bytes = readFile(file_)) {
        try {
            Value root = parsePropertyList(*bytes);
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

template <class Change> void UserDefaults::write(Change change) {
    std::lock_guard lock(mutex_);
    DirectoryLock fileLock(file_.parent_path());
    if (!readOnly_) reloadIfChanged();
    if (!change(values_)) return;
    persist();
    known_ = currentFileState();
}

void UserDefaults::persist() const {
    if (readOnly_) return;
    Data bytes;
    try {
        bytes = toBinaryPropertyList(values_);
    } catch (const std::exception& e) {
        report(std::string("cannot encode the suite: ") + e.what());
        return;
    }
    replaceAtomically(file_, bytes);
}

std::optional<Value> UserDefaults::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const Value* value = values_.find(key);
    if (!value || value->isNull()) return std::nullopt;
    return *value;
}

void UserDefaults::setObject(std::string_view key, Value value) {
    write([&](Object& values) {
        if (value.isNull()) values.erase(key);
        else values.set(std::string(key), std::move(value));
        return true;
    });
}

void UserDefaults::removeObject(std::string_view key) {
    write([&](Object& values) { return values.erase(key); });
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

void UserDefaults::setStringArray(std::string_view key, const std::vector<std::string>& value) {
    Array array(value.begin(), value.end());
    setObject(key, Value(std::move(array)));
}

Object UserDefaults::dictionary() const {
    std::lock_guard lock(mutex_);
    return values_;
}

}  // namespace foundation
