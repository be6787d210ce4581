#pragma once
// The match-and-replace rules of one store as the screens edit them: the settings' "rewrites" (one binary
// property-list data item per rule) or the rules saved in a project.
//
// Every readable rule carries an identity that stays with it for as long as the list lives, so an editor finds
// its rule again after rules were inserted, moved or deleted around it. Items this version cannot read are
// not shown; they keep their place among the rules and are written back unchanged.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "App/Capture/Project.h"
#include "App/Rules/Rewrite.h"
#include "App/Rules/Settings.h"
#include "Platform/Foundation/Value.h"

namespace tarn {

class RewriteList {
public:
    using Identity = std::uint64_t;

    // The store that "rewritesUseProject" selects; without a project the project store reads as empty.
    static RewriteList read(const Settings& settings, const Project* project);
    // Writes the list to the store that "rewritesUseProject" selects; without a project nothing is written.
    void write(Settings& settings, Project* project) const;

    // The settings' store; a value that is not a list reads as empty and is replaced by the next write.
    static RewriteList readSettings(const Settings& settings);
    void writeSettings(Settings& settings) const;
    // A project's store.
    static RewriteList readProject(const Project& project);
    void writeProject(Project& project) const;

    // The readable rules, in list order.
    std::size_t size() const { return rules_.size(); }
    bool empty() const { return rules_.empty(); }
    const Rewrite& at(std::size_t index) const { return rules_.at(index).rule; }
    Rewrite& at(std::size_t index) { return rules_.at(index).rule; }
    Identity identity(std::size_t index) const { return rules_.at(index).identity; }
    std::optional<std::size_t> indexOf(Identity identity) const;
    std::vector<Rewrite> rules() const;
    std::size_t unreadableCount() const { return unreadable_.size(); }

    // Inserts before the rule now at `index` (at the end when `index` is the size); returns the new identity.
    Identity insert(Rewrite rule, std::size_t index);
    void remove(std::size_t index);
    // Empties the list, unreadable items included.
    void removeAll();
    // Takes the rule out and puts it back at `to`, counted in the list without it.
    void move(std::size_t from, std::size_t to);

private:
    struct Rule {
        Rewrite rule;
        Identity identity;
    };
    // An item that did not decode, and the number of readable rules stored before it.
    struct Unreadable {
        foundation::Value item;
        std::size_t position;
    };
    static Identity nextIdentity();
    // Every item in stored order: the readable ones encoded by `encode`, the others as they were read.
    template <class Encode> foundation::Array merged(Encode encode) const;
    // Keeps the unreadable items in front of the rule that followed them.
    void shiftUnreadable(std::size_t from, std::ptrdiff_t by);

    std::vector<Rule> rules_;
    std::vector<Unreadable> unreadable_;
};

}  // namespace tarn
