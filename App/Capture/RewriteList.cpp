#include "App/Capture/RewriteList.h"

#include <algorithm>
#include <atomic>
#include <string_view>

#include "App/Rules/PropertyListItems.h"

namespace tarn {

namespace {
constexpr std::string_view settingsKey = "rewrites";
}  // namespace

RewriteList::Identity RewriteList::nextIdentity() {
    static std::atomic<Identity> next{1};
    return next++;
}

RewriteList RewriteList::read(const Settings& settings, const Project* project) {
    if (!settings.rewritesUseProject()) return readSettings(settings);
    return project ? readProject(*project) : RewriteList{};
}

void RewriteList::write(Settings& settings, Project* project) const {
    if (!settings.rewritesUseProject()) writeSettings(settings);
    else if (project) writeProject(*project);
}

RewriteList RewriteList::readSettings(const Settings& settings) {
    RewriteList list;
    const auto stored = settings.preferences().object(settingsKey);
    const auto* items = stored ? stored->get<foundation::Array>() : nullptr;
    if (!items) return list;
    for (const foundation::Value& item : *items) {
        const auto* data = item.get<foundation::Data>();
        if (auto rule = data ? plist::decodeItem<Rewrite>(*data) : std::nullopt)
            list.rules_.push_back({std::move(*rule), nextIdentity()});
        else
            list.unreadable_.push_back({item, list.rules_.size()});
    }
    return list;
}

void RewriteList::writeSettings(Settings& settings) const {
    // A rule that cannot be written is left out, as the settings' own writer does.
    settings.preferences().setObject(settingsKey, merged([](const Rewrite& rule) -> std::optional<foundation::Value> {
                                         if (auto data = plist::encodeItem(rule)) return foundation::Value(std::move(*data));
                                         return std::nullopt;
                                     }));
}

RewriteList RewriteList::readProject(const Project& project) {
    RewriteList list;
    const auto& stored = project.storedRewrites();
    const auto* items = stored ? stored->get<foundation::Array>() : nullptr;
    if (!items) {
        for (const Rewrite& rule : project.rewrites()) list.rules_.push_back({rule, nextIdentity()});
        return list;
    }
    for (const foundation::Value& item : *items) {
        try {
            list.rules_.push_back({foundation::decode<Rewrite>(item), nextIdentity()});
        } catch (const foundation::DecodingError&) {
            list.unreadable_.push_back({item, list.rules_.size()});
        }
    }
    return list;
}

void RewriteList::writeProject(Project& project) const {
    if (unreadable_.empty()) {
        project.mutableRewrites() = rules();
        return;
    }
    project.setStoredRewrites(merged([](const Rewrite& rule) -> std::optional<foundation::Value> {
                                  return foundation::encode(rule);
                              }),
                              rules());
}

template <class Encode> foundation::Array RewriteList::merged(Encode encode) const {
    foundation::Array items;
    auto unreadable = unreadable_.begin();
    for (std::size_t index = 0; index <= rules_.size(); ++index) {
        for (; unreadable != unreadable_.end() && unreadable->position == index; ++unreadable)
            items.push_back(unreadable->item);
        if (index == rules_.size()) break;
        if (auto item = encode(rules_[index].rule)) items.push_back(std::move(*item));
    }
    return items;
}

std::optional<std::size_t> RewriteList::indexOf(Identity identity) const {
    for (std::size_t index = 0; index < rules_.size(); ++index)
        if (rules_[index].identity == identity) return index;
    return std::nullopt;
}

std::vector<Rewrite> RewriteList::rules() const {
    std::vector<Rewrite> rules;
    rules.reserve(rules_.size());
    for (const Rule& rule : rules_) rules.push_back(rule.rule);
    return rules;
}

void RewriteList::shiftUnreadable(std::size_t from, std::ptrdiff_t by) {
    for (Unreadable& item : unreadable_)
        if (item.position >= from) item.position = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(item.position) + by);
}

RewriteList::Identity RewriteList::insert(Rewrite rule, std::size_t index) {
    index = std::min(index, rules_.size());
    const Identity identity = nextIdentity();
    rules_.insert(rules_.begin() + static_cast<std::ptrdiff_t>(index), {std::move(rule), identity});
    shiftUnreadable(index, 1);
    return identity;
}

void RewriteList::remove(std::size_t index) {
    if (index >= rules_.size()) return;
    rules_.erase(rules_.begin() + static_cast<std::ptrdiff_t>(index));
    shiftUnreadable(index + 1, -1);
}

void RewriteList::removeAll() {
    rules_.clear();
    unreadable_.clear();
}

void RewriteList::move(std::size_t from, std::size_t to) {
    if (from >= rules_.size()) return;
    Rule rule = std::move(rules_[from]);
    rules_.erase(rules_.begin() + static_cast<std::ptrdiff_t>(from));
    shiftUnreadable(from + 1, -1);
    to = std::min(to, rules_.size());
    rules_.insert(rules_.begin() + static_cast<std::ptrdiff_t>(to), std::move(rule));
    shiftUnreadable(to, 1);
}

}  // namespace tarn
