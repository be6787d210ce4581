#include "App/Settings/PlaceholderEntryCells.h"

#include "Platform/Intl/Intl.h"

namespace tarn {

namespace {

// The notes mark, then the flag's mark in its colour.
void showMarks(ui::Label& marks, const Entry& entry) {
    std::string text;
    if (entry.notes) text += "\u270E";
    if (const auto flag = entry.text(RowColumn::flag)) text += (text.empty() ? "" : " ") + *flag;
    marks.setText(text.empty() ? std::nullopt : std::optional(text));
    if (const auto color = entry.color(RowColumn::flag)) marks.textColor = ui::Color(*color);
}

std::string sizeText(const Entry& entry) {
    const auto& response = entry.transaction.response;
    const auto size = response ? response->body.size() : std::nullopt;
    if (!size || *size <= 0) return {};
    return intl::ByteCountFormatter().string(*size);
}

std::string join(std::initializer_list<std::string> parts) {
    std::string line;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!line.empty()) line += ' ';
        line += part;
    }
    return line;
}

std::shared_ptr<ui::Label> addMarks(ui::TableViewCell& cell) {
    auto marks = std::make_shared<ui::Label>();
    cell.setAccessoryView(marks);
    return marks;
}

}  // namespace

PlaceholderTerminalEntryCell::PlaceholderTerminalEntryCell(ui::TableViewCellStyle, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::standard, std::move(reuseIdentifier)), marks(addMarks(*this)) {}

void PlaceholderTerminalEntryCell::configure(const Entry& entry, const ui::Font& font) {
    const bool insecure = !entry.transaction.target.isSSL;
    textLabel()->setText(join({entry.text(RowColumn::id).value_or(""), entry.text(RowColumn::httpMethod).value_or(""),
                               entry.text(RowColumn::statusCode).value_or(""), sizeText(entry),
                               entry.text(RowColumn::family).value_or(""), insecure ? "\u26A0\uFE0E" : "",
                               entry.text(RowColumn::host).value_or("") + entry.text(RowColumn::url).value_or("")}));
    textLabel()->font = font;
    showMarks(*marks, entry);
}

PlaceholderCompactEntryCell::PlaceholderCompactEntryCell(ui::TableViewCellStyle, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::subtitle, std::move(reuseIdentifier)), marks(addMarks(*this)) {}

void PlaceholderCompactEntryCell::configure(const Entry& entry) {
    const bool insecure = !entry.transaction.target.isSSL;
    textLabel()->setText(join({entry.text(RowColumn::httpMethod).value_or(""), insecure ? "\u26A0\uFE0E" : "",
                               entry.text(RowColumn::host).value_or("") + entry.text(RowColumn::url).value_or("")}));
    detailTextLabel()->setText(join({entry.text(RowColumn::id).value_or(""), entry.text(RowColumn::statusCode).value_or(""),
                                     sizeText(entry), entry.text(RowColumn::family).value_or("")}));
    showMarks(*marks, entry);
}

}  // namespace tarn
