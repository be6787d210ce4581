#include "Platform/UI/Serialization.h"

#include <set>

#include "Platform/Foundation/JSON.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

namespace ui {

namespace {
class Serializer {
public:
    foundation::Value node(const Node& n) {
        const auto id = static_cast<std::int64_t>(n.identity());
        if (!visited_.insert(n.identity()).second) return foundation::Object{{"ref", id}};
        foundation::Object properties;
        n.encodeProperties(properties);
        foundation::Object object{{"id", id}, {"kind", n.kind()}, {"properties", std::move(properties)}};
        if (auto* view = dynamic_cast<const View*>(&n)) {
            if (ViewController* controller = view->owningController()) object.set("controller", controllerOf(*controller, *view));
        }
        foundation::Array children;
        for (const Node* child : n.childNodes()) children.push_back(node(*child));
        object.set("children", std::move(children));
        return object;
    }

private:
    foundation::Value controllerOf(const ViewController& controller, const View& view) {
        visited_.insert(controller.identity());
        foundation::Object properties;
        controller.encodeProperties(properties);
        foundation::Array children;
        for (const Node* child : controller.childNodes()) {
            if (child != &view) children.push_back(node(*child));
        }
        return foundation::Object{{"id", static_cast<std::int64_t>(controller.identity())},
                                  {"kind", controller.kind()},
                                  {"properties", std::move(properties)},
                                  {"children", std::move(children)}};
    }

    std::set<std::uint64_t> visited_;
};
}  // namespace

foundation::Value serialize(const Node& node) { return Serializer().node(node); }

std::string serializeToJSON(const Node& node, bool prettyPrinted) {
    return foundation::toJSON(serialize(node), {.prettyPrinted = prettyPrinted, .sortedKeys = false});
}

}  // namespace ui
