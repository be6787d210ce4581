#pragma once
// Replacing a file durably, the one way every writer of the program replaces a file. The new contents go to a
// temporary file of a fresh name beside the target, created exclusively and never through a link
// (O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC); every byte is written (a write interrupted by a signal goes on);
// the file is synced, renamed over the target, and the folder is synced. Whoever reads the target, also after a
// crash or a power cut, finds the old contents or the new ones, never a part of them; a link standing at the
// target is replaced, never followed. A failure removes the temporary file and throws
// std::filesystem::filesystem_error holding the errno of the step that failed and the target's path.
//
// The work can be done relative to a folder's descriptor, so that a folder renamed meanwhile is still the one
// written into.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace foundation {

class DurableReplacement {
public:
    // Replaces `name` (one path component) in the folder open as `folder`; `shown` names the target in errors.
    // Creates the temporary file at once.
    DurableReplacement(int folder, std::string name, std::filesystem::path shown, mode_t mode = 0600);
    // Replaces the file at `target` (its folder is opened for the time of the replacement).
    explicit DurableReplacement(const std::filesystem::path& target, mode_t mode = 0600);
    // Removes the temporary file unless the replacement was committed.
    ~DurableReplacement();
    DurableReplacement(const DurableReplacement&) = delete;
    DurableReplacement& operator=(const DurableReplacement&) = delete;

    void write(const void* bytes, std::size_t size);
    // The parts one after another, as few calls as the system allows.
    void write(std::span<const std::span<const std::uint8_t>> parts);
    std::size_t written() const { return written_; }
    // Syncs the file, renames it over the target and syncs the folder.
    void commit();

private:
    void create(mode_t mode);
    [[noreturn]] void fail(int error);
    void discard();

    int folder_ = -1;
    bool ownsFolder_ = false;
    int fd_ = -1;
    std::string name_;
    std::string temporary_;
    std::filesystem::path shown_;
    std::size_t written_ = 0;
    bool committed_ = false;
};

// The whole replacement of the file at `target`, or of `name` in the folder `folder`, with `size` bytes.
void replaceDurably(const std::filesystem::path& target, const void* bytes, std::size_t size, mode_t mode = 0600);
void replaceDurably(int folder, const std::string& name, const std::filesystem::path& shown, const void* bytes,
                    std::size_t size, mode_t mode = 0600);

// Whether `file` is the temporary file of a replacement of `name` ("." name "." 16 hexadecimal digits
// ".partial"), or of any file when `name` is empty.
bool isReplacementOf(const std::string& file, const std::string& name);
// Removes what replacements of `name` (of any file, when empty) in the folder left behind when the process
// stopped in their middle (a kill, a crash, a power cut); answers how many it removed.
std::size_t removeUnfinishedReplacements(int folder, const std::string& name = {});

// For tests: called at each step of every replacement in the process, with the target's name and the bytes
// written so far. An answer other than 0 is taken as the errno of that step, as if the system had answered it
// (EINTR at `writing` is an interrupted write). `writing` comes before each write call; a call writes at most
// 1 MiB.
enum class ReplacementStep { created, writing, written, synced, renamed };
using ReplacementHook = std::function<int(ReplacementStep, const std::string& name, std::size_t written)>;
void setReplacementHook(ReplacementHook hook);

}  // namespace foundation
