#include "Platform/UI/Node.h"

#include "Platform/UI/View.h"

#include <algorithm>
#include <iostream>

namespace ui {

namespace {
std::uint64_t nextIdentity = 1;
std::vector<std::string> deinits;
}  // namespace

Node::Node() : identity_(nextIdentity++), liveness_(std::make_shared<Liveness>(Liveness{this})) {}

Node::~Node() { liveness_->node = nullptr; }

void Node::encodeProperties(foundation::Object&) const {}

void Node::markChanged() const {
    ChangeLog::shared().mark(*this);
    didMark();
    const Node* owner = drawnBy_.get();
    if (!owner) {
        // A view inside one that another places (a bar item's custom view): that one places it again, with the
        // size its content now needs.
        if (const auto* view = dynamic_cast<const View*>(this)) {
            const View* root = view;
            while (const View* up = root->superview()) root = up;
            if (root != view) owner = root->drawnBy_.get();
        }
    }
    if (owner) {
        ChangeLog::shared().mark(*owner);
        owner->didMark();
    }
}

ChangeLog& ChangeLog::shared() {
    static ChangeLog log;
    return log;
}

ChangeLog::Reader ChangeLog::open() {
    const Reader reader = nextReader_++;
    readers_.emplace_back(reader, base_ + entries_.size());
    return reader;
}

void ChangeLog::close(Reader reader) {
    std::erase_if(readers_, [&](const auto& entry) { return entry.first == reader; });
    if (readers_.empty()) {
        base_ += entries_.size();
        entries_.clear();
    }
}

void ChangeLog::mark(const Node& node) {
    if (readers_.empty()) return;
    const std::uint64_t end = base_ + entries_.size();
    // Already logged where every reader will still read it.
    if (node.loggedAt_ > 0) {
        bool everyoneWillSee = true;
        for (const auto& [reader, position] : readers_) everyoneWillSee = everyoneWillSee && node.loggedAt_ - 1 >= position;
        if (everyoneWillSee) return;
    }
    entries_.emplace_back(const_cast<Node*>(&node));
    node.loggedAt_ = end + 1;
}

bool ChangeLog::pending(Reader reader) const {
    for (const auto& [id, position] : readers_) {
        if (id == reader) return position < base_ + entries_.size();
    }
    return false;
}

std::vector<Node*> ChangeLog::take(Reader reader) {
    std::vector<Node*> nodes;
    const std::uint64_t end = base_ + entries_.size();
    std::uint64_t oldest = end;
    for (auto& [id, position] : readers_) {
        if (id == reader) {
            for (std::uint64_t at = position; at < end; ++at) {
                // A node logged twice (for readers at different places) is taken at its last place.
                if (Node* node = entries_[at - base_].get(); node && node->loggedAt_ == at + 1) nodes.push_back(node);
            }
            position = end;
        }
        oldest = std::min(oldest, position);
    }
    if (oldest > base_) {
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(oldest - base_));
        base_ = oldest;
    }
    return nodes;
}

void printDeinit(const std::string& className) {
    std::cout << "deinit " << className << std::endl;
    deinits.push_back(className);
}

const std::vector<std::string>& deinitRecord() { return deinits; }

void clearDeinitRecord() { deinits.clear(); }

}  // namespace ui
