#include "App/Capture/Document.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <future>
#include <iterator>
#include <mutex>
#include <set>
#include <span>
#include <utility>

#include "Platform/Foundation/Concurrent.h"
#include "Platform/Foundation/DurableFile.h"
#include "Platform/Foundation/Memory.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/MainQueue.h"

namespace tarn {
namespace fs = std::filesystem;

namespace {

// Large projects of closed documents are let go on a thread of their own; an open waits until they are gone, so
// that their memory goes back to the system before the next project takes its room, instead of being freed
// while that one is read and staying in the heap beside it.
class Releasing {
public:
    static Releasing& shared() {
        static auto* releasing = new Releasing;
        return *releasing;
    }
    void release(std::shared_ptr<void> held) {
        {
            std::lock_guard hold(lock_);
            ++pending_;
        }
        static auto* queue = new dispatch::SerialQueue;
        queue->async([this, held = std::move(held)]() mutable {
            held.reset();
            std::lock_guard hold(lock_);
            if (--pending_ == 0) gone_.notify_all();
        });
    }
    // Not for ever: only memory is at stake (and a process forked while one was let go never sees it gone).
    void waitUntilGone() {
        std::unique_lock hold(lock_);
        gone_.wait_for(hold, std::chrono::seconds(10), [this] { return pending_ == 0; });
    }

private:
    std::mutex lock_;
    std::condition_variable gone_;
    std::size_t pending_ = 0;
};

void syncDirectory(const fs::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string errorText(int error) { return std::error_code(error, std::generic_category()).message(); }

// Copies a regular file (never through a link; `from` is a directory or AT_FDCWD) in pieces into the directory
// `into` as `name`, replacing it durably. Answers 0, or the errno of what failed (nothing of the copy is then left).
int copyDurably(int from, const char* source, int into, const std::string& name) {
    const int in = ::openat(from, source, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return EINVAL;
    }
    int error = 0;
    try {
        foundation::DurableReplacement copy(into, name, name);
        char buffer[1 << 16];
        while (true) {
            const auto n = ::read(in, buffer, sizeof buffer);
            if (n == 0) break;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw fs::filesystem_error("cannot read", source, std::error_code(errno, std::generic_category()));
            copy.write(buffer, static_cast<std::size_t>(n));
        }
        copy.commit();
    } catch (const fs::filesystem_error& failure) {
        error = failure.code().value();
    }
    ::close(in);
    return error;
}

// Why a file-system call failed, in the system's words ("No space left on device").
std::string failureText(const std::exception& error) {
    if (const auto* file = dynamic_cast<const fs::filesystem_error*>(&error)) return file->code().message();
    return error.what();
}

// Gives the records of the bodies of those names no body, marked as cut short (no end date), as the engine
// records a body that broke off; answers how many bodies it gave up.
std::size_t markNotKept(Project& project, const std::set<std::string>& names,
                        std::vector<std::pair<foundation::UUID, EntryMap::Pointer>>* replaced = nullptr) {
    const auto named = [&names](const HTTP::Body& body) {
        const auto* file = body.fileBody();
        return file && names.contains(file->uuid.uuidString());
    };
    std::size_t count = 0;
    // Entries are shared, never changed in place: a marked one takes the place of the record.
    std::vector<std::pair<foundation::UUID, Entry>> marked;
    for (const auto& [uuid, stored] : project.history.entries) {
        const bool request = named(stored.transaction.request.body);
        const bool response = stored.transaction.response && named(stored.transaction.response->body);
        if (!request && !response) continue;
        Entry entry = stored;
        auto& t = entry.transaction;
        if (request) {
            t.request.body = HTTP::Body::none();
            t.metrics.requestEndDate.reset();
            ++count;
        }
        if (response) {
            t.response->body = HTTP::Body::none();
            t.metrics.responseEndDate.reset();
            t.metrics.responseInterval.reset();
            ++count;
        }
        marked.emplace_back(uuid, std::move(entry));
    }
    if (replaced)
        for (const auto& [uuid, entry] : marked) replaced->emplace_back(uuid, project.history.entries.find(uuid).shared());
    for (auto& [uuid, entry] : marked) project.history.entries.insert_or_assign(uuid, std::move(entry));
    return count;
}

std::string bodiesText(std::size_t count) { return count == 1 ? "1 body" : std::to_string(count) + " bodies"; }

// The rest of an open file after `bytes`; nothing when a read fails.
std::optional<foundation::Data> readAll(int fd, foundation::Data bytes = {}) {
    struct stat info {};
    // Read straight into the buffer, made as large as the file is (and larger when it grows meanwhile).
    std::size_t filled = bytes.size();
    foundation::reserveLarge(bytes, filled + (::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0));
    bytes.resize(bytes.capacity());
    char more[1 << 16];
    while (true) {
        // A full buffer takes what follows only once there is more.
        const bool full = filled == bytes.size();
        const auto n = full ? ::read(fd, more, sizeof more) : ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (full) bytes.insert(bytes.end(), more, more + n);
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

// A whole file in memory of its own, mapped anonymously: its memory goes back to the system at once when it is
// let go.
class FileBytes {
public:
    // The rest of an open file, from where it stands; nothing when a read or the mapping fails.
    static std::optional<FileBytes> read(int fd) {
        struct stat info {};
        const std::size_t size = ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
        const off_t start = ::lseek(fd, 0, SEEK_CUR);
        FileBytes file;
        if (!file.reserve(size + 1)) return std::nullopt;
        // A large file is read in parts across the cores: fresh memory costs most at its first touch (in a virtual
        // machine, a fault in the host as well), and each part's pages are first touched by its own thread.
        if (start >= 0 && size >= parallelSize) {
            const std::size_t parts = (size + partSize - 1) / partSize;
            std::vector<std::size_t> got(parts, 0);
            foundation::concurrentPerform(parts, [&](std::size_t index) {
                const std::size_t from = index * partSize, length = std::min(partSize, size - from);
                got[index] = file.readAt(fd, start, from, length);
            });
            // The parts hold the file as its size said only when each was read whole; a file that shrank
            // meanwhile is read again in one go.
            std::size_t whole = 0;
            while (whole < parts && got[whole] == std::min(partSize, size - whole * partSize)) ++whole;
            if (whole == parts) {
                file.size_ = size;
                if (::lseek(fd, start + static_cast<off_t>(size), SEEK_SET) < 0) return std::nullopt;
            } else if (::lseek(fd, start, SEEK_SET) < 0) {
                return std::nullopt;
            }
        }
        while (true) {
            if (file.size_ == file.capacity_ && !file.reserve(2 * file.capacity_)) return std::nullopt;
            const auto n = ::read(fd, file.data_ + file.size_, file.capacity_ - file.size_);
            if (n == 0) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
            file.size_ += static_cast<std::size_t>(n);
        }
        return file;
    }
    FileBytes(FileBytes&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(other.size_), capacity_(std::exchange(other.capacity_, 0)) {}
    FileBytes& operator=(FileBytes&&) = delete;
    ~FileBytes() {
        if (data_) ::munmap(data_, capacity_);
    }
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    FileBytes() = default;
    static constexpr std::size_t parallelSize = std::size_t{16} << 20;
    static constexpr std::size_t partSize = std::size_t{4} << 20;
    // Reads `length` bytes at `from` (counted from the file's offset `start`) into the same place of the buffer;
    // the count read, short at the file's end or on a failure.
    std::size_t readAt(int fd, off_t start, std::size_t from, std::size_t length) {
        std::size_t done = 0;
        while (done < length) {
            const auto n = ::pread(fd, data_ + from + done, length - done, start + static_cast<off_t>(from + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }
    // Room for at least `wanted` bytes, in whole 2 MB steps.
    bool reserve(std::size_t wanted) {
        constexpr std::size_t step = std::size_t{2} << 20;
        const std::size_t capacity = (std::max<std::size_t>(wanted, 1) + step - 1) / step * step;
        void* mapped = data_ ? ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE)
                             : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return false;
        data_ = static_cast<std::uint8_t*>(mapped);
        capacity_ = capacity;
        return true;
    }
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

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

// The body files an entry's record names.
template <class Names> void bodyFileNames(const Entry& entry, Names& names) {
    const auto add = [&names](const HTTP::Body& body) {
        if (const auto* file = body.fileBody()) names.insert(names.end(), file->uuid.uuidString());
    };
    add(entry.transaction.request.body);
    if (entry.transaction.response) add(entry.transaction.response->body);
}

// The body files the project's records name.
std::set<std::string> namedBodyFiles(const Project& project) {
    std::set<std::string> names;
    for (const auto& [uuid, entry] : project.history.entries) bodyFileNames(entry, names);
    return names;
}

foundation::Data projectData(const Project& project) { return project.binaryPropertyList(); }

// "project.plist" written into the replacement as it is encoded, a part at a time.
void writeProject(const Project& project, foundation::DurableReplacement& replacement) {
    project.writeBinaryPropertyList(
        [&replacement](std::span<const std::span<const std::uint8_t>> parts) { replacement.write(parts); });
}

// The package's folder was deleted while it was open (or moved to another disk, which copies and deletes it).
class PackageRemoved : public std::runtime_error {
public:
    PackageRemoved() : std::runtime_error("its folder was deleted while the project was open") {}
};

bool isRemoved(int folder) {
    struct stat info {};
    return folder >= 0 && ::fstat(folder, &info) == 0 && info.st_nlink == 0;
}

// Where the folder open as `folder` is now; nothing when that cannot be told.
std::optional<fs::path> currentPath(int folder) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    std::error_code error;
    fs::path path = fs::read_symlink(link, error);
    if (error || !path.is_absolute() || isRemoved(folder)) return std::nullopt;
    return path;
}

// Why "project.plist" of the package did not open as a regular file: missing, or what stands in its place.
Document::DocumentError projectFileError(int package) {
    const auto unreadable = [](int error) {
        return Document::DocumentError("\"project.plist\" cannot be read (" + errorText(error) + ").");
    };
    struct stat info {};
    if (::fstatat(package, "project.plist", &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Document::DocumentError() : unreadable(errno);
    if (S_ISLNK(info.st_mode))
        return Document::DocumentError("\"project.plist\" is a symbolic link: the project is read only from a file of "
                                       "its own, never through a link. Put the file itself in its place to open the project.");
    const char* kind = S_ISFIFO(info.st_mode)                            ? "a pipe"
                       : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)  ? "a device"
                       : S_ISDIR(info.st_mode)                           ? "a folder"
                       : S_ISSOCK(info.st_mode)                          ? "a socket"
                                                                         : nullptr;
    if (kind) return Document::DocumentError("\"project.plist\" is " + std::string(kind) + ", not a file.");
    // A file that does not open: why, as the system says it.
    const int fd = ::openat(package, "project.plist", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int error = fd < 0 ? errno : EIO;
    if (fd >= 0) ::close(fd);
    return unreadable(error);
}

std::string localTime(std::time_t time) {
    std::tm local {};
    ::localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

std::shared_ptr<Document> Document::make(fs::path url) { return std::shared_ptr<Document>(new Document(std::move(url))); }

Document::Document(fs::path url) : url_(std::move(url)) {}

Document::~Document() {
    fileQueue_.sync();
    if (cacheFD_ >= 0) ::close(cacheFD_);
    if (packageFD_ >= 0) ::close(packageFD_);
    if (lockFD_ >= 0) ::close(lockFD_);
    // A large project is let go on a thread of its own: freeing 100,000 entries one by one holds the main queue
    // for a long turn at every close. Nothing else refers to them by then (the stores share entries, never
    // change them, and free what they hold themselves).
    constexpr std::size_t largeHistory = 10000;
    const auto messages = [](const WebsocketHistory& history) {
        std::size_t count = 0;
        for (const auto& [uuid, channel] : history.channels) count += channel.entries.size();
        return count;
    };
    if (project && (project->history.entries.size() >= largeHistory || messages(project->websocketHistory()) >= largeHistory))
        Releasing::shared().release(
            std::make_shared<std::pair<std::optional<Project>, EntryMap::Storage>>(std::move(project), std::move(history_)));
    // The same for the file-access queue's copy of the WebSocket history.
    if (messages(websocket_.history) >= largeHistory)
        Releasing::shared().release(std::make_shared<Project::WebsocketPart>(std::move(websocket_)));
}

bool Document::isBodyName(const std::string& name) {
    const auto uuid = foundation::UUID::fromString(name);
    return uuid && uuid->uuidString() == name;
}

void Document::createEmpty(const fs::path& url) {
    const bool made = fs::create_directory(url);
    try {
        ::chmod(url.c_str(), 0700);
        fs::create_directory(url / "cache");
        ::chmod((url / "cache").c_str(), 0700);
        const auto bytes = projectData(Project::makeDefault());
        foundation::replaceDurably(url / "project.plist", bytes.data(), bytes.size());
        syncDirectory(url.parent_path());
    } catch (...) {
        // Nothing half made is left behind (a folder reserved by the caller is the caller's).
        std::error_code ignored;
        if (made) fs::remove_all(url, ignored);
        throw;
    }
}

// A package read and locked, not yet taken in by the document: what it holds, and the package's and "cache/"'s
// descriptors, closed unless taken.
struct Document::Reading {
    int fd = -1;
    int cache = -1;
    std::optional<Project> project;
    bool remadeCacheFolder = false;
    std::optional<std::string> writeProblem;
    bool interruptedSave = false;
    std::string savedAt;
    std::set<std::string> names;
    std::set<std::string> saved;
    std::set<std::string> missing;
    // Whether every part of "project.plist" was read: only then do its records name every body it needs.
    bool whole = false;
    // The history as read, for the file-access queue's copy of it; the same for the WebSocket history, copied
    // here so that the first save after the open does not copy it on the main thread.
    EntryMap::Storage history;
    Project::WebsocketFollows websocketFollows;
    Project::WebsocketChanges websocket;

    Reading() = default;
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    ~Reading() {
        if (cache >= 0) ::close(cache);
        if (fd >= 0) ::close(fd);
    }
};

void Document::open() { adopt(*read(url_)); }

namespace {
std::size_t openingInBackground = 0;
}  // namespace

std::size_t Document::backgroundOpens() { return openingInBackground; }

void Document::openInBackground(std::function<void(std::optional<std::string>)> completion,
                                std::function<void(const Project&)> prepare) {
    ++openingInBackground;
    // The file-access queue has nothing else to do before the document is open. The queue's work hands its
    // reference on to the main queue, so that the document is never released on its own queue.
    fileQueue_.async([self = shared_from_this(), completion = std::move(completion), prepare = std::move(prepare)]() mutable {
        std::shared_ptr<Reading> reading;
        std::optional<std::string> failure;
        try {
            reading = read(self->url_, prepare);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        dispatch::asyncOnMain([self = std::move(self), reading = std::move(reading), failure = std::move(failure),
                               completion = std::move(completion)]() mutable {
            --openingInBackground;
            if (reading) self->adopt(*reading);
            reading.reset();
            completion(failure);
        });
    });
}

std::shared_ptr<Document::Reading> Document::read(const fs::path& url, const std::function<void(const Project&)>& prepare) {
    std::error_code error;
    if (!fs::is_directory(url, error) || fs::is_empty(url, error)) throw DocumentError();
    auto reading = std::make_shared<Reading>();
    const int fd = ::open(url.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw DocumentError();
    reading->fd = fd;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) throw LockedError();
    const int plist = openRegularFile(fd, "project.plist");
    if (plist < 0) throw projectFileError(fd);
    // A save that a kill or a crash cut off left its temporary file: the project opens as the save before it
    // left it, and says so.
    if (foundation::removeUnfinishedReplacements(fd, "project.plist") > 0) {
        reading->interruptedSave = true;
        struct stat saved {};
        if (::fstat(plist, &saved) == 0) reading->savedAt = localTime(saved.st_mtim.tv_sec);
    }
    // What a project closed before this one let go goes back to the system while the file is read, before this
    // one takes its room for the records: handing a large heap back takes a while, and the read waits on the disk
    // or the copy meanwhile. The future's end waits for it on every way out.
    auto released = std::async(std::launch::async, [] {
        Releasing::shared().waitUntilGone();
        foundation::releaseFreedMemory();
    });
    const auto bytes = FileBytes::read(plist);
    ::close(plist);
    released.get();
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
    Project decoded = Project::read(bytes->bytes());
    // Only a project that reads gets its folder of bodies back.
    if (!hasCache) {
        if (::mkdirat(fd, "cache", 0700) != 0) throw DocumentError();
        ::fsync(fd);
    }
    const int cache = reading->cache = ::openat(fd, "cache", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (cache < 0) throw DocumentError();
    // Bodies whose copy into "cache/" was cut off.
    foundation::removeUnfinishedReplacements(cache);
    // Whether the package takes writes, found before anything is captured into it: a file made and removed
    // again in the package and in "cache/" (a read-only mount, a folder without write permission).
    std::optional<std::string> writeProblem;
    const std::string probe = ".write-check-" + foundation::UUID().uuidString();
    for (const int folder : {fd, cache}) {
        const int made = ::openat(folder, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (made < 0) {
            writeProblem = errorText(errno);
            break;
        }
        ::close(made);
        ::unlinkat(folder, probe.c_str(), 0);
    }
    // What the caller builds first from the project (the history's rows) is built beside what the document
    // keeps of it: the body files the records name and the save's copy of the history are each a pass over every
    // entry, and neither changes the project.
    foundation::concurrentPerform(prepare ? 2 : 1, [&](std::size_t task) {
        if (task == 1) {
            try {
                prepare(decoded);
            } catch (const std::exception&) {
                // What it would have built is built once the document is open.
            }
            return;
        }
        reading->saved = namedBodyFiles(decoded);
        for (const auto& name : reading->saved) {
            if (isRegularFile(cache, name)) reading->names.insert(name);
            else reading->missing.insert(name);
        }
        reading->history = decoded.history.entries.storage();
        // What the read built and let go of on its way (the parts of the list), scattered over the arenas of the
        // threads that read it, goes back to the system while the rows are built beside.
        foundation::releaseFreedMemory();
    });
    reading->whole = decoded.readWhole();
    reading->websocket = decoded.takeWebsocketChanges(reading->websocketFollows);
    reading->project = std::move(decoded);
    reading->remadeCacheFolder = !hasCache;
    reading->writeProblem = std::move(writeProblem);
    return reading;
}

void Document::adopt(Reading& reading) {
    if (lockFD_ >= 0) ::close(lockFD_);
    lockFD_ = std::exchange(reading.fd, -1);
    project = std::move(reading.project);
    historyFollows_ = project->history.entries.identity();
    websocketFollows_ = reading.websocketFollows;
    remadeCacheFolder_ = reading.remadeCacheFolder;
    missingBodyFiles_ = std::move(reading.missing);
    writeProblem_ = std::move(reading.writeProblem);
    interruptedSave_ = reading.interruptedSave;
    interruptedSaveDate_ = std::move(reading.savedAt);
    lastSaveWrote_ = true;
    lastSaveBodiesNotKept_ = 0;
    lastSaveProblem_ = SaveProblem::none;
    exchangesNotSaved_ = 0;
    closing_ = false;
    // The file-access queue writes through a descriptor of its own of the locked folder.
    const int package = ::fcntl(lockFD_, F_DUPFD_CLOEXEC, 0);
    fileQueue_.async([this, package, path = currentPath(lockFD_), cache = std::exchange(reading.cache, -1), names = std::move(reading.names),
                      saved = std::move(reading.saved), whole = reading.whole, shown = url_.filename().string(),
                      history = std::make_shared<EntryMap::Storage>(std::move(reading.history)),
                      websocket = std::make_shared<Project::WebsocketChanges>(std::move(reading.websocket))] {
        if (cacheFD_ >= 0) ::close(cacheFD_);
        cacheFD_ = cache;
        // Locked, and nothing taken in yet: the bodies a crash left behind go now, or never.
        if (whole) removeUnnamedBodies(saved, shown);
        if (packageFD_ >= 0) ::close(packageFD_);
        packageFD_ = package;
        packagePath_ = path;
        unsavedExchanges_.clear();
        bodyFiles_.reset(names, saved);
        history_ = std::move(*history);
        websocket_ = {};
        websocket->applyTo(websocket_);
        bodyFileNames_.clear();
        for (const auto& [uuid, entry] : history_) nameBodyFiles(uuid, entry.get());
        historyBroken_ = false;
    });
    changeCount_ = savedChangeCount_ = 0;
}

void Document::removeUnnamedBodies(const std::set<std::string>& named, const std::string& shown) {
    if (cacheFD_ < 0) return;
    // A descriptor of its own for the listing, so that "cache/"'s stays as it was.
    const int listing = ::openat(cacheFD_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* folder = ::fdopendir(listing);
    if (!folder) {
        ::close(listing);
        return;
    }
    std::vector<std::string> unnamed;
    while (const dirent* child = ::readdir(folder)) {
        const std::string name = child->d_name;
        if (isBodyName(name) && !named.contains(name)) unnamed.push_back(name);
    }
    ::closedir(folder);
    std::size_t files = 0;
    std::uint64_t bytes = 0;
    for (const auto& name : unnamed) {
        // Regular files only: a link, a pipe or a folder of that name is not the project's doing.
        struct stat info {};
        if (::fstatat(cacheFD_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlinkat(cacheFD_, name.c_str(), 0) != 0) continue;
        ++files;
        bytes += static_cast<std::uint64_t>(info.st_size);
    }
    if (files == 0) return;
    ::fsync(cacheFD_);
    std::fprintf(stderr, "%s: %s: removed %zu body %s that no exchange names (%llu bytes)\n", program_invocation_short_name,
                 shown.c_str(), files, files == 1 ? "file" : "files", static_cast<unsigned long long>(bytes));
}

std::string Document::exchangesNotSavedText() const {
    const std::string count = exchangesNotSaved_ == 1 ? "1 exchange" : std::to_string(exchangesNotSaved_) + " exchanges";
    return count + " captured since the last save";
}

std::string Document::missingBodiesDescription() const {
    std::string text;
    if (interruptedSave_)
        text = "The project's last save was cut off before it finished: the project is as it was saved" +
               (interruptedSaveDate_.empty() ? std::string() : " at " + interruptedSaveDate_) +
               ", and what was captured after that is lost.";
    if (remadeCacheFolder_) {
        if (!text.empty()) text += " ";
        text += "The project's \"cache\" folder was missing and has been made again.";
    }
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
    // A save under way schedules the next itself when it ends, as one that is closing schedules none.
    if (autosaveScheduled_ || autosaving_ || savesUnderWay_ > 0 || closing_) return;
    autosaveScheduled_ = true;
    ui::MainQueue::shared().asyncAfter(std::max(autosaveDelay, nextAutosaveDelay_),
                                       [weak = weak_from_this(), generation = autosaveGeneration_] {
                                           auto self = weak.lock();
                                           if (self && self->autosaveGeneration_ == generation) self->autosave();
                                       });
}

void Document::cancelAutosave() {
    ++autosaveGeneration_;
    autosaveScheduled_ = false;
}

void Document::autosave() {
    autosaveScheduled_ = false;
    // Nothing changed since the last save that completed, or a save under way writes it: nothing to write.
    if (!hasUnsavedChanges() || !isOpen() || autosaving_ || savesUnderWay_ > 0 || closing_ || lockFD_ < 0) return;
    autosaving_ = true;
    const auto started = std::chrono::steady_clock::now();
    write([weak = weak_from_this(), started](std::optional<std::string> failure) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (auto self = weak.lock()) self->didAutosave(failure, seconds);
    });
}

void Document::didAutosave(const std::optional<std::string>& failure, double seconds) {
    autosaving_ = false;
    if (failure) {
        ++failedAutosaves_;
        nextAutosaveDelay_ = std::min(60.0, autosaveDelay * std::pow(2.0, failedAutosaves_));
        if (autosaveFailed) autosaveFailed(*failure);
        else
            std::fprintf(stderr, "%s: %s: the autosave failed: %s; trying again in %.0f s\n", program_invocation_short_name,
                         url_.filename().c_str(), failure->c_str(), nextAutosaveDelay_);
    } else {
        failedAutosaves_ = 0;
        nextAutosaveDelay_ = 4 * seconds;
    }
    if (hasUnsavedChanges() && isOpen() && lockFD_ >= 0) scheduleAutosave();
}

void Document::save(std::function<void(std::optional<std::string>)> completion) {
    // This save writes every change made so far: the autosave comes again only for a change made after it.
    cancelAutosave();
    write([weak = weak_from_this(), completion = std::move(completion)](std::optional<std::string> failure) {
        auto self = weak.lock();
        if (self && self->hasUnsavedChanges() && self->isOpen() && self->lockFD_ >= 0) self->scheduleAutosave();
        if (completion) completion(std::move(failure));
    });
}

namespace {

// "the project was not saved: No space left on device", "... its folder cannot be written (Read-only file
// system)", "... its folder was deleted while the project was open".
std::string saveFailureText(Document::SaveProblem problem, const std::string& reason) {
    if (problem == Document::SaveProblem::readOnly)
        return "the project was not saved: its folder cannot be written (" + reason + ")";
    return "the project was not saved: " + reason;
}

Document::SaveProblem problemOf(const std::exception& error) {
    if (dynamic_cast<const PackageRemoved*>(&error)) return Document::SaveProblem::removed;
    const auto* file = dynamic_cast<const fs::filesystem_error*>(&error);
    if (!file) return Document::SaveProblem::other;
    switch (file->code().value()) {
    case ENOSPC:
    case EDQUOT: return Document::SaveProblem::noRoom;
    case EROFS:
    case EACCES:
    case EPERM: return Document::SaveProblem::readOnly;
    default: return Document::SaveProblem::other;
    }
}

}  // namespace

void Document::write(std::function<void(std::optional<std::string>)> completion) {
    auto finish = [completion](std::optional<std::string> failure) {
        if (completion) completion(std::move(failure));
    };
    if (!project) return finish(DocumentError().what());
    auto snapshot = takeSnapshot();
    const auto count = changeCount_;
    ++savesUnderWay_;
    fileQueue_.async([self = shared_from_this(), snapshot = std::move(snapshot), count, finish]() mutable {
        std::optional<std::string> failure;
        std::string reason;
        bool wrote = false;
        std::size_t notKept = 0;
        SaveProblem problem = SaveProblem::none;
        try {
            self->completeSnapshot(*snapshot);
            const auto [left, why] = self->writeSnapshot(*snapshot);
            wrote = true;
            notKept = left;
            // Written, but not whole: the records say so, and the person is told; the next save tries again.
            if (left > 0)
                failure = "the project was saved without " + bodiesText(left) + " that could not be kept: " + why;
        } catch (const std::exception& error) {
            problem = problemOf(error);
            reason = failureText(error);
            failure = saveFailureText(problem, reason);
        }
        self->returnHistory(*snapshot);
        snapshot.reset();
        // A package renamed while open is written where it is now: the document takes its new name.
        std::optional<fs::path> moved;
        if (wrote && self->packageFD_ >= 0) {
            if (auto now = currentPath(self->packageFD_); now && now != self->packagePath_) moved = self->packagePath_ = now;
        }
        dispatch::asyncOnMain([self, count, failure, reason, wrote, notKept, problem, moved, finish,
                               unsaved = self->unsavedExchanges_.size(), resync = self->historyBroken_] {
            // The queue's copy of the history could not follow: the next snapshot hands it all of it.
            if (resync) {
                self->historyFollows_ = 0;
                self->websocketFollows_ = {};
            }
            --self->savesUnderWay_;
            self->lastSaveWrote_ = wrote;
            self->lastSaveBodiesNotKept_ = notKept;
            self->lastSaveProblem_ = problem;
            self->lastSaveReason_ = reason;
            self->exchangesNotSaved_ = unsaved;
            if (moved) self->url_ = *moved;
            if (!failure) self->savedChangeCount_ = std::max(self->savedChangeCount_, count);
            finish(failure);
        });
    });
}

std::shared_ptr<Document::Snapshot> Document::takeSnapshot() {
    // The snapshot is all the main thread does, and its cost does not grow with the history: the project but
    // its history and WebSocket history, copied, the entries changed since the last snapshot, shared (an entry is
    // never changed in place), and the WebSocket messages and channels changed since then, copied. The
    // file-access queue keeps its own copies of both histories up to date with them.
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->websocket = project->takeWebsocketChanges(websocketFollows_);
    // A snapshot that fails from here on never reaches the queue: its next one takes the WebSocket history whole.
    auto entries = std::move(project->history.entries);
    try {
        snapshot->project = std::make_shared<Project>(project->copyApartFromWebsocket());
    } catch (...) {
        project->history.entries = std::move(entries);
        websocketFollows_ = {};
        throw;
    }
    project->history.entries = std::move(entries);
    try {
        snapshot->changes = project->history.entries.takeChanges(historyFollows_);
    } catch (...) {
        websocketFollows_ = {};
        throw;
    }
    return snapshot;
}

void Document::completeSnapshot(Snapshot& snapshot) {
    if (historyBroken_ && (!snapshot.changes.whole || !snapshot.websocket.whole))
        throw std::runtime_error("the copy of the history being saved is out of date; the next save takes it whole");
    try {
        historyBroken_ = true;
        // The exchanges no written "project.plist" holds: those new to the queue's copy, until a save writes.
        auto& changes = snapshot.changes;
        if (changes.whole) {
            std::unordered_set<foundation::UUID> unsaved;
            for (const auto& [uuid, entry] : changes.all)
                if (!history_.contains(uuid) || unsavedExchanges_.contains(uuid)) unsaved.insert(uuid);
            unsavedExchanges_ = std::move(unsaved);
        }
        if (changes.whole) {
            bodyFileNames_.clear();
            for (const auto& [uuid, entry] : changes.all) nameBodyFiles(uuid, entry.get());
        }
        for (const auto& [uuid, entry] : changes.entries) {
            if (!entry) unsavedExchanges_.erase(uuid);
            nameBodyFiles(uuid, entry.get());
        }
        // An entry the copy did not hold is an exchange new to it.
        snapshot.changes.applyTo(history_, [this](const foundation::UUID& uuid) { unsavedExchanges_.insert(uuid); });
        snapshot.websocket.applyTo(websocket_);
        // Lent, not copied: a copy of a large history's map cost as much as encoding what changed in it.
        snapshot.project->history.entries = EntryMap(std::move(history_));
        snapshot.project->lendWebsocket(std::move(websocket_));
        snapshot.holdsHistory = true;
    } catch (...) {
        snapshot.project.reset();
        throw;
    }
}

void Document::nameBodyFiles(const foundation::UUID& uuid, const Entry* entry) {
    std::vector<std::string> names;
    if (entry) bodyFileNames(*entry, names);
    if (names.empty()) bodyFileNames_.erase(uuid);
    else bodyFileNames_.insert_or_assign(uuid, std::move(names));
}

std::set<std::string> Document::indexedBodyFiles() const {
    std::set<std::string> names;
    for (const auto& [uuid, named] : bodyFileNames_) names.insert(named.begin(), named.end());
    return names;
}

void Document::returnHistory(Snapshot& snapshot) noexcept {
    if (!snapshot.holdsHistory) return;
    snapshot.holdsHistory = false;
    if (!snapshot.project) return;
    history_ = snapshot.project->history.entries.takeStorage();
    websocket_ = snapshot.project->takeWebsocket();
    for (auto& [uuid, entry] : snapshot.replaced) history_.insert_or_assign(uuid, std::move(entry));
    snapshot.replaced.clear();
    historyBroken_ = false;
}

std::pair<std::size_t, std::string> Document::writeSnapshot(Snapshot& taken) {
    Project& snapshot = *taken.project;
    // The snapshot's history is the queue's copy, lent to it: the names kept beside that copy are its names.
    std::set<std::string> named = indexedBodyFiles();
    std::string why;
    // Bodies that could not come in are tried again: room may have been made since.
    bodyFiles_.retryFailed(named, [this](const fs::path& source, const std::string& name) { return takeIn(source, name); }, why);
    const std::set<std::string> missing = bodyFiles_.notKept(named, why);
    const std::size_t notKept = missing.empty() ? 0 : markNotKept(snapshot, missing, &taken.replaced);
    // Through the folder the document holds, wherever it is now; a "project.plist" gone from it is written anew.
    if (packageFD_ < 0) throw DocumentError();
    if (isRemoved(packageFD_)) throw PackageRemoved();
    const fs::path shown = packagePath_.value_or(fs::path("project")) / "project.plist";
    try {
        foundation::DurableReplacement replacement(packageFD_, "project.plist", shown);
        writeProject(snapshot, replacement);
        replacement.commit();
    } catch (const fs::filesystem_error&) {
        if (isRemoved(packageFD_)) throw PackageRemoved();
        throw;
    }
    unsavedExchanges_.clear();
    for (const auto& name : missing) named.erase(name);
    const std::set<std::string> removals = bodyFiles_.saved(std::move(named));
    // Only names of bodies, only inside "cache/": a link there is removed itself, never followed.
    if (cacheFD_ >= 0 && !removals.empty()) {
        for (const auto& name : removals) ::unlinkat(cacheFD_, name.c_str(), 0);
        ::fsync(cacheFD_);
    }
    return {notKept, why};
}

bool Document::giveUpLargestUnsavedImport() {
    if (cacheFD_ < 0) return false;
    std::optional<std::string> largest;
    off_t largestSize = -1;
    for (const auto& name : bodyFiles_.unsavedImports()) {
        struct stat info {};
        if (::fstatat(cacheFD_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        if (info.st_size > largestSize) {
            largestSize = info.st_size;
            largest = name;
        }
    }
    if (!largest) return false;
    ::unlinkat(cacheFD_, largest->c_str(), 0);
    ::fsync(cacheFD_);
    bodyFiles_.giveUp(*largest);
    return true;
}

std::optional<std::string> Document::saveAndWait() {
    std::optional<std::string> failure;
    bool saved = false;
    save([&failure, &saved](std::optional<std::string> result) {
        failure = std::move(result);
        saved = true;
    });
    fileQueue_.sync();
    // The save's completion comes back through the main queue.
    while (!saved) dispatch::pumpMain();
    return failure;
}

std::optional<std::string> Document::close(bool saving) {
    std::optional<std::string> failure;
    bool closed = false;
    close(saving, [&failure, &closed](std::optional<std::string> result) {
        failure = std::move(result);
        closed = true;
    });
    // Each step hands the next to the file-access queue or to the main queue.
    while (!closed) {
        fileQueue_.sync();
        dispatch::pumpMain();
    }
    return failure;
}

void Document::close(bool saving, std::function<void(std::optional<std::string>)> completion) {
    // The close's own save writes what the autosave would have.
    closing_ = true;
    cancelAutosave();
    if (!saving || !isOpen() || !hasUnsavedChanges()) return finishClosing(std::nullopt, std::move(completion));
    save([self = shared_from_this(), completion = std::move(completion)](std::optional<std::string> failure) mutable {
        self->closeAfterSave(std::move(failure), std::move(completion));
    });
}

void Document::closeAfterSave(std::optional<std::string> failure, std::function<void(std::optional<std::string>)> completion) {
    // Room for the records: the bodies this opening took in that no saved record names go, largest first, until
    // "project.plist" fits (their records then say they were not kept). A folder that takes no writes or is gone
    // has no room to make.
    if (failure && !lastSaveWrote_ && lastSaveProblem_ != SaveProblem::readOnly && lastSaveProblem_ != SaveProblem::removed) {
        fileQueue_.async([self = shared_from_this(), why = lastSaveReason_, failure = std::move(failure),
                          completion = std::move(completion)]() mutable {
            self->bodyFiles_.giveUpBecause(why);
            const bool freed = self->giveUpLargestUnsavedImport();
            dispatch::asyncOnMain([self, freed, failure = std::move(failure), completion = std::move(completion)]() mutable {
                if (!freed) return self->closeWith(std::move(failure), std::move(completion));
                self->save([self, completion = std::move(completion)](std::optional<std::string> again) mutable {
                    self->closeAfterSave(std::move(again), std::move(completion));
                });
            });
        });
        return;
    }
    closeWith(std::move(failure), std::move(completion));
}

void Document::closeWith(std::optional<std::string> failure, std::function<void(std::optional<std::string>)> completion) {
    // Whole exchanges that no save could keep are named as such.
    if (failure && !lastSaveWrote_ && exchangesNotSaved_ > 0)
        *failure += "; " + exchangesNotSavedText() + (exchangesNotSaved_ == 1 ? " is" : " are") + " lost";
    finishClosing(std::move(failure), std::move(completion));
}

void Document::finishClosing(std::optional<std::string> failure, std::function<void(std::optional<std::string>)> completion) {
    // After every file work queued so far, and the main queue's answers to it.
    fileQueue_.async([self = shared_from_this(), failure = std::move(failure), completion = std::move(completion)]() mutable {
        // Bodies that never came in are the capture's leftovers in the shared data folder: the records say so.
        for (const auto& [name, source] : self->bodyFiles_.takeFailed()) {
            std::error_code ignored;
            fs::remove(source, ignored);
        }
        self->removeUnsavedImports();
        // A package renamed since the last save is where its data is now, saved or not.
        std::optional<fs::path> movedTo;
        if (auto now = self->packageFD_ >= 0 ? currentPath(self->packageFD_) : std::nullopt; now && now != self->packagePath_)
            movedTo = now;
        if (self->cacheFD_ >= 0) ::close(self->cacheFD_);
        self->cacheFD_ = -1;
        if (self->packageFD_ >= 0) ::close(self->packageFD_);
        self->packageFD_ = -1;
        dispatch::asyncOnMain([self, movedTo, failure = std::move(failure), completion = std::move(completion)]() mutable {
            if (movedTo) self->url_ = *movedTo;
            if (self->lockFD_ >= 0) {
                ::close(self->lockFD_);
                self->lockFD_ = -1;
            }
            if (completion) completion(std::move(failure));
        });
    });
}

void Document::performAsynchronousFileAccess(std::function<void()> work) { fileQueue_.async(std::move(work)); }

void Document::readCacheFile(const std::string& name,
                             const std::function<void(std::optional<foundation::Data>)>& completion) {
    readCacheFile(name, foundation::Data(), completion);
}

void Document::readCacheFile(const std::string& name, foundation::Data prefix,
                             const std::function<void(std::optional<foundation::Data>)>& completion) {
    if (cacheFD_ < 0 || !isBodyName(name) || bodyFiles_.isRemoved(name)) return completion(std::nullopt);
    const int fd = openRegularFile(cacheFD_, name.c_str());
    if (fd < 0) return completion(std::nullopt);
    auto bytes = readAll(fd, std::move(prefix));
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

std::optional<std::string> Document::importCacheFile(const fs::path& source) {
    const std::string name = source.filename().string();
    if (!isBodyName(name) || cacheFD_ < 0) return std::nullopt;
    auto failure = takeIn(source, name);
    if (!failure) {
        bodyFiles_.cameIn(name);
        return std::nullopt;
    }
    bodyFiles_.failedToTakeIn(name, source);
    const std::string text = "the body " + name + " could not be copied into the project's cache folder: " + *failure;
    dispatch::asyncOnMain([weak = weak_from_this(), text] {
        auto self = weak.lock();
        if (!self) return;
        if (self->bodyCopyFailed) self->bodyCopyFailed(text);
        else std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, self->url_.filename().c_str(), text.c_str());
    });
    return text;
}

std::optional<std::string> Document::takeIn(const fs::path& source, const std::string& name) {
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) return errorText(errno);
    if (!S_ISREG(info.st_mode)) return std::string("not a regular file");
    // A rename keeps the bytes where they are; across file systems the file is copied in pieces.
    if (::renameat(AT_FDCWD, source.c_str(), cacheFD_, name.c_str()) == 0) {
        ::fchmodat(cacheFD_, name.c_str(), 0600, 0);
        ::fsync(cacheFD_);
        syncDirectory(source.parent_path());
    } else {
        if (const int error = copyDurably(AT_FDCWD, source.c_str(), cacheFD_, name)) return errorText(error);
        ::fsync(cacheFD_);
        std::error_code ignored;
        fs::remove(source, ignored);
    }
    bodyFiles_.tookIn(name);
    return std::nullopt;
}

void Document::saveCopy(const fs::path& folder, std::function<void(std::variant<fs::path, std::string>)> completion) {
    auto finish = [completion](std::variant<fs::path, std::string> result) {
        if (completion) completion(std::move(result));
    };
    if (!project) return finish(std::string(DocumentError().what()));
    auto taken = takeSnapshot();
    fileQueue_.async([self = shared_from_this(), taken, folder, finish, packageName = url_.filename(), stem = url_.stem().string()] {
        std::variant<fs::path, std::string> result;
        fs::path target = folder / packageName;
        std::error_code ignored;
        for (int n = 2; fs::exists(target, ignored) || fs::is_symlink(target, ignored); ++n)
            target = folder / (stem + " " + std::to_string(n) + ".tarn");
        bool made = false;
        int into = -1;
        try {
            self->completeSnapshot(*taken);
            const auto& snapshot = taken->project;
            if (!fs::is_directory(folder))
                throw fs::filesystem_error("copy", folder, std::make_error_code(std::errc::not_a_directory));
            fs::create_directory(target);
            made = true;
            ::chmod(target.c_str(), 0700);
            fs::create_directory(target / "cache");
            ::chmod((target / "cache").c_str(), 0700);
            into = ::open((target / "cache").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (into < 0) throw fs::filesystem_error("copy", target, std::error_code(errno, std::generic_category()));
            // Every body the records name: from "cache/", or from where a body that never came in still is.
            std::set<std::string> missing;
            for (const auto& name : namedBodyFiles(*snapshot)) {
                int error = 0;
                if (self->bodyFiles_.has(name)) error = copyDurably(self->cacheFD_, name.c_str(), into, name);
                else if (const fs::path* failed = self->bodyFiles_.failedSource(name))
                    error = copyDurably(AT_FDCWD, failed->c_str(), into, name);
                else missing.insert(name);
                if (error) throw fs::filesystem_error("copy", target, std::error_code(error, std::generic_category()));
            }
            ::fsync(into);
            markNotKept(*snapshot, missing, &taken->replaced);
            foundation::DurableReplacement replacement(target / "project.plist");
            writeProject(*snapshot, replacement);
            replacement.commit();
            syncDirectory(folder);
            result = target;
        } catch (const std::exception& error) {
            if (made) fs::remove_all(target, ignored);
            result = failureText(error);
        }
        self->returnHistory(*taken);
        if (into >= 0) ::close(into);
        dispatch::asyncOnMain([self, finish, result, resync = self->historyBroken_] {
            if (resync) {
                self->historyFollows_ = 0;
                self->websocketFollows_ = {};
            }
            finish(result);
        });
    });
}

void Document::removeUnsavedImports() {
    if (cacheFD_ < 0) return;
    bool removed = false;
    // Only names of bodies, only inside "cache/": a link there is removed itself, never followed.
    for (const auto& name : bodyFiles_.dropUnsavedImports()) removed = ::unlinkat(cacheFD_, name.c_str(), 0) == 0 || removed;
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
    bodyFiles_.remove(name);
}

void Document::removeAllCacheFiles() {
    bodyFiles_.removeAll();
}

bool Document::hasCacheFile(const std::string& name) const { return bodyFiles_.has(name); }

}  // namespace tarn
