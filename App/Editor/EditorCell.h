#pragma once
// A row of the editors list: the editor's title, the first line of its last request, its target and the size
// of that request.

#include <memory>
#include <optional>
#include <string>

#include "App/Requests/Editor.h"
#include "Platform/Intl/Intl.h"
#include "Platform/UI/TableView.h"

namespace tarn {

class EditorCell : public ui::TableViewCell {
public:
    EditorCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "EditorCell"; }

    const std::shared_ptr<ui::Label> titleLabel;
    const std::shared_ptr<ui::Label> dataLabel;
    const std::shared_ptr<ui::ImageView> targetImage;
    const std::shared_ptr<ui::Label> targetLabel;
    const std::shared_ptr<ui::Label> sizeLabel;
    intl::ByteCountFormatter sizeFormatter;

    // Sets every label, so a reused cell keeps nothing of the editor it showed before.
    void configure(const Editor& editor);
};

// The first line of a request's bytes as the list shows it: decoded as UTF-8 (invalid sequences replaced),
// without its line break, and cut short where a label of one line could never show more.
std::string firstLineText(const foundation::Data& data);

}  // namespace tarn
