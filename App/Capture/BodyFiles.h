#pragma once
// The body files of a project package's "cache/" that its document answers for, by name (a body's UUID text):
// which the package holds, which go at the next save, which "project.plist" names as last read or written,
// which this opening took in, which could not come in (and where they still are), and which a close gave up to
// make room. Names only: the document does the file work, on its file-access queue, where this lives too.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarn {

class BodyFiles {
public:
    // At an open: the bodies "cache/" holds that the project names, and those "project.plist" names. Everything
    // of an opening before is forgotten.
    void reset(std::set<std::string> present, std::set<std::string> saved);

    // Whether the package holds the body and keeps it at the next save.
    bool has(const std::string& name) const { return present_.contains(name); }
    // Whether the body goes at the next save (nothing then reads it).
    bool isRemoved(const std::string& name) const { return removals_.contains(name); }
    // One body, or every body the package holds, goes at the next save.
    void remove(const std::string& name);
    void removeAll();
    // A save wrote "project.plist": it names `named`; answers the bodies to remove now, which no longer wait.
    std::set<std::string> saved(std::set<std::string> named);

    // A body file taken into "cache/" by this opening.
    void tookIn(const std::string& name);
    // A body that could not be taken in, and where it still is; one that came in at last.
    void failedToTakeIn(const std::string& name, std::filesystem::path source) { failed_[name] = std::move(source); }
    void cameIn(const std::string& name) { failed_.erase(name); }
    // Where a body that could not come in still is; none for any other.
    const std::filesystem::path* failedSource(const std::string& name) const;
    // The bodies that could not come in and that `named` names are tried again with `takeIn` (which answers a
    // failure's description); `why` (when empty) takes the first failure.
    using TakeIn = std::function<std::optional<std::string>(const std::filesystem::path&, const std::string&)>;
    void retryFailed(const std::set<std::string>& named, const TakeIn& takeIn, std::string& why);
    // The bodies that never came in, forgotten: where they still are, by name.
    std::map<std::string, std::filesystem::path> takeFailed() { return std::exchange(failed_, {}); }

    // Of `named`, the bodies a save writes no file for: those that could not come in and those given up. `why`
    // (when empty) takes the reason a body was given up.
    std::set<std::string> notKept(const std::set<std::string>& named, std::string& why) const;
    // The bodies this opening took in that no saved "project.plist" names and that were not given up.
    std::vector<std::string> unsavedImports() const;
    // A close gives up a body it took in to make room (its file is gone), for the reason the save failed (the
    // first reason given stays).
    void giveUp(const std::string& name);
    void giveUpBecause(const std::string& why) {
        if (givenUpReason_.empty()) givenUpReason_ = why;
    }
    // At the close: the bodies this opening took in that no saved "project.plist" names are forgotten (the
    // document removes their files); answers them.
    std::vector<std::string> dropUnsavedImports();

private:
    std::set<std::string> present_;
    std::set<std::string> removals_;
    std::set<std::string> saved_;
    std::set<std::string> imported_;
    std::map<std::string, std::filesystem::path> failed_;
    std::set<std::string> givenUp_;
    std::string givenUpReason_;
};

}  // namespace tarn
