#pragma once
// Constraint layout: the frames of a view's subviews from their active constraints, their intrinsic content
// sizes (with content hugging and compression resistance), the arrangements of stack views and the fixed frames
// of views that translate their frames into constraints, solved together as one linear system with priorities.
//
// A layout pass starts at a view whose frame is given (a window's root, a view a container placed, a cell's
// content view) and takes in every view below it down to views that place their own subviews (tables, lists,
// containers, cells), which lay out their part when the pass reaches them. A view whose height follows its
// width (wrapping text) is measured at the width the first solution gives it, and the system solved again.
//
// Main thread only.

#include "Platform/UI/View.h"

namespace ui::layout {

// Lays out the subviews of `root` (its frame stays as it is), then lets each of them lay out below itself.
void layOutSubviews(View& root);

// The size of a view whose content decides it: its subviews laid out by their constraints with the view's
// width and height pulled towards `target` at the given priorities (1000: exactly; 50: as small or large as
// the content allows, the content's constraints winning). Sets the view's size to it and lays it out.
CGSize fitContent(View& root, CGSize target, LayoutPriority horizontal, LayoutPriority vertical);

// Whether passes keep their solvers for later passes of the same shape (on by default). Off, every pass builds
// its solver anew; for comparing the two.
void setSolverReuse(bool enabled);

// Priority with which fitting pulls a size towards its target.
inline constexpr LayoutPriority fittingSizeLevel = 50;
// A target for the smallest size the content allows.
inline constexpr CGSize compressedSize{0, 0};

}  // namespace ui::layout
