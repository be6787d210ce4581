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
#include <stdexcept>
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
    // Nodes reached from this one that are no children of it (a controller's toolbar items).
    std::vector<NodeID> reached;
    NodeID rootView = 0;  // for a controller reached from its root view: that view
    // Encoded again on every frame: its class does not mark all it draws, or it draws what other objects hold.
    bool everyFrame = false;
    bool untracked = false;  // of a class that does not mark what it draws
    // For a class that marks all it draws itself but also draws what other objects hold (a collection's items,
    // the back title): those properties as last encoded, which a frame compares before encoding it again.
    foundation::Object derived;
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

// A window's tree kept from frame to frame: each frame encodes only the nodes marked since the last
// (`ui::ChangeLog`), and those whose kind is encoded on every frame, against what the tree holds of them. Subtrees
// that became reachable are taken whole, those no longer reachable are dropped. Nothing is laid out or encoded
// when nothing was marked and every node on screen tracks its changes.
//
// With the frame check on (`setFrameCheck`, or TARNWICK_CHECK_FRAMES=1 in the environment), each frame also takes
// the whole snapshot and throws FrameCheckFailure, naming the node and the property, where the two differ.
class TrackedTree {
public:
    explicit TrackedTree(ui::Window& window);
    ~TrackedTree();
    TrackedTree(const TrackedTree&) = delete;
    TrackedTree& operator=(const TrackedTree&) = delete;

    ui::Window* window() const { return window_.get(); }
    // Brings the tree up to date; what changed since the last frame ({"type": "patch", ...} as encodePatch gives
    // it), none when nothing did. The first frame takes the whole tree and returns none: send it as a reset.
    std::optional<foundation::Value> frame();
    // Whether the next frame has anything to look at: a node marked, layout asked for, a node on screen of a class
    // that does not mark, or the first tree still to take. A frame when it has not encodes nothing.
    bool due() const;
    // The tree as of the last frame (taken on first use).
    const Snapshot& snapshot();
    // Nodes encoded by the last frame, and whether it laid the window out, for benchmarks and tests.
    std::size_t lastEncoded() const { return lastEncoded_; }
    bool lastLaidOut() const { return lastLaidOut_; }

private:
    std::optional<foundation::Value> update(ui::Window& window);
    ui::Weak<ui::Window> window_;
    ui::ChangeLog::Reader reader_;
    Snapshot snapshot_;
    bool taken_ = false;
    std::size_t lastEncoded_ = 0;
    bool lastLaidOut_ = false;
    std::vector<NodeID> everyFrame_;
    std::size_t untracked_ = 0;
    // How many records lead to each node (as a child, a controller or a reached node): a node no record leads to
    // any more is dropped, with what only it led to.
    std::unordered_map<NodeID, std::uint32_t> references_;
    void countReferences(const NodeRecord& record, int by, std::vector<NodeID>* unreferenced);
};

struct FrameCheckFailure : std::logic_error {
    using std::logic_error::logic_error;
};
void setFrameCheck(bool on);
bool frameCheck();
// Throws FrameCheckFailure naming the first node and property where `tracked` differs from `walked`.
void compareSnapshots(const Snapshot& tracked, const Snapshot& walked);

// The whole snapshot: {"type": "reset", "root", "nodes": [...]}.
foundation::Value encodeReset(const Snapshot& snapshot);
// What changed from `before` to `after`: {"type": "patch", "add", "remove", "set", "children", "root"}; none
// when nothing did.
std::optional<foundation::Value> encodePatch(const Snapshot& before, const Snapshot& after);

// Colours by name in light and dark ({"light": {name: [r, g, b, a]}, "dark": {...}}), for the client to resolve
// the colour names of the properties.
foundation::Value encodePalette();

}  // namespace webui
