#pragma once
// Six round buttons, one per flag colour with its name under it; a filled circle marks a chosen flag. Every tap
// reports the whole chosen set through `updating`. Without `allowMultipleSelection` at most one flag stays chosen.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "App/Model/Flag.h"
#include "Platform/UI/TableView.h"

namespace tarn {

class FlagsCell : public ui::TableViewCell {
public:
    FlagsCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "FlagsCell"; }

    // In flag order; button i has the tag i.
    std::vector<std::shared_ptr<ui::Button>> buttons;
    std::set<Flag> flags;
    bool allowMultipleSelection = false;
    std::function<void(const std::set<Flag>&)> updating;
    const std::optional<ui::Image> circle;
    const std::optional<ui::Image> filledCircle;

    void configure(const std::set<Flag>& flags, bool allowMultipleSelection);
    void buttonAction(ui::Button& button);
};

}  // namespace tarn
