#pragma once
// What loading a body file needs of a project document. The document runs file work on its own serial
// file-access queue; inside that work it reads a child of the package's "cache" folder by name.

#include <functional>
#include <optional>
#include <string>

#include "Platform/Foundation/Value.h"

namespace documents {

class CacheFileAccess {
public:
    virtual ~CacheFileAccess() = default;

    // Runs `work` later on the document's file-access queue, after the file work queued before it.
    virtual void performAsynchronousFileAccess(std::function<void()> work) = 0;

    // Calls `completion` once, at once and on the calling queue, with the contents of the regular file of
    // that name in the "cache" folder, or with nothing when there is no such folder, file or regular file.
    virtual void readCacheFile(const std::string& name,
                               const std::function<void(std::optional<foundation::Data>)>& completion) = 0;

    // The same, with the file's contents after `prefix` in one buffer (a message's head before its body), or
    // nothing. A document that reads the file straight after the prefix spares a large body a copy.
    virtual void readCacheFile(const std::string& name, foundation::Data prefix,
                               const std::function<void(std::optional<foundation::Data>)>& completion) {
        readCacheFile(name, [&](std::optional<foundation::Data> contents) {
            if (!contents) return completion(std::nullopt);
            prefix.insert(prefix.end(), contents->begin(), contents->end());
            completion(std::move(prefix));
        });
    }
};

}  // namespace documents
