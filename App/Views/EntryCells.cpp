#include "App/Views/EntryCells.h"

#include "App/Model/RowColumn.h"
#include "App/Model/Text.h"

namespace tarn {

namespace {
void setPriorities(ui::View& view, ui::LayoutPriority compressionResistance, ui::LayoutPriority hugging) {
    view.setContentCompressionResistancePriority(compressionResistance, ui::LayoutAxis::horizontal);
    view.setContentHuggingPriority(hugging, ui::LayoutAxis::horizontal);
}

std::shared_ptr<ui::Label> label(std::optional<ui::TextStyle> style, ui::Color color, ui::TextAlignment alignment) {
    auto made = std::make_shared<ui::Label>();
    if (style) made->font = ui::Font::preferredFont(*style);
    made->textColor = color;
    made->textAlignment = alignment;
    made->numberOfLines = 1;
    return made;
}

std::shared_ptr<ui::ImageView> mark(const std::string& symbol, ui::Color tint, const std::string& name) {
    auto view = std::make_shared<ui::ImageView>(ui::Image::systemName(symbol, ui::SymbolConfiguration::withScale(ui::SymbolScale::small)));
    view->contentMode = ui::ContentMode::center;
    view->tintColor = tint;
    view->accessibilityLabel = name;
    return view;
}

std::shared_ptr<ui::StackView> line(std::vector<std::shared_ptr<ui::View>> views) {
    auto stack = std::make_shared<ui::StackView>(std::move(views));
    stack->axis = ui::LayoutAxis::horizontal;
    stack->distribution = ui::StackDistribution::fill;
    stack->alignment = ui::StackAlignment::center;
    stack->spacing = 8;
    return stack;
}
}  // namespace

EntryCellBase::EntryCellBase(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier, bool terminal)
    : ui::TableViewCell(ui::TableViewCellStyle::standard, std::move(reuseIdentifier)),
      methodLabel(label(terminal ? std::nullopt : std::optional(ui::TextStyle::subheadline), ui::Color::label(), ui::TextAlignment::left)),
      uriLabel(label(terminal ? std::nullopt : std::optional(ui::TextStyle::subheadline), ui::Color::label(), ui::TextAlignment::left)),
      tlsImage(mark("lock.slash.fill", ui::Color::systemRed(), "Unencrypted")),
      dateLabel(label(terminal ? std::nullopt : std::optional(ui::TextStyle::footnote), ui::Color::secondaryLabel(), ui::TextAlignment::right)),
      statusLabel(label(terminal ? std::nullopt : std::optional(ui::TextStyle::footnote), ui::Color::label(), ui::TextAlignment::left)),
      descriptionLabel(label(terminal ? std::nullopt : std::optional(ui::TextStyle::footnote), ui::Color::secondaryLabel(), ui::TextAlignment::left)),
      notesImage(mark("note.text", ui::Color::systemBlue(), "Notes")),
      flagLabel(label(terminal ? std::nullopt : std::optional(ui::TextStyle::footnote), ui::Color::label(), ui::TextAlignment::right)),
      idLabel(label(terminal ? std::nullopt : std::optional(ui::TextStyle::footnote), ui::Color::secondaryLabel(), ui::TextAlignment::right)),
      dateFormatter(intl::DateFormatter::withFormat("HH:mm:ss")) {
    (void)style;
    sizeFormatter.formattingContext = intl::ByteCountFormatter::FormattingContext::listItem;
    sizeFormatter.allowsNonnumericFormatting = false;
    flagLabel->setText(std::string(flagMark));
    if (terminal) hostLabel_ = label(std::nullopt, ui::Color::label(), ui::TextAlignment::left);

    // The URI (and host) give way first, the description next; the rest keeps its full size.
    setPriorities(*methodLabel, 1000, 1000);
    setPriorities(*uriLabel, 250, 250);
    setPriorities(*tlsImage, 1000, 1000);
    if (hostLabel_) setPriorities(*hostLabel_, 250, 250);
    setPriorities(*dateLabel, 1000, 1000);
    setPriorities(*statusLabel, 1000, 750);
    setPriorities(*descriptionLabel, 750, 250);
    setPriorities(*notesImage, 1000, 1000);
    setPriorities(*flagLabel, 1000, 1000);
    setPriorities(*idLabel, 1000, 1000);

    std::vector<std::shared_ptr<ui::View>> lines{line({methodLabel, uriLabel, tlsImage, flagLabel})};
    if (terminal) {
        lines.push_back(line({hostLabel_, dateLabel}));
        lines.push_back(line({statusLabel, descriptionLabel, notesImage, idLabel}));
    } else {
        lines.push_back(line({statusLabel, descriptionLabel, notesImage, dateLabel, idLabel}));
    }
    auto stack = std::make_shared<ui::StackView>(std::move(lines));
    stack->axis = ui::LayoutAxis::vertical;
    stack->distribution = ui::StackDistribution::equalSpacing;
    stack->spacing = terminal ? 4 : 2;
    stack->translatesAutoresizingMaskIntoConstraints = false;
    ui::View& content = contentView();
    content.addSubview(stack);
    auto bottom = stack->bottomAnchor().constraint(content.layoutMarginsGuide().bottomAnchor());
    bottom->priority = ui::layoutPriorityDefaultHigh;
    ui::LayoutConstraint::activate({
        stack->topAnchor().constraint(content.layoutMarginsGuide().topAnchor()),
        stack->leadingAnchor().constraint(content.layoutMarginsGuide().leadingAnchor()),
        stack->trailingAnchor().constraint(content.layoutMarginsGuide().trailingAnchor()),
        bottom,
    });
}

void EntryCellBase::fill(const Entry& entry, bool terminal) {
    const auto& transaction = entry.transaction;
    const auto& request = transaction.request;
    methodLabel->setText(request.method);
    if (!terminal && request.uri.starts_with("/")) uriLabel->setText(transaction.target.host + request.uri);
    else uriLabel->setText(request.uri);
    if (hostLabel_) hostLabel_->setText(transaction.target.host);
    tlsImage->isHidden = transaction.target.isSSL;
    const auto& start = transaction.metrics.requestStartDate;
    dateLabel->setText(start ? std::optional(dateFormatter.string(*start)) : std::nullopt);

    std::string description;
    if (const auto& response = transaction.response) {
        const std::string reason(response->reasonPhrase());
        statusLabel->setText(std::to_string(response->status) + " " + (terminal ? uppercased(reason) : reason));
        statusLabel->textColor = statusColor(response->status);
        const auto size = response->body.size();
        if (size && *size >= 1) description = sizeFormatter.string(*size);
        const auto family = response->body.isNone() ? response->family : response->body.family();
        if (family) description += (description.empty() ? "" : " ") + std::string(rawValue(*family));
        if (entry.endedEarly()) description += (description.empty() ? "" : ", ") + std::string(endedEarlyText);
    } else {
        statusLabel->setText(std::nullopt);
        statusLabel->textColor = ui::Color::label();
    }
    descriptionLabel->setText(description);
    if (terminal) descriptionLabel->textColor = ui::Color::secondaryLabel();
    notesImage->isHidden = !entry.notes;
    flagLabel->isHidden = !entry.flag;
    if (entry.flag) flagLabel->textColor = color(*entry.flag);
    idLabel->setText("#" + std::to_string(entry.number));
}

CompactEntryCell::CompactEntryCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : EntryCellBase(style, std::move(reuseIdentifier), false) {}

void CompactEntryCell::configure(const Entry& entry) { fill(entry, false); }

TerminalEntryCell::TerminalEntryCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : EntryCellBase(style, std::move(reuseIdentifier), true) {}

void TerminalEntryCell::configure(const Entry& entry, const ui::Font& font) {
    for (ui::Label* each : {methodLabel.get(), uriLabel.get(), hostLabel_.get(), dateLabel.get(), statusLabel.get(),
                            descriptionLabel.get(), flagLabel.get(), idLabel.get()})
        each->font = font;
    fill(entry, true);
}

}  // namespace tarn
