#include "App/Views/SelectionController.h"

#include <algorithm>
#include <cctype>

#include "App/Model/Text.h"
#include "App/Views/Alerts.h"
#include "App/Views/SharedCells.h"
#include "Platform/UI/Containers.h"

namespace tarn {

void showPlainSearchField(ui::NavigationItem& item, const std::shared_ptr<ui::SearchController>& search,
                          ui::WeakDelegate<ui::SearchBarDelegate> delegate, std::string placeholder) {
    item.searchController = search;
    item.hidesSearchBarWhenScrolling = false;
    item.preferredSearchBarPlacement = ui::NavigationItem::SearchBarPlacement::stacked;
    search->hidesNavigationBarDuringPresentation = false;
    search->obscuresBackgroundDuringPresentation = false;
    search->automaticallyShowsCancelButton = false;

    ui::SearchBar& bar = search->searchBar();
    bar.delegate = delegate;
    bar.placeholder = std::move(placeholder);
    bar.textContentType.reset();
    bar.enablesReturnKeyAutomatically = false;
    bar.autocapitalizationType = ui::TextAutocapitalizationType::none;
    bar.autocorrectionType = ui::TextTriState::no;
    bar.spellCheckingType = ui::TextTriState::no;
    bar.smartQuotesType = ui::TextTriState::no;
    bar.smartDashesType = ui::TextTriState::no;
    bar.smartInsertDeleteType = ui::TextTriState::no;
    bar.returnKeyType = ui::ReturnKeyType::done;
}

bool localizedStandardLess(const std::string& a, const std::string& b) {
    const auto folded = compareNumeric(lowercased(a), lowercased(b));
    if (folded != 0) return folded < 0;
    // Equal but for letter case: lower case first, at the first letter that differs.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] == b[i]) continue;
        const bool aLower = std::islower(static_cast<unsigned char>(a[i])) != 0;
        const bool bLower = std::islower(static_cast<unsigned char>(b[i])) != 0;
        if (aLower != bLower) return aLower;
        return a[i] < b[i];
    }
    return a.size() < b.size();
}

namespace {
std::vector<std::string> sorted(std::vector<std::string> strings) {
    std::sort(strings.begin(), strings.end(), localizedStandardLess);
    return strings;
}
}  // namespace

SelectionController::SelectionController(std::optional<std::string> title, std::optional<std::string> headerValue,
                                         std::optional<std::string> footerValue, ui::Font fontValue,
                                         ui::KeyboardType keyboard, std::string item, std::set<std::string> all,
                                         std::set<std::string> inactive, std::set<std::string> selected)
    : ui::TableViewController(ui::TableViewStyle::plain),
      searchController(std::make_shared<ui::SearchController>()),
      itemTitle(std::move(item)),
      header(std::move(headerValue)),
      footer(std::move(footerValue)),
      font(fontValue),
      keyboardType(keyboard),
      options(std::move(all)),
      filteredOptions(sorted({options.begin(), options.end()})),
      inactiveOptions(std::move(inactive)),
      selections(std::move(selected)) {
    setTitle(std::move(title));
    defineAction("cancel:", [this](ui::Sender) { cancel(); });
    defineAction("done:", [this](ui::Sender) { done(); });
}

void SelectionController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    ui::NavigationItem& item = navigationItem();
    item.largeTitleDisplayMode = ui::NavigationItem::LargeTitleDisplayMode::never;
    showPlainSearchField(item, searchController, this, "Search");
    searchController->searchBar().keyboardType = keyboardType;

    item.setLeftBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::cancel, this, "cancel:"));
    auto doneItem = ui::BarButtonItem::withTitle(itemTitle, ui::BarButtonItem::Style::done, this, "done:");
    doneItem->isEnabled = false;
    item.setRightBarButtonItem(doneItem);

    tableView().registerClass<SubtitleCell>(subtitleCell);
}

int SelectionController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(filteredOptions.size()); }

std::shared_ptr<ui::TableViewCell> SelectionController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(subtitleCell, indexPath);
    const std::string& option = filteredOptions.at(static_cast<std::size_t>(indexPath.row));
    const bool inactive = inactiveOptions.contains(option);
    ui::Label& text = *cell->textLabel();
    text.setText(option);
    text.font = font;
    text.numberOfLines = 0;
    text.textColor = inactive ? ui::Color::tertiaryLabel() : ui::Color::label();
    ui::Label& detail = *cell->detailTextLabel();
    detail.setText(std::nullopt);
    detail.textColor = ui::Color::secondaryLabel();
    detail.numberOfLines = 0;
    cell->accessoryType = selections.contains(option) ? ui::TableViewCellAccessoryType::checkmark
                                                      : ui::TableViewCellAccessoryType::none;
    cell->selectionStyle = inactive ? ui::TableViewCellSelectionStyle::none : ui::TableViewCellSelectionStyle::standard;
    cell->accessibilityTraits = inactive ? ui::AccessibilityTraits::notEnabled : ui::AccessibilityTraits::none;
    return cell;
}

void SelectionController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    const std::string option = filteredOptions.at(static_cast<std::size_t>(indexPath.row));
    if (inactiveOptions.contains(option)) return;
    const bool ticked = !selections.contains(option);
    if (ticked) selections.insert(option);
    else selections.erase(option);
    if (ui::TableViewCell* cell = table.cellForRowAt(indexPath)) {
        cell->accessoryType = ticked ? ui::TableViewCellAccessoryType::checkmark : ui::TableViewCellAccessoryType::none;
    }
    updateDoneButton();
}

void SelectionController::updateDoneButton() {
    const std::size_t count = selections.size();
    const std::string title = count == 0 ? itemTitle : itemTitle + " (" + std::to_string(count) + ")";
    auto doneItem = ui::BarButtonItem::withTitle(title, ui::BarButtonItem::Style::done, this, "done:");
    doneItem->isEnabled = count > 0;
    navigationItem().setRightBarButtonItem(doneItem);
}

void SelectionController::searchBarTextDidChange(ui::SearchBar&, const std::string& text) {
    std::vector<std::string> matching;
    for (const std::string& option : options) {
        if (text.empty() || option.find(text) != std::string::npos) matching.push_back(option);
    }
    filteredOptions = sorted(std::move(matching));
    tableView().reloadData();
}

void SelectionController::done() {
    if (selecting) selecting(selections);
    if (ui::NavigationController* navigation = navigationController()) navigation->dismiss(true);
}

void SelectionController::cancel() {
    if (ui::NavigationController* navigation = navigationController()) navigation->dismiss(true);
}

std::vector<std::shared_ptr<ui::KeyCommand>> SelectionController::keyCommands() const {
    return escapeKeyCommands("Cancel", "cancel:");
}

}  // namespace tarn
