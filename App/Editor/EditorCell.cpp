#include "App/Editor/EditorCell.h"

#include <algorithm>

#include "App/Model/Text.h"

namespace tarn {

namespace {

using ui::LayoutAxis;

constexpr std::size_t firstLineLimit = 1000;

std::shared_ptr<ui::Label> makeLabel(ui::Font font, ui::Color color, ui::TextAlignment alignment) {
    auto label = std::make_shared<ui::Label>();
    label->font = font;
    label->textColor = color;
    label->textAlignment = alignment;
    label->numberOfLines = 1;
    return label;
}

std::shared_ptr<ui::StackView> makeStack(std::vector<std::shared_ptr<ui::View>> views, LayoutAxis axis,
                                         ui::StackDistribution distribution, ui::CGFloat spacing) {
    auto stack = std::make_shared<ui::StackView>(std::move(views));
    stack->axis = axis;
    stack->distribution = distribution;
    stack->spacing = spacing;
    return stack;
}

}  // namespace

std::string firstLineText(const foundation::Data& data) {
    const auto end = std::find(data.begin(), data.end(), std::uint8_t{'\n'});
    auto length = static_cast<std::size_t>(end - data.begin());
    if (length > 0 && data[length - 1] == '\r') --length;
    return decodeUTF8Lossy(std::span(data.data(), std::min(length, firstLineLimit)));
}

EditorCell::EditorCell(ui::TableViewCellStyle, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::standard, std::move(reuseIdentifier)),
      titleLabel(makeLabel(ui::Font::preferredFont(ui::TextStyle::headline), ui::Color::label(), ui::TextAlignment::left)),
      dataLabel(makeLabel(ui::FontMetrics(ui::TextStyle::body).scaledFont(ui::Font::monospacedSystemFont(14, ui::FontWeight::regular)),
                          ui::Color::label(), ui::TextAlignment::left)),
      targetImage(std::make_shared<ui::ImageView>(
          ui::Image::systemName("phone.fill.arrow.up.right", ui::SymbolConfiguration::withScale(ui::SymbolScale::small)))),
      targetLabel(makeLabel(ui::Font::preferredFont(ui::TextStyle::footnote), ui::Color::secondaryLabel(),
                            ui::TextAlignment::left)),
      sizeLabel(makeLabel(ui::Font::preferredFont(ui::TextStyle::footnote), ui::Color::secondaryLabel(),
                          ui::TextAlignment::right)) {
    dataLabel->adjustsFontForContentSizeCategory = true;
    targetImage->tintColor = ui::Color::secondaryLabel();
    targetImage->accessibilityLabel = "Target";
    targetImage->setContentHuggingPriority(ui::layoutPriorityRequired, LayoutAxis::horizontal);
    sizeLabel->setContentHuggingPriority(250, LayoutAxis::horizontal);
    sizeLabel->setContentCompressionResistancePriority(ui::layoutPriorityRequired, LayoutAxis::horizontal);
    sizeFormatter.formattingContext = intl::ByteCountFormatter::FormattingContext::listItem;

    auto targetStack = makeStack({targetImage, targetLabel, sizeLabel}, LayoutAxis::horizontal,
                                 ui::StackDistribution::fill, 5);
    auto stack = makeStack({titleLabel, dataLabel, targetStack}, LayoutAxis::vertical,
                           ui::StackDistribution::equalSpacing, 4);
    stack->translatesAutoresizingMaskIntoConstraints = false;
    contentView().addSubview(stack);
    ui::LayoutGuide& margins = contentView().layoutMarginsGuide();
    auto bottom = stack->bottomAnchor().constraint(margins.bottomAnchor());
    bottom->priority = 750;
    ui::LayoutConstraint::activate({
        stack->topAnchor().constraint(margins.topAnchor()),
        stack->leadingAnchor().constraint(margins.leadingAnchor()),
        stack->trailingAnchor().constraint(margins.trailingAnchor()),
        bottom,
    });
}

void EditorCell::configure(const Editor& editor) {
    titleLabel->setText(editor.title);
    const Editor::Message* last = editor.messages.empty() ? nullptr : &editor.messages.back();
    dataLabel->setText(last ? std::optional(firstLineText(last->data)) : std::nullopt);
    targetLabel->setText(editor.target ? editor.target->host + ":" + std::to_string(editor.target->port) : "No target");
    sizeLabel->setText(last ? std::optional(sizeFormatter.string(static_cast<std::int64_t>(last->data.size())))
                            : std::nullopt);
}

}  // namespace tarn
