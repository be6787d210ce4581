#pragma once
// The base of the split-pane screens: panes stacked along one axis, each a fixed length, a fraction of the
// safe area, or free, with a one-pixel separator between neighbours. With `adjustsAxisToSize` the panes go side
// by side while the view is wider than tall and one above the other otherwise.
// The container only lays out views; its subclasses own the controllers whose views they hand in.

#include <memory>
#include <vector>

#include "Platform/UI/ViewController.h"

namespace tarn {

class StackController : public ui::ViewController {
public:
    struct StackItem {
        // A pane's length along the stack axis.
        struct Size {
            enum class Kind { constant, fraction, none };
            Kind kind = Kind::none;
            double value = 0;
            static Size constant(double length) { return {Kind::constant, length}; }
            static Size fraction(double factor) { return {Kind::fraction, factor}; }
            static Size none() { return {}; }
        };
        std::shared_ptr<ui::View> view;
        Size size;
        // Items are the same item when they hold the same view, whatever their sizes.
        friend bool operator==(const StackItem& a, const StackItem& b) { return a.view == b.view; }
    };

    StackController(std::vector<StackItem> items, ui::LayoutAxis axis, bool adjustsAxisToSize);
    std::string kind() const override { return "StackController"; }

    const std::shared_ptr<ui::StackView> stackView;
    std::vector<std::shared_ptr<ui::View>> separators;
    std::vector<StackItem> items;
    // The length constraint of each installed item, by the item's view.
    std::vector<std::pair<StackItem, std::shared_ptr<ui::LayoutConstraint>>> constraints;
    const bool adjustsAxisToSize;

    virtual void installItems(const std::vector<StackItem>& items);
    virtual void updateSeparators(ui::LayoutAxis axis);
    virtual void addSeparator(ui::View& pane, ui::LayoutAxis axis);
    void applySize(const StackItem& item);

    // The view is built when it loads: background, margins, the stack pinned to the safe area, the items.
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillTransitionToSize(ui::CGSize size, ui::TransitionCoordinator& coordinator) override;

private:
    void adjustAxis(ui::CGSize size);
    ui::LayoutAxis initialAxis_;
};

}  // namespace tarn
