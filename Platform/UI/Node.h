#pragma once
// The base of everything the interface layer shows: a node with an identity, a kind, properties and children,
// so that the whole state of the interface can be serialised (see Serialization.h) and served to a renderer.
//
// Ownership follows the toolkit: a superview owns its subviews, a presenter its presented controller, a menu its
// elements. Back references (superview, parent, delegate, target) are `Weak`: they never keep their object alive
// and read as null once it is gone. `Weak` works inside constructors, where `weak_from_this` does not yet.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace ui {

class Node;

// The node's liveness token: shared by every Weak that points at it, cleared by the node's destructor.
struct Liveness {
    Node* node;
};

template <class T>
class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* object) : object_(object), token_(object ? object->liveness() : nullptr) {}
    Weak(const std::shared_ptr<T>& object) : Weak(object.get()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Weak(const Weak<U>& other) : Weak(static_cast<T*>(other.get())) {}

    T* get() const { return token_ && token_->node ? object_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // A strong reference for as long as the caller needs it; null when the object is gone.
    std::shared_ptr<T> lock() const;

    friend bool operator==(const Weak& a, const Weak& b) { return a.get() == b.get(); }
    friend bool operator==(const Weak& a, const T* b) { return a.get() == b; }

private:
    T* object_ = nullptr;
    std::shared_ptr<Liveness> token_;
};

class Node : public std::enable_shared_from_this<Node> {
public:
    Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node();

    // Process-wide, assigned in creation order and never reused: the same construction gives the same identities.
    std::uint64_t identity() const { return identity_; }
    // The toolkit's class name without its prefix ("Button", "TableViewCell"); screens report their own class.
    virtual std::string kind() const = 0;
    // The properties a renderer needs to draw this node, in a fixed order.
    virtual void encodeProperties(foundation::Object& properties) const;
    // The nodes drawn inside this one, in order.
    virtual std::vector<const Node*> childNodes() const { return {}; }

    const std::shared_ptr<Liveness>& liveness() const { return liveness_; }

    // Says that what this node shows changed (a property a renderer reads, or its children): a renderer that keeps
    // the tree (ChangeLog) encodes the node again. Properties held in `Tracked` fields mark on assignment;
    // structural changes mark the node whose children changed.
    void markChanged() const;
    // Told of each mark of this node (a view asks to be laid out again).
    virtual void didMark() const {}
    // Whether every property this node's class encodes marks it when it changes. Nodes of other classes are encoded
    // again on every frame a renderer takes; so are the kinds whose properties are read from other objects.
    virtual bool tracksChanges() const { return false; }
    // A node whose properties are drawn by another (a button's title label by the button) marks that one too.
    void setDrawnBy(const Node* owner) { drawnBy_ = Weak<Node>(const_cast<Node*>(owner)); }

    template <class T = Node>
    std::shared_ptr<T> sharedSelf() { return std::static_pointer_cast<T>(shared_from_this()); }

private:
    friend class ChangeLog;
    std::uint64_t identity_;
    std::shared_ptr<Liveness> liveness_;
    mutable std::uint64_t loggedAt_ = 0;  // one past the node's last place in the change log, 0 for none
    Weak<Node> drawnBy_;
};

// The nodes marked since each reader last looked. Marks cost nothing while no renderer reads them.
class ChangeLog {
public:
    static ChangeLog& shared();
    using Reader = std::uint64_t;
    // A reader sees every node marked after it opened.
    Reader open();
    void close(Reader reader);
    // The live nodes marked since the reader last took them, each once.
    std::vector<Node*> take(Reader reader);
    // Whether a node was marked since the reader last took them.
    bool pending(Reader reader) const;
    void mark(const Node& node);

private:
    std::vector<Weak<Node>> entries_;
    std::uint64_t base_ = 0;  // the position of entries_[0]
    std::vector<std::pair<Reader, std::uint64_t>> readers_;  // each reader's next position to read
    std::uint64_t nextReader_ = 1;
};

template <class T>
std::shared_ptr<T> Weak<T>::lock() const {
    T* object = get();
    if (!object) return nullptr;
    auto shared = object->weak_from_this().lock();
    return shared ? std::static_pointer_cast<T>(shared) : nullptr;
}

// A weak reference to an interface (a delegate or data source) implemented by some node.
template <class I>
class WeakDelegate {
public:
    WeakDelegate() = default;
    WeakDelegate(std::nullptr_t) {}
    template <class T>
    WeakDelegate(T* object) : object_(object), token_(object ? object->liveness() : nullptr) {}
    I* get() const { return token_ && token_->node ? object_ : nullptr; }
    I* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    I* object_ = nullptr;
    std::shared_ptr<Liveness> token_;
};

// Appends a child node when it is set.
inline void appendNode(std::vector<const Node*>& nodes, const Node* node) {
    if (node) nodes.push_back(node);
}

// Screens print "deinit <ClassName>" from their destructors; the line is also kept so tests can see who died.
void printDeinit(const std::string& className);
const std::vector<std::string>& deinitRecord();
void clearDeinitRecord();

}  // namespace ui
