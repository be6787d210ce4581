#include "Platform/UI/Node.h"

#include <iostream>

namespace ui {

namespace {
std::uint64_t nextIdentity = 1;
std::vector<std::string> deinits;
}  // namespace

Node::Node() : identity_(nextIdentity++), liveness_(std::make_shared<Liveness>(Liveness{this})) {}

Node::~Node() { liveness_->node = nullptr; }

void Node::encodeProperties(foundation::Object&) const {}

void printDeinit(const std::string& className) {
    std::cout << "deinit " << className << std::endl;
    deinits.push_back(className);
}

const std::vector<std::string>& deinitRecord() { return deinits; }

void clearDeinitRecord() { deinits.clear(); }

}  // namespace ui
