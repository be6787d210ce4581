#include "App/Sheets/ConsoleController.h"

#include "App/Capture/TunnelManager.h"
#include "App/Views/Alerts.h"
#include "App/Views/ReviewPrompt.h"
#include "App/Views/SharedCells.h"
#include "App/Views/SharedViews.h"

namespace tarn {

namespace {

constexpr const char* symbolLabelsCell = "symbolLabels";

struct LevelLook {
    const char* symbol;
    ui::SymbolScale scale;
    const char* title;
    ui::Color color;
    std::string_view settingsKey;
};

LevelLook look(LogLevel level) {
    switch (level) {
    case LogLevel::error: return {"xmark.octagon.fill", ui::SymbolScale::medium, "Error", ui::Color::systemRed(), "consoleError"};
    case LogLevel::info: return {"info.circle.fill", ui::SymbolScale::medium, "Info", ui::Color::systemGreen(), "consoleInfo"};
    case LogLevel::debug: return {"ant.fill", ui::SymbolScale::small, "Debug", ui::Color::systemGray(), "consoleDebug"};
    }
    return look(LogLevel::info);
}

bool isOn(const Settings& settings, LogLevel level) {
    switch (level) {
    case LogLevel::error: return settings.consoleError();
    case LogLevel::info: return settings.consoleInfo();
    case LogLevel::debug: return settings.consoleDebug();
    }
    return false;
}

}  // namespace

ConsoleController::ConsoleController(std::shared_ptr<Actor<LogStore>> store, Settings& settingsValue)
    : ui::TableViewController(ui::TableViewStyle::plain),
      settings(settingsValue),
      logStore(std::move(store)),
      errorButton(std::make_shared<ui::Button>(ui::ButtonType::system)),
      infoButton(std::make_shared<ui::Button>(ui::ButtonType::system)),
      debugButton(std::make_shared<ui::Button>(ui::ButtonType::system)) {
    defineAction("errorAction", [this](ui::Sender) { errorAction(); });
    defineAction("infoAction", [this](ui::Sender) { infoAction(); });
    defineAction("debugAction", [this](ui::Sender) { debugAction(); });
    defineAction("trash:", [this](ui::Sender) {
        if (deleting) deleting();
    });
    defineAction("done:", [this](ui::Sender) { dismiss(true); });
    defineAction("updatedLogWith:", [this](ui::Sender) { loadRows(true); });
    // From any store: a notification of another document's store reloads this one's rows, unchanged.
    ui::NotificationCenter::defaultCenter().addObserver(this, std::string(updatedLog), [this](const ui::Notification&) {
        ui::mainActorTask([weak = ui::Weak<ConsoleController>(this)] {
            if (ConsoleController* self = weak.get()) self->perform("updatedLogWith:", nullptr);
        });
    });
}

ConsoleController::~ConsoleController() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    ui::printDeinit("ConsoleController");
}

void ConsoleController::configureButton(ui::Button& button, LogLevel level) {
    const LevelLook l = look(level);
    auto configuration = ui::ButtonConfiguration::tinted();
    configuration.title = l.title;
    configuration.image = ui::Image::systemName(l.symbol, ui::SymbolConfiguration::withScale(l.scale));
    configuration.baseForegroundColor = l.color;
    configuration.cornerStyle = ui::ButtonConfiguration::CornerStyle::large;
    configuration.buttonSize = ui::ButtonConfiguration::Size::mini;
    configuration.imagePadding = 5;
    button.configuration = configuration;
    button.setTitle(l.title, ui::ControlState::normal);
    button.backgroundColor = isOn(settings, level) ? l.color : ui::Color::clear();
}

void ConsoleController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    preferredContentSize = {360, 800};
    const std::pair<std::shared_ptr<ui::Button>, LogLevel> buttons[] = {
        {errorButton, LogLevel::error}, {infoButton, LogLevel::info}, {debugButton, LogLevel::debug}};
    const char* actions[] = {"errorAction", "infoAction", "debugAction"};
    std::vector<std::shared_ptr<ui::BarButtonItem>> left;
    for (std::size_t i = 0; i < 3; ++i) {
        configureButton(*buttons[i].first, buttons[i].second);
        buttons[i].first->addTarget(this, actions[i], ui::ControlEvent::touchUpInside);
        left.push_back(ui::BarButtonItem::withCustomView(buttons[i].first));
    }
    navigationItem().leftBarButtonItems = std::move(left);
    auto trash = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::trash, this, "trash:");
    trash->tintColor = ui::Color::systemRed();
    trash->accessibilityLabel = "Delete";
    navigationItem().rightBarButtonItems = {
        ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "done:"), trash};

    tableView().registerClass<SymbolLabelsCell>(symbolLabelsCell);
    dataSource_ = std::make_shared<DataSource>(tableView(), [this](ui::TableView& table, const ui::IndexPath& indexPath,
                                                                  const Row& row) { return cell(table, indexPath, row); });
    dataSource_->defaultRowAnimation = ui::TableViewRowAnimation::fade;
    ui::mainActorTask([weak = ui::Weak<ConsoleController>(this)] {
        if (ConsoleController* self = weak.get()) self->loadRows(false);
    });
}

void ConsoleController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    scheduleReviewPrompt(settings);
}

void ConsoleController::viewWillDisappear(bool animated) {
    ui::TableViewController::viewWillDisappear(animated);
    if (dismissing) dismissing();
}

std::vector<std::shared_ptr<ui::KeyCommand>> ConsoleController::keyCommands() const { return closeKeyCommands(); }

void ConsoleController::loadRows(bool animated) {
    logStore->run([](LogStore& store) { return std::vector<LogItem>(store.filtered().rbegin(), store.filtered().rend()); },
                  [weak = ui::Weak<ConsoleController>(this), animated](std::vector<LogItem> items) {
                      ConsoleController* self = weak.get();
                      if (!self || !self->dataSource_) return;
                      DataSource::Snapshot snapshot;
                      snapshot.appendSections({0});
                      std::vector<Row> rows;
                      rows.reserve(items.size());
                      for (auto& item : items) rows.push_back(Row{std::move(item)});
                      snapshot.appendItems(rows);
                      self->dataSource_->apply(snapshot, animated);
                      ui::TableView& table = self->tableView();
                      if (rows.empty()) {
                          table.setBackgroundView(std::make_shared<TableBackgroundView>(
                              std::nullopt, "No Events",
                              "Log events from new connections, applied match and replace rules and failures will "
                              "appear here.",
                              false));
                      } else {
                          table.setBackgroundView(nullptr);
                      }
                  });
}

void ConsoleController::toggle(LogLevel level) {
    const LevelLook l = look(level);
    const bool on = !isOn(settings, level);
    settings.preferences().setBool(l.settingsKey, on);
    ui::Button& button = level == LogLevel::error ? *errorButton : level == LogLevel::info ? *infoButton : *debugButton;
    button.backgroundColor = on ? l.color : ui::Color::clear();
    ui::mainActorTask([weak = ui::Weak<ConsoleController>(this)] {
        ConsoleController* self = weak.get();
        if (!self) return;
        const bool error = self->settings.consoleError(), info = self->settings.consoleInfo(),
                   debug = self->settings.consoleDebug();
        auto store = self->logStore;
        store->run([error, info, debug](LogStore& s) { s.setFilter(error, info, debug); },
                   [store] { ui::NotificationCenter::defaultCenter().post(std::string(updatedLog), store); });
    });
}

std::shared_ptr<ui::TableViewCell> ConsoleController::cell(ui::TableView& table, const ui::IndexPath& indexPath, const Row& row) {
    auto cell = table.dequeueReusableCell<SymbolLabelsCell>(symbolLabelsCell, indexPath);
    const LogItem& item = row.logItem;
    const LevelLook l = look(item.level);
    cell->symbol->image = ui::Image::systemName(l.symbol, ui::SymbolConfiguration::withScale(l.scale));
    cell->symbol->tintColor = l.color;
    cell->leadingTopLabel->font = ui::Font::preferredFont(ui::TextStyle::footnote);
    cell->leadingTopLabel->textColor = ui::Color::label();
    cell->leadingTopLabel->setText(std::string(text(item.event)));
    cell->leadingBottomLabel->font = ui::Font::preferredFont(ui::TextStyle::footnote);
    cell->leadingBottomLabel->textColor = ui::Color::secondaryLabel();
    cell->leadingBottomLabel->setText(item.address);
    cell->trailingTopLabel->isHidden = true;
    cell->trailingBottomLabel->font = ui::Font::preferredFont(ui::TextStyle::footnote);
    cell->trailingBottomLabel->textColor = ui::Color::secondaryLabel();
    cell->trailingBottomLabel->setText(dateFormatter_.string(item.date));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
    return cell;
}

void ConsoleController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    const auto row = dataSource_ ? dataSource_->itemIdentifierFor(indexPath) : std::nullopt;
    if (row && selecting) selecting(row->logItem);
}

}  // namespace tarn
