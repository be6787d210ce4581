#pragma once
// Drag and drop inside the app: what a drag carries, where it was picked up, and what a drop target proposes.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/UI/View.h"

namespace ui {

// One dragged thing: its bytes under a type identifier; local items are visible to the app's own process only.
struct DragItem {
    std::vector<std::uint8_t> data;
    std::string typeIdentifier = "public.data";
    bool isLocalOnly = false;
    friend bool operator==(const DragItem&, const DragItem&) = default;
};

// Where a drag began: the touch point in the coordinates of the view it began in (content coordinates for a
// scroll view).
struct DragSession {
    Weak<View> view;
    CGPoint location;
    // The touch point in another view's coordinates (both views in one window or one tree).
    CGPoint locationIn(const View& other) const;
};

struct DropProposal {
    enum class Operation { cancel, forbidden, copy, move };
    enum class Intent { unspecified, insertAtDestinationIndexPath, insertIntoDestinationIndexPath, automatic };
    Operation operation = Operation::cancel;
    Intent intent = Intent::unspecified;
    bool accepts() const { return operation == Operation::copy || operation == Operation::move; }
    friend bool operator==(const DropProposal&, const DropProposal&) = default;
};

}  // namespace ui
