#pragma once
// The interface layer's tree as the web client draws it: every node of a window by identity, with the toolkit
// class the client draws it as (screens report their own class names, so the client cannot tell a split
// controller from its kind), its properties and its children. Two snapshots give a patch: the nodes added and
// removed, the properties changed key by key and the children lists changed, by identity.
//
// Main thread only: taking a snapshot reads the nodes.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Foundation/Value.h"
#include "Platform/UI/Node.h"
#include "Platform/UI/Window.h"

namespace webui {

using NodeID = std::uint64_t;

struct NodeRecord {
    std::string kind;  // the node's own class name
    std::string draw;  // the toolkit class it is drawn as
    foundation::Object props;
    std::vector<NodeID> children;
    NodeID controller = 0;  // for a controller's root view: the controller's node
    ui::Weak<ui::Node> node;
};

struct Snapshot {
    NodeID root = 0;
    std::unordered_map<NodeID, NodeRecord> nodes;
    // Rendered HTML of web views by node, kept out of the properties: the client loads it into a sandboxed
    // frame from the server.
    std::map<NodeID, std::string> pages;

    const NodeRecord* find(NodeID id) const;
    // The live node of a record; null when the node is gone.
    ui::Node* node(NodeID id) const;
};

// The toolkit class a node is drawn as.
std::string drawKind(const ui::Node& node);

// The window's tree, with the application's main menu as a node of its own (`mainMenu` in the reset). The window
// is laid out first, so that the frames drawn are those of its present content.
std::shared_ptr<const Snapshot> takeSnapshot(ui::Window& window);

// The whole snapshot: {"type": "reset", "root", "nodes": [...]}.
foundation::Value encodeReset(const Snapshot& snapshot);
// What changed from `before` to `after`: {"type": "patch", "add", "remove", "set", "children", "root"}; none
// when nothing did.
std::optional<foundation::Value> encodePatch(const Snapshot& before, const Snapshot& after);

// Colours by name in light and dark ({"light": {name: [r, g, b, a]}, "dark": {...}}), for the client to resolve
// the colour names of the properties.
foundation::Value encodePalette();

}  // namespace webui
