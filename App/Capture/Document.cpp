#include "App/Capture/Document.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <set>

#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/MainQueue.h"

namespace tarn {
namespace fs = std::filesystem;

namespace {

void syncDirectory(const fs::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes the file under a temporary name, syncs it, renames it into place and syncs the directory.
void writeDurably(const fs::path& path, const foundation::Data& bytes) {
    const fs::path temporary = path.parent_path() / ("." + path.filename().string() + ".saving");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw fs::filesystem_error("cannot write", temporary, std::error_code(errno, std::generic_category()));
    std::size_t written = 0;
    while (written < bytes.size()) {
        const auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool ok = written == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::error_code error(errno ? errno : EIO, std::generic_category());
        ::unlink(temporary.c_str());
        throw fs::filesystem_error("cannot write", path, error);
    }
    syncDirectory(path.parent_path());
}

// Copies a regular file (never through a link) in pieces to a temporary name in the directory `into`, syncs it
// and renames it into place as `name`.
bool copyDurably(const fs::path& source, int into, const std::string& name) {
    const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return false;
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return false;
    }
    const std::string temporary = "." + name + ".importing";
    const int out = ::openat(into, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    while (true) {
        const auto n = ::read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || ::write(out, buffer, static_cast<std::size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    ok = ok && ::fsync(out) == 0;
    ::close(in);
    ::close(out);
    if (!ok || ::renameat(into, temporary.c_str(), into, name.c_str()) != 0) {
        ::unlinkat(into, temporary.c_str(), 0);
        return false;
    }
    return true;
}

// The rest of an open file; nothing when a read fails.
std::optional<foundation::Data> readAll(int fd) {
    struct stat info {};
    foundation::Data bytes;
    if (::fstat(fd, &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    while (true) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

// The regular file of that name in the directory, opened without following a link (and without waiting on a
// pipe that stands there); -1 for anything else.
int openRegularFile(int directory, const char* name) {
    const int fd = ::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool isRegularFile(int directory, const std::string& name) {
    struct stat info {};
    return ::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

// The body files the project's records name.
std::set<std::string> namedBodyFiles(const Project& project) {
    std::set<std::string> names;
    for (const auto& [uuid, entry] : project.history.entries) {
        if (const auto* file = entry.transaction.request.body.fileBody()) names.insert(file->uuid.uuidString());
        if (entry.transaction.response)
            if (const auto* file = entry.transaction.response->body.fileBody()) names.insert(file->uuid.uuidString());
    }
    return names;
}

foundation::Data projectData(const Project& project) { return project.binaryPropertyList(); }

}  // namespace

std::shared_ptr<Document> Document::make(fs::path url) { return std::shared_ptr<Document>(new Document(std::move(url))); }

Document::Document(fs::path url) : url_(std::move(url)) {}

Document::~Document() {
    fileQueue_.sync();
    if (cacheFD_ >= 0) ::close(cacheFD_);
    if (lockFD_ >= 0) ::close(lockFD_);
}

bool Document::isBodyName(const std::string& name) {
    const auto uuid = foundation::UUID::fromString(name);
    return uuid && uuid->uuidString() == name;
}

void Document::createEmpty(const fs::path& url) {
    fs::create_directory(url);
    ::chmod(url.c_str(), 0700);
    fs::create_directory(url / "cache");
    ::chmod((url / "cache").c_str(), 0700);
    writeDurably(url / "project.plist", projectData(Project::makeDefault()));
    syncDirectory(url.parent_path());
}

void Document::open() {
    std::error_code error;
    if (!fs::is_directory(url_, error) || fs::is_empty(url_, error)) throw DocumentError();
    const int fd = ::open(url_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw DocumentError();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw LockedError();
    }
    int cache = -1;
    try {
        const int plist = openRegularFile(fd, "project.plist");
        if (plist < 0) throw DocumentError();
        const auto bytes = readAll(plist);
        ::close(plist);
        if (!bytes) throw DocumentError();
        struct stat info {};
        const bool hasCache = ::fstatat(fd, "cache", &info, AT_SYMLINK_NOFOLLOW) == 0;
        if (!hasCache && errno != ENOENT) throw DocumentError();
        if (hasCache && S_ISLNK(info.st_mode))
            throw CacheFolderError("The project's \"cache\" folder is a symbolic link: the project keeps its bodies "
                                   "in a folder of its own, and nothing is read, written or deleted through a link. "
                                   "Put the folder itself in its place to open the project.");
        if (hasCache && !S_ISDIR(info.st_mode))
            throw CacheFolderError("The project's \"cache\" is not a folder.");
        Project decoded = foundation::decode<Project>(foundation::parsePropertyList(*bytes));
        // Only a project that reads gets its folder of bodies back.
        if (!hasCache) {
            if (::mkdirat(fd, "cache", 0700) != 0) throw DocumentError();
            ::fsync(fd);
        }
        cache = ::openat(fd, "cache", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (cache < 0) throw DocumentError();
        std::set<std::string> saved = namedBodyFiles(decoded);
        std::set<std::string> names;
        std::set<std::string> missing;
        for (const auto& name : saved) {
            if (isRegularFile(cache, name)) names.insert(name);
            else missing.insert(name);
        }
        if (lockFD_ >= 0) ::close(lockFD_);
        lockFD_ = fd;
        project = std::move(decoded);
        remadeCacheFolder_ = !hasCache;
        missingBodyFiles_ = std::move(missing);
        fileQueue_.async([this, cache, names = std::move(names), saved = std::move(saved)] {
            if (cacheFD_ >= 0) ::close(cacheFD_);
            cacheFD_ = cache;
            cacheNames_ = names;
            pendingRemovals_.clear();
            savedNames_ = saved;
            importedNames_.clear();
        });
        changeCount_ = savedChangeCount_ = 0;
    } catch (...) {
        if (cache >= 0) ::close(cache);
        ::close(fd);
        throw;
    }
}

std::string Document::missingBodiesDescription() const {
    std::string text;
    if (remadeCacheFolder_) text = "The project's \"cache\" folder was missing and has been made again.";
    if (const auto count = missingBodyFiles_.size()) {
        if (!text.empty()) text += " ";
        text += count == 1 ? "1 body kept as a file is missing."
                           : std::to_string(count) + " bodies kept as files are missing.";
    }
    return text;
}

void Document::updateChangeCount() {
    ++changeCount_;
    scheduleAutosave();
}

void Document::scheduleAutosave() {
    if (autosaveScheduled_ || autosaving_) return;
    autosaveScheduled_ = true;
    ui::MainQueue::shared().asyncAfter(std::max(autosaveDelay, nextAutosaveDelay_), [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->autosave();
    });
}

void Document::autosave() {
    autosaveScheduled_ = false;
    if (!hasUnsavedChanges() || !isOpen() || autosaving_ || lockFD_ < 0) return;
    autosaving_ = true;
    const auto started = std::chrono::steady_clock::now();
    save([weak = weak_from_this(), started](std::optional<std::string> failure) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (auto self = weak.lock()) self->didAutosave(failure, seconds);
    });
}

void Document::didAutosave(const std::optional<std::string>& failure, double seconds) {
    autosaving_ = false;
    if (failure) {
        ++failedAutosaves_;
        nextAutosaveDelay_ = std::min(60.0, autosaveDelay * std::pow(2.0, failedAutosaves_));
        std::fprintf(stderr, "%s: the autosave failed: %s; trying again in %.0f s\n", url_.filename().c_str(),
                     failure->c_str(), nextAutosaveDelay_);
        if (autosaveFailed) autosaveFailed(*failure);
    } else {
        failedAutosaves_ = 0;
        nextAutosaveDelay_ = 4 * seconds;
    }
    if (hasUnsavedChanges() && isOpen() && lockFD_ >= 0) scheduleAutosave();
}

void Document::save(std::function<void(std::optional<std::string>)> completion) {
    auto finish = [completion](std::optional<std::string> failure) {
        if (completion) completion(std::move(failure));
    };
    if (!project) return finish(DocumentError().what());
    // The snapshot is all the main thread does; encoding and writing happen on the file-access queue. The
    // history, most of a large project, is copied across the cores.
    auto entries = std::move(project->history.entries);
    std::shared_ptr<Project> copy;
    try {
        copy = std::make_shared<Project>(*project);
    } catch (...) {
        project->history.entries = std::move(entries);
        throw;
    }
    project->history.entries = std::move(entries);
    copy->history.entries = copyAcrossCores(project->history.entries);
    std::shared_ptr<const Project> snapshot = std::move(copy);
    const auto count = changeCount_;
    fileQueue_.async([self = shared_from_this(), snapshot = std::move(snapshot), count, finish]() mutable {
        std::optional<std::string> failure;
        try {
            const foundation::Data bytes = projectData(*snapshot);
            std::set<std::string> named = namedBodyFiles(*snapshot);
            snapshot.reset();
            if (!fs::is_regular_file(self->url_ / "project.plist")) throw DocumentError();
            writeDurably(self->url_ / "project.plist", bytes);
            self->savedNames_ = std::move(named);
            // Only names of bodies, only inside "cache/": a link there is removed itself, never followed.
            if (self->cacheFD_ >= 0 && !self->pendingRemovals_.empty()) {
                for (const auto& name : self->pendingRemovals_) ::unlinkat(self->cacheFD_, name.c_str(), 0);
                ::fsync(self->cacheFD_);
            }
            self->pendingRemovals_.clear();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        dispatch::asyncOnMain([self, count, failure, finish] {
            if (!failure) self->savedChangeCount_ = std::max(self->savedChangeCount_, count);
            finish(failure);
        });
    });
}

std::optional<std::string> Document::close() {
    std::optional<std::string> failure;
    bool saved = false;
    if (isOpen() && hasUnsavedChanges()) {
        save([&failure, &saved](std::optional<std::string> result) {
            failure = std::move(result);
            saved = true;
        });
    } else {
        saved = true;
    }
    fileQueue_.sync();
    // The save's completion comes back through the main queue.
    while (!saved) dispatch::pumpMain();
    dispatch::pumpMain();
    fileQueue_.async([this] {
        removeUnsavedImports();
        if (cacheFD_ >= 0) ::close(cacheFD_);
        cacheFD_ = -1;
    });
    fileQueue_.sync();
    if (lockFD_ >= 0) {
        ::close(lockFD_);
        lockFD_ = -1;
    }
    return failure;
}

void Document::performAsynchronousFileAccess(std::function<void()> work) { fileQueue_.async(std::move(work)); }

void Document::readCacheFile(const std::string& name,
                             const std::function<void(std::optional<foundation::Data>)>& completion) {
    if (cacheFD_ < 0 || !isBodyName(name) || pendingRemovals_.contains(name)) return completion(std::nullopt);
    const int fd = openRegularFile(cacheFD_, name.c_str());
    if (fd < 0) return completion(std::nullopt);
    auto bytes = readAll(fd);
    ::close(fd);
    completion(std::move(bytes));
}

void Document::requestData(const HTTP::Request& request, std::function<void(foundation::Data)> completion) {
    const auto* file = request.body.fileBody();
    if (!file) return completion(request.rawData());
    performAsynchronousFileAccess([self = shared_from_this(), request, name = file->uuid.uuidString(),
                                   completion = std::move(completion)] {
        std::optional<foundation::Data> body;
        self->readCacheFile(name, [&body](std::optional<foundation::Data> contents) { body = std::move(contents); });
        completion(request.rawData(body.value_or(foundation::Data{})));
    });
}

void Document::importCacheFile(const fs::path& source) {
    const std::string name = source.filename().string();
    if (!isBodyName(name) || cacheFD_ < 0) return;
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    // A rename keeps the bytes where they are; across file systems the file is copied in pieces.
    if (::renameat(AT_FDCWD, source.c_str(), cacheFD_, name.c_str()) == 0) {
        ::fchmodat(cacheFD_, name.c_str(), 0600, 0);
        ::fsync(cacheFD_);
        syncDirectory(source.parent_path());
    } else {
        if (!copyDurably(source, cacheFD_, name)) return;
        ::fsync(cacheFD_);
        std::error_code ignored;
        fs::remove(source, ignored);
    }
    cacheNames_.insert(name);
    pendingRemovals_.erase(name);
    importedNames_.insert(name);
}

void Document::removeUnsavedImports() {
    if (cacheFD_ < 0) return;
    bool removed = false;
    for (const auto& name : importedNames_) {
        if (savedNames_.contains(name)) continue;
        // Only names of bodies, only inside "cache/": a link there is removed itself, never followed.
        removed = ::unlinkat(cacheFD_, name.c_str(), 0) == 0 || removed;
        cacheNames_.erase(name);
        pendingRemovals_.erase(name);
    }
    importedNames_.clear();
    if (removed) ::fsync(cacheFD_);
}

void Document::removeBodyFile(const Entry& entry) {
    auto schedule = [this](const HTTP::Body& body) {
        if (const auto* file = body.fileBody())
            performAsynchronousFileAccess([this, name = file->uuid.uuidString()] { removeCacheFile(name); });
    };
    schedule(entry.transaction.request.body);
    if (entry.transaction.response) schedule(entry.transaction.response->body);
}

void Document::removeCacheFile(const std::string& name) {
    if (!isBodyName(name)) return;
    cacheNames_.erase(name);
    pendingRemovals_.insert(name);
}

void Document::removeAllCacheFiles() {
    pendingRemovals_.insert(cacheNames_.begin(), cacheNames_.end());
    cacheNames_.clear();
}

bool Document::hasCacheFile(const std::string& name) const { return cacheNames_.contains(name); }

}  // namespace tarn
