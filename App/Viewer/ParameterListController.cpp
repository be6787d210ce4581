#include "App/Viewer/ParameterListController.h"

#include "App/Views/SharedCells.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace {

std::string headerValue(const HeaderList& headers, std::string_view lowercaseName) {
    const auto index = firstIndex(headers, lowercaseName);
    return index ? headers[*index].value.str() : std::string();
}

}  // namespace

ParameterListController::ParameterListController() : ui::TableViewController(ui::TableViewStyle::plain) {}

ParameterListController::~ParameterListController() { ui::printDeinit("ParameterListController"); }

void ParameterListController::loadView() {
    ui::TableViewController::loadView();
    tableView().rowHeight = ui::TableView::automaticDimension;
    tableView().estimatedRowHeight = 44;
    tableView().registerClass<MultilineCell>(multilineCell);
    tableView().registerClass<TextFieldCell>(fieldCell);
}

int ParameterListController::numberOfSectionsIn(ui::TableView&) {
    if (std::holds_alternative<Message::Request>(message.value)) return 3;
    if (std::holds_alternative<HTTP::Response>(message.value)) return 2;
    return 0;
}

int ParameterListController::numberOfRowsInSection(ui::TableView&, int section) {
    if (const auto* request = std::get_if<Message::Request>(&message.value)) {
        switch (section) {
            case 0: return 3;
            case 1: return request->queryItems ? static_cast<int>(request->queryItems->size()) : 0;
            default: return static_cast<int>(request->request.headers.size());
        }
    }
    if (const auto* response = std::get_if<HTTP::Response>(&message.value))
        return section == 0 ? 1 : static_cast<int>(response->headers.size());
    return 0;
}

std::optional<std::string> ParameterListController::titleForHeaderInSection(ui::TableView&, int section) {
    if (std::holds_alternative<Message::Request>(message.value)) {
        static const char* const titles[] = {"Request", "Query Items", "Headers"};
        return titles[section];
    }
    if (std::holds_alternative<HTTP::Response>(message.value)) return section == 0 ? "Response" : "Headers";
    return std::nullopt;
}

ParameterListController::Row ParameterListController::row(const ui::IndexPath& indexPath) const {
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (const auto* entry = std::get_if<Message::Request>(&message.value)) {
        const HTTP::Request& request = entry->request;
        switch (indexPath.section) {
            case 0:
                if (index == 0) return {"Method", request.method};
                if (index == 1) return {"Host", headerValue(request.headers, "host")};
                return {"Path", std::string(pathWithoutQuery(request.uri))};
            case 1: {
                const QueryItem& item = entry->queryItems->at(index);
                return {item.name, item.value.value_or("")};
            }
            default: return {request.headers.at(index).name, request.headers.at(index).value};
        }
    }
    const auto& response = std::get<HTTP::Response>(message.value);
    if (indexPath.section == 0)
        return {"Status", std::to_string(response.status) + " " + std::string(HTTP::reasonPhrase(response.status))};
    return {response.headers.at(index).name, response.headers.at(index).value};
}

std::shared_ptr<ui::TableViewCell> ParameterListController::cellForRowAt(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell<MultilineCell>(multilineCell, indexPath);
    const Row content = row(indexPath);
    for (const auto& label : {cell->leadingLabel, cell->trailingLabel}) {
        label->lineBreakMode = ui::LineBreakMode::byWordWrapping;
        label->numberOfLines = 0;
    }
    cell->leadingLabel->textColor = ui::Color::label();
    cell->trailingLabel->textColor = ui::Color::secondaryLabel();
    cell->accessoryType = ui::TableViewCellAccessoryType::none;
    cell->setAccessoryView(nullptr);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
    cell->leadingLabel->setText(content.name);
    cell->trailingLabel->setText(content.value);
    return cell;
}

void ParameterListController::didSelectRowAt(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    auto* cell = dynamic_cast<MultilineCell*>(tableView.cellForRowAt(indexPath));
    if (!cell) return;
    const std::string key = cell->leadingLabel->text().value_or("");
    const std::string value = cell->trailingLabel->text().value_or("");

    const bool isPhone = ui::Device::current().userInterfaceIdiom == ui::Device::UserInterfaceIdiom::phone;
    auto alert = ui::AlertController::make(std::nullopt, std::nullopt,
                                           isPhone ? ui::AlertController::Style::actionSheet
                                                   : ui::AlertController::Style::alert);
    alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
    if (!key.empty()) {
        alert->addAction(ui::AlertAction::make("Copy Key and Value", ui::AlertAction::Style::standard,
                                               [text = key + ": " + value](ui::AlertAction&) {
                                                   ui::Pasteboard::general().string = text;
                                               }));
    }
    alert->addAction(ui::AlertAction::make("Copy Value", ui::AlertAction::Style::standard,
                                           [value](ui::AlertAction&) { ui::Pasteboard::general().string = value; }));
    if (auto* popover = alert->popoverPresentationController()) {
        popover->sourceView = cell;
        popover->sourceRect = cell->bounds();
    }
    present(alert, true);
}

}  // namespace tarn
