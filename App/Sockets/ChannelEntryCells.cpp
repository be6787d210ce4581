#include "App/Sockets/ChannelEntryCells.h"

#include "App/Model/RowColumn.h"
#include "App/Model/Text.h"

namespace tarn {

namespace {

// How one label looks in a style: its text style (none: the terminal's font, set by `configure`), colour,
// alignment, and its horizontal compression resistance and hugging.
struct Look {
    std::optional<ui::TextStyle> textStyle;
    ui::Color color;
    ui::TextAlignment alignment;
    ui::LayoutPriority resistance, hugging;
};

std::shared_ptr<ui::Label> makeLabel(const Look& look) {
    auto label = std::make_shared<ui::Label>();
    if (look.textStyle) label->font = ui::Font::preferredFont(*look.textStyle);
    label->textColor = look.color;
    label->textAlignment = look.alignment;
    label->numberOfLines = 1;
    label->setContentCompressionResistancePriority(look.resistance, ui::LayoutAxis::horizontal);
    label->setContentHuggingPriority(look.hugging, ui::LayoutAxis::horizontal);
    return label;
}

std::shared_ptr<ui::ImageView> makeMark(const std::string& symbol, ui::Color tint, const std::string& meaning) {
    auto mark = std::make_shared<ui::ImageView>(
        ui::Image::systemName(symbol, ui::SymbolConfiguration::withScale(ui::SymbolScale::small)));
    mark->contentMode = ui::ContentMode::center;
    mark->tintColor = tint;
    mark->accessibilityLabel = meaning;
    mark->setContentCompressionResistancePriority(ui::layoutPriorityRequired, ui::LayoutAxis::horizontal);
    mark->setContentHuggingPriority(ui::layoutPriorityRequired, ui::LayoutAxis::horizontal);
    return mark;
}

std::shared_ptr<ui::StackView> stack(std::vector<std::shared_ptr<ui::View>> views, ui::LayoutAxis axis,
                                     ui::StackDistribution distribution, ui::StackAlignment alignment,
                                     ui::CGFloat spacing) {
    auto made = std::make_shared<ui::StackView>(std::move(views));
    made->axis = axis;
    made->distribution = distribution;
    made->alignment = alignment;
    made->spacing = spacing;
    return made;
}

std::shared_ptr<ui::StackView> line(std::vector<std::shared_ptr<ui::View>> views, ui::StackAlignment alignment) {
    return stack(std::move(views), ui::LayoutAxis::horizontal, ui::StackDistribution::fill, alignment, 8);
}

// The looks of the labels, terminal first, in the order: direction, message, host, date, description, flag, id.
struct Looks {
    Look direction, message, host, date, description, flag, id;
};

Looks looks(bool terminal) {
    const ui::Color label = ui::Color::label(), secondary = ui::Color::secondaryLabel();
    const auto left = ui::TextAlignment::left, right = ui::TextAlignment::right;
    if (terminal) {
        return {{std::nullopt, label, left, 1000, 750},      {std::nullopt, label, left, 1000, 250},
                {std::nullopt, label, left, 250, 250},       {std::nullopt, secondary, right, 1000, 1000},
                {std::nullopt, secondary, left, 750, 250},   {std::nullopt, label, right, 1000, 1000},
                {std::nullopt, secondary, right, 1000, 1000}};
    }
    const auto subheadline = ui::TextStyle::subheadline, footnote = ui::TextStyle::footnote;
    return {{subheadline, label, left, 1000, 1000},  {subheadline, label, left, 250, 250},
            {footnote, secondary, left, 250, 250},   {footnote, secondary, right, 1000, 1000},
            {footnote, secondary, left, 1000, 750},  {footnote, label, right, 1000, 1000},
            {footnote, secondary, right, 1000, 1000}};
}

}  // namespace

ChannelEntryCellBase::ChannelEntryCellBase(std::optional<std::string> reuseIdentifier, bool terminal)
    : ui::TableViewCell(ui::TableViewCellStyle::standard, std::move(reuseIdentifier)),
      messageLabel(makeLabel(looks(terminal).message)),
      tlsImage(makeMark("lock.slash.fill", ui::Color::systemRed(), "Unencrypted")),
      hostLabel(makeLabel(looks(terminal).host)),
      dateLabel(makeLabel(looks(terminal).date)),
      directionLabel(makeLabel(looks(terminal).direction)),
      descriptionLabel(makeLabel(looks(terminal).description)),
      notesImage(makeMark("note.text", ui::Color::systemBlue(), "Notes")),
      flagLabel(makeLabel(looks(terminal).flag)),
      idLabel(makeLabel(looks(terminal).id)),
      dateFormatter(intl::DateFormatter::withFormat("HH:mm:ss")) {
    sizeFormatter.formattingContext = intl::ByteCountFormatter::FormattingContext::listItem;
    sizeFormatter.allowsNonnumericFormatting = false;
    flagLabel->setText(std::string(flagMark));

    const auto center = ui::StackAlignment::center;
    std::shared_ptr<ui::StackView> content;
    if (terminal) {
        content = stack({line({messageLabel, tlsImage, flagLabel}, center), line({hostLabel, dateLabel}, center),
                         line({directionLabel, descriptionLabel, notesImage, idLabel}, center)},
                        ui::LayoutAxis::vertical, ui::StackDistribution::equalSpacing, ui::StackAlignment::fill, 4);
    } else {
        auto lines = stack({line({messageLabel, tlsImage, flagLabel}, center),
                            line({hostLabel, descriptionLabel, notesImage, dateLabel, idLabel}, center)},
                           ui::LayoutAxis::vertical, ui::StackDistribution::equalSpacing, ui::StackAlignment::fill, 2);
        content = line({line({directionLabel}, ui::StackAlignment::leading), lines}, ui::StackAlignment::fill);
    }
    content->translatesAutoresizingMaskIntoConstraints = false;
    ui::View& container = contentView();
    container.addSubview(content);
    ui::LayoutGuide& margins = container.layoutMarginsGuide();
    auto bottom = content->bottomAnchor().constraint(margins.bottomAnchor());
    bottom->priority = ui::layoutPriorityDefaultHigh;
    ui::LayoutConstraint::activate({
        content->topAnchor().constraint(margins.topAnchor()),
        content->leadingAnchor().constraint(margins.leadingAnchor()),
        content->trailingAnchor().constraint(margins.trailingAnchor()),
        bottom,
    });
}

void ChannelEntryCellBase::fill(const WebSocket::ChannelEntry& row) {
    const WebSocket::Entry& entry = row.entry;
    const WebSocket::Message& message = entry.message;
    messageLabel->setText(message.data.empty() ? std::string(" ") : decodeUTF8Lossy(message.data));
    tlsImage->isHidden = row.target.isSSL;
    hostLabel->setText(row.target.host);
    dateLabel->setText(dateFormatter.string(message.date));
    idLabel->setText("#" + std::to_string(entry.number));
    directionLabel->textColor = message.direction == Direction::incoming ? ui::Color::systemOrange() : ui::Color::systemCyan();
    descriptionLabel->setText(message.contentLength >= 1 ? std::optional(sizeFormatter.string(message.contentLength))
                                                         : std::nullopt);
    notesImage->isHidden = !entry.notes;
    flagLabel->isHidden = !entry.flag;
    if (entry.flag) flagLabel->textColor = color(*entry.flag);
}

CompactChannelEntryCell::CompactChannelEntryCell(ui::TableViewCellStyle, std::optional<std::string> reuseIdentifier)
    : ChannelEntryCellBase(std::move(reuseIdentifier), false) {}

void CompactChannelEntryCell::configure(const WebSocket::ChannelEntry& row) {
    directionLabel->setText(row.entry.message.direction == Direction::incoming ? "←" : "→");
    fill(row);
}

TerminalChannelEntryCell::TerminalChannelEntryCell(ui::TableViewCellStyle, std::optional<std::string> reuseIdentifier)
    : ChannelEntryCellBase(std::move(reuseIdentifier), true) {}

void TerminalChannelEntryCell::configure(const WebSocket::ChannelEntry& row, const ui::Font& font) {
    for (ui::Label* label : {messageLabel.get(), hostLabel.get(), dateLabel.get(), directionLabel.get(),
                             descriptionLabel.get(), flagLabel.get(), idLabel.get()})
        label->font = font;
    directionLabel->setText(row.entry.message.direction == Direction::incoming ? "← Incoming" : "→ Outgoing");
    fill(row);
}

}  // namespace tarn
