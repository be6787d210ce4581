#include "App/Settings/HistoryOptionsController.h"

#include "App/Views/EntryCells.h"
#include "App/Viewer/EditorView.h"
#include "Platform/UI/MainQueue.h"

namespace tarn {

Entry HistoryOptionsController::makePreviewEntry() {
    Entry entry;
    entry.number = 42;
    entry.flag = Flag::orange;
    entry.notes = "test";
    HTTP::Transaction& transaction = entry.transaction;
    transaction.request.uri = "/foobar?parameter=123";
    transaction.request.method = "GET";
    transaction.request.version = HTTP::Version::http11;
    HTTP::Response response;
    response.status = 200;
    response.version = HTTP::Version::http11;
    // The size field says 24000 bytes although the preview holds none: the rows show the size field.
    response.body = HTTP::Body{HTTP::Body::Inline{{}, Family::html, 24000}};
    response.family = Family::html;
    transaction.response = response;
    transaction.target = {"example.com", 443, true};
    transaction.metrics.requestStartDate = foundation::Date::now();
    return entry;
}

HistoryOptionsController::HistoryOptionsController(Settings& settings)
    : SettingsTableController(settings), previewEntry(makePreviewEntry()) {}

HistoryOptionsController::~HistoryOptionsController() { ui::printDeinit("HistoryOptionsController"); }

void HistoryOptionsController::viewDidLoad() {
    SettingsTableController::viewDidLoad();
    showTitleAndClose("History");
    tableView().registerClass<ui::TableViewCell>(defaultCell);
    tableView().registerClass<SelectionCell>(selectionCell);
    tableView().registerClass<TerminalEntryCell>(terminalCell);
    tableView().registerClass<CompactEntryCell>(compactCell);
}

std::optional<std::string> HistoryOptionsController::titleForHeaderInSection(ui::TableView&, int section) {
    return section == 0 ? "Preview" : "Style";
}

std::shared_ptr<ui::TableViewCell> HistoryOptionsController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        if (settings.appearanceHistoryStyle() == HistoryStyle::compact) {
            auto cell = table.dequeueReusableCell<CompactEntryCell>(compactCell, indexPath);
            cell->selectionStyle = ui::TableViewCellSelectionStyle::none;
            cell->configure(previewEntry);
            return cell;
        }
        auto cell = table.dequeueReusableCell<TerminalEntryCell>(terminalCell, indexPath);
        cell->selectionStyle = ui::TableViewCellSelectionStyle::none;
        cell->configure(previewEntry, ui::FontMetrics(ui::TextStyle::body).scaledFont(ui::Font::monospacedSystemFont(14, ui::FontWeight::regular)));
        return cell;
    }
    const HistoryStyle style = allHistoryStyles.at(static_cast<std::size_t>(indexPath.row));
    auto cell = table.dequeueReusableCell<SelectionCell>(selectionCell, indexPath);
    cell->textLabel()->setText(std::string(tarn::title(style)));
    cell->textLabel()->font = ui::Font::preferredFont(ui::TextStyle::body);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
    cell->setChecked(settings.appearanceHistoryStyle() == style);
    return cell;
}

void HistoryOptionsController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section != 1) return;
    table.deselectRow(indexPath, true);
    for (int row = 0; row < 2; ++row)
        if (auto* cell = dynamic_cast<SelectionCell*>(table.cellForRowAt({1, row}))) cell->setChecked(row == indexPath.row);
    settings.setAppearanceHistoryStyle(allHistoryStyles.at(static_cast<std::size_t>(indexPath.row)));
    table.reloadRows({{0, 0}}, ui::TableViewRowAnimation::none);
    ui::NotificationCenter::defaultCenter().post(std::string(updatedAppearance),
                                                 std::static_pointer_cast<HistoryOptionsController>(shared_from_this()));
}

}  // namespace tarn
