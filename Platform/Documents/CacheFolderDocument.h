#pragma once
// A package folder read as a document: a worker thread serves as its serial file-access queue, and cache
// files are read from "<package>/cache/<name>". Names that could leave the cache folder are refused, and neither
// "cache" nor the file is read through a symbolic link.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "Platform/Documents/CacheFileAccess.h"

namespace documents {

class CacheFolderDocument final : public CacheFileAccess {
public:
    explicit CacheFolderDocument(std::filesystem::path package);
    // Runs the work already queued, then stops the queue.
    ~CacheFolderDocument() override;
    CacheFolderDocument(const CacheFolderDocument&) = delete;
    CacheFolderDocument& operator=(const CacheFolderDocument&) = delete;

    void performAsynchronousFileAccess(std::function<void()> work) override;
    void readCacheFile(const std::string& name,
                       const std::function<void(std::optional<foundation::Data>)>& completion) override;
    using CacheFileAccess::readCacheFile;

private:
    void run();

    std::filesystem::path package_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace documents
