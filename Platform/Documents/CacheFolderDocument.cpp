#include "Platform/Documents/CacheFolderDocument.h"

#include <fstream>
#include <iterator>

namespace documents {

CacheFolderDocument::CacheFolderDocument(std::filesystem::path package)
    : package_(std::move(package)), worker_([this] { run(); }) {}

CacheFolderDocument::~CacheFolderDocument() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void CacheFolderDocument::performAsynchronousFileAccess(std::function<void()> work) {
    {
        std::lock_guard guard(lock_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_all();
}

void CacheFolderDocument::run() {
    while (true) {
        std::function<void()> work;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
    }
}

void CacheFolderDocument::readCacheFile(const std::string& name,
                                        const std::function<void(std::optional<foundation::Data>)>& completion) {
    // A child's name is one path component.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        completion(std::nullopt);
        return;
    }
    const auto path = package_ / "cache" / name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
        completion(std::nullopt);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        completion(std::nullopt);
        return;
    }
    foundation::Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        completion(std::nullopt);
        return;
    }
    completion(std::move(bytes));
}

}  // namespace documents
