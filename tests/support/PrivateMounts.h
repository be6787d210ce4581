#pragma once
// Real file systems that fail, for tests of failed writes: a small tmpfs is a full disk, a read-only bind mount a
// folder that cannot be written. The mounts live in a mount namespace of the test's own (root only), entered
// by the calling thread; threads started after it (a document's file queue) share it. CTest runs each test in
// a process of its own, so nothing outlives the test.

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace tarn::test {

// Why mounts of the test's own cannot be made here, or nothing.
inline std::optional<std::string> enterPrivateMounts() {
    static std::optional<std::string> problem = [] () -> std::optional<std::string> {
        if (::geteuid() != 0) return std::string("needs root for a mount namespace");
        if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("making mounts private: ") + std::strerror(errno);
        return std::nullopt;
    }();
    return problem;
}

// A tmpfs of SIZE ("1m") on FOLDER (made when missing); the failure's description otherwise.
inline std::optional<std::string> mountTmpfs(const std::filesystem::path& folder, const std::string& size) {
    if (auto problem = enterPrivateMounts()) return problem;
    std::filesystem::create_directories(folder);
    const std::string options = "size=" + size + ",mode=0700";
    if (::mount("tarnwick-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return std::strerror(errno);
    return std::nullopt;
}

// FOLDER becomes read-only in place (a read-only bind mount of itself, which root respects too).
inline std::optional<std::string> makeReadOnly(const std::filesystem::path& folder) {
    if (auto problem = enterPrivateMounts()) return problem;
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return std::strerror(errno);
    return std::nullopt;
}

// Takes a mount away again (lazily: open files keep what they hold).
inline void unmount(const std::filesystem::path& folder) { ::umount2(folder.c_str(), MNT_DETACH); }

}  // namespace tarn::test
