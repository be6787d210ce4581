#pragma once
// "Copy Contents as Text": a share-sheet activity that puts a shared body on the pasteboard as text. It is
// offered only when an item yields text: a text item that is UTF-8, or a file (a path or a file URL) whose bytes
// are UTF-8. Nothing else is read: a URL of another scheme is never fetched.

#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/AlertController.h"

namespace tarn {

class CopyAsTextActivity : public ui::Activity {
public:
    std::string kind() const override { return "CopyAsTextActivity"; }
    std::string activityType() const override { return "quillmoor.CopyAsText"; }
    std::string activityTitle() const override { return "Copy Contents as Text"; }
    std::optional<ui::Image> activityImage() const override;
    bool canPerform(const std::vector<ui::ActivityItem>& items) override;
    void prepare(const std::vector<ui::ActivityItem>& items) override;
    void perform() override;

    // The text of the first item that yields one; set by `prepare`.
    std::optional<std::string> text;

    static std::optional<std::string> textOf(const ui::ActivityItem& item);
};

}  // namespace tarn
