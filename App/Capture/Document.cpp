#include "App/Capture/Document.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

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

// Copies a file in pieces to a temporary name beside `target`, syncs it and renames it into place.
bool copyDurably(const fs::path& source, const fs::path& target) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".importing");
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    while (true) {
        const auto n = ::read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 || ::write(out, buffer, static_cast<std::size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    ok = ok && ::fsync(out) == 0;
    ::close(in);
    ::close(out);
    if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// The whole file in one read; DocumentError when it cannot be read.
foundation::Data readWhole(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Document::DocumentError();
    struct stat info {};
    foundation::Data bytes;
    if (::fstat(fd, &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    while (true) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            throw Document::DocumentError();
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

foundation::Data projectData(const Project& project) { return project.binaryPropertyList(); }

}  // namespace

std::shared_ptr<Document> Document::make(fs::path url) { return std::shared_ptr<Document>(new Document(std::move(url))); }

Document::Document(fs::path url) : url_(std::move(url)) {}

Document::~Document() {
    fileQueue_.sync();
    if (lockFD_ >= 0) ::close(lockFD_);
}

bool Document::isBodyName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos && name[0] != '.';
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
    try {
        const fs::path plist = url_ / "project.plist";
        if (!fs::is_regular_file(plist, error)) throw DocumentError();
        if (!fs::exists(cacheDirectory(), error)) throw DocumentError();
        const foundation::Data bytes = readWhole(plist);
        Project decoded = foundation::decode<Project>(foundation::parsePropertyList(bytes));
        std::set<std::string> names;
        for (const auto& child : fs::directory_iterator(cacheDirectory(), error)) {
            const auto name = child.path().filename().string();
            if (isBodyName(name)) names.insert(name);
        }
        if (lockFD_ >= 0) ::close(lockFD_);
        lockFD_ = fd;
        project = std::move(decoded);
        fileQueue_.async([this, names = std::move(names)] {
            cacheNames_ = names;
            pendingRemovals_.clear();
        });
        changeCount_ = savedChangeCount_ = 0;
    } catch (...) {
        ::close(fd);
        throw;
    }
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
    // The snapshot is all the main thread does; encoding and writing happen on the file-access queue.
    auto snapshot = std::make_shared<const Project>(*project);
    const auto count = changeCount_;
    fileQueue_.async([self = shared_from_this(), snapshot = std::move(snapshot), count, finish]() mutable {
        std::optional<std::string> failure;
        try {
            const foundation::Data bytes = projectData(*snapshot);
            snapshot.reset();
            if (!fs::is_regular_file(self->url_ / "project.plist")) throw DocumentError();
            writeDurably(self->url_ / "project.plist", bytes);
            for (const auto& name : self->pendingRemovals_) {
                std::error_code ignored;
                fs::remove(self->cacheDirectory() / name, ignored);
            }
            if (!self->pendingRemovals_.empty()) syncDirectory(self->cacheDirectory());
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
    if (lockFD_ >= 0) {
        ::close(lockFD_);
        lockFD_ = -1;
    }
    return failure;
}

void Document::performAsynchronousFileAccess(std::function<void()> work) { fileQueue_.async(std::move(work)); }

void Document::readCacheFile(const std::string& name,
                             const std::function<void(std::optional<foundation::Data>)>& completion) {
    if (!isBodyName(name) || !cacheNames_.contains(name)) return completion(std::nullopt);
    std::ifstream in(cacheDirectory() / name, std::ios::binary);
    if (!in) return completion(std::nullopt);
    completion(foundation::Data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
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
    if (!isBodyName(name) || lockFD_ < 0) return;
    const fs::path target = cacheDirectory() / name;
    // A rename keeps the bytes where they are; across file systems the file is copied in pieces.
    if (::rename(source.c_str(), target.c_str()) == 0) {
        ::chmod(target.c_str(), 0600);
        syncDirectory(cacheDirectory());
        syncDirectory(source.parent_path());
    } else {
        if (!copyDurably(source, target)) return;
        syncDirectory(cacheDirectory());
        std::error_code ignored;
        fs::remove(source, ignored);
    }
    cacheNames_.insert(name);
    pendingRemovals_.erase(name);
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
    if (cacheNames_.erase(name)) pendingRemovals_.insert(name);
}

void Document::removeAllCacheFiles() {
    pendingRemovals_.insert(cacheNames_.begin(), cacheNames_.end());
    cacheNames_.clear();
}

bool Document::hasCacheFile(const std::string& name) const { return cacheNames_.contains(name); }

}  // namespace tarn
