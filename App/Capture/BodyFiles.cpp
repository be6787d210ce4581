#include "App/Capture/BodyFiles.h"

#include <utility>

namespace tarn {

void BodyFiles::reset(std::set<std::string> present, std::set<std::string> saved) {
    present_ = std::move(present);
    removals_.clear();
    saved_ = std::move(saved);
    imported_.clear();
    failed_.clear();
    givenUp_.clear();
}

void BodyFiles::remove(const std::string& name) {
    present_.erase(name);
    removals_.insert(name);
}

void BodyFiles::removeAll() {
    removals_.insert(present_.begin(), present_.end());
    present_.clear();
}

std::set<std::string> BodyFiles::saved(std::set<std::string> named) {
    saved_ = std::move(named);
    return std::exchange(removals_, {});
}

void BodyFiles::tookIn(const std::string& name) {
    present_.insert(name);
    removals_.erase(name);
    imported_.insert(name);
    givenUp_.erase(name);
}

const std::filesystem::path* BodyFiles::failedSource(const std::string& name) const {
    auto found = failed_.find(name);
    return found == failed_.end() ? nullptr : &found->second;
}

void BodyFiles::retryFailed(const std::set<std::string>& named, const TakeIn& takeIn, std::string& why) {
    for (auto failed = failed_.begin(); failed != failed_.end();) {
        if (!named.contains(failed->first)) {
            ++failed;
        } else if (auto failure = takeIn(failed->second, failed->first)) {
            if (why.empty()) why = *failure;
            ++failed;
        } else {
            failed = failed_.erase(failed);
        }
    }
}

std::set<std::string> BodyFiles::notKept(const std::set<std::string>& named, std::string& why) const {
    std::set<std::string> missing;
    for (const auto& [name, source] : failed_)
        if (named.contains(name)) missing.insert(name);
    for (const auto& name : givenUp_) {
        if (!named.contains(name)) continue;
        missing.insert(name);
        if (why.empty()) why = givenUpReason_;
    }
    return missing;
}

std::vector<std::string> BodyFiles::unsavedImports() const {
    std::vector<std::string> names;
    for (const auto& name : imported_)
        if (!saved_.contains(name) && !givenUp_.contains(name)) names.push_back(name);
    return names;
}

void BodyFiles::giveUp(const std::string& name) {
    present_.erase(name);
    imported_.erase(name);
    givenUp_.insert(name);
}

std::vector<std::string> BodyFiles::dropUnsavedImports() {
    std::vector<std::string> names;
    for (const auto& name : imported_) {
        if (saved_.contains(name)) continue;
        names.push_back(name);
        present_.erase(name);
        removals_.erase(name);
    }
    imported_.clear();
    return names;
}

}  // namespace tarn
