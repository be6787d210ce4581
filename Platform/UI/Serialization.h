#pragma once
// The node tree as data: {"id", "kind", "properties", "children"} for every node, depth first. A controller's root
// view carries its controller ("controller": id, kind, properties and the controller's own nodes such as its
// navigation item or an alert's actions). A node met twice is written the second time as {"ref": id}.

#include <string>

#include "Platform/Foundation/Value.h"
#include "Platform/UI/Node.h"

namespace ui {

foundation::Value serialize(const Node& node);
std::string serializeToJSON(const Node& node, bool prettyPrinted = false);

}  // namespace ui
