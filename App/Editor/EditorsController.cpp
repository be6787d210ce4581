#include "App/Editor/EditorsController.h"

#include <algorithm>

#include "App/Editor/EditorCell.h"
#include "App/Editor/EditorList.h"
#include "App/Editor/TargetController.h"
#include "App/Settings/SettingsController.h"
#include "App/Views/Alerts.h"
#include "App/Views/SharedViews.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace {

using Key = Editor::Sorting::Key;
using Order = Editor::Sorting::Order;

}  // namespace

EditorsController::EditorsController(std::shared_ptr<Document> documentValue, std::shared_ptr<TunnelManager> manager,
                                     CookieJarActor jar, Settings& settingsValue)
    : ui::TableViewController(ui::TableViewStyle::plain),
      settings(settingsValue),
      document(std::move(documentValue)),
      tunnelManager(std::move(manager)),
      cookieJar(std::move(jar)),
      sorting(settings.editorSorting()) {
    defineAction("showSettings:", [this](ui::Sender) { showSettings(); });
    defineAction("close:", [this](ui::Sender) {
        if (closing) closing();
    });
    resort();
}

EditorsController::~EditorsController() { ui::printDeinit("EditorsController"); }

std::vector<Editor>* EditorsController::editors() { return document->project ? &document->project->editors : nullptr; }

Editor* EditorsController::editor(std::int64_t id) {
    std::vector<Editor>* list = editors();
    if (!list) return nullptr;
    auto found = std::find_if(list->begin(), list->end(), [id](const Editor& e) { return e.id == id; });
    return found == list->end() ? nullptr : &*found;
}

std::optional<int> EditorsController::row(std::int64_t id) const {
    auto found = std::find_if(sortedEditors.begin(), sortedEditors.end(), [id](const Editor& e) { return e.id == id; });
    if (found == sortedEditors.end()) return std::nullopt;
    return static_cast<int>(found - sortedEditors.begin());
}

void EditorsController::resort() {
    const std::vector<Editor>* list = editors();
    sortedEditors = list ? tarn::sortedEditors(*list, sorting) : std::vector<Editor>{};
}

void EditorsController::markChanged() { document->updateChangeCount(); }

void EditorsController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    ui::Weak<EditorsController> weak(this);
    auto settingsItem = ui::BarButtonItem::withImage(ui::Image::systemName("gear"), ui::BarButtonItem::Style::plain,
                                                     this, "showSettings:");
    settingsItem->accessibilityLabel = "Settings";
    auto addItem = std::make_shared<ui::BarButtonItem>();
    addItem->systemItem = ui::BarButtonItem::SystemItem::add;
    addItem->menu = ui::Menu::make(
        "", {ui::Action::make("Add Editor", ui::Image::systemName("plus"),
                              [weak](ui::Action&) {
                                  if (EditorsController* self = weak.get()) self->addEditor();
                              }),
             ui::Action::make("Paste from URL", ui::Image::systemName("doc.on.clipboard"), [weak](ui::Action&) {
                 if (EditorsController* self = weak.get()) self->pasteFromURL();
             })});
    navigationItem().leftBarButtonItems = {settingsItem, addItem};
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "close:"));

    tableView().registerClass<EditorCell>(editorCell);
    tableView().rowHeight = ui::TableView::automaticDimension;
    updateTitleView();
    updateBackground();
}

void EditorsController::updateTitleView() {
    const bool ascending = sorting.order == Order::ascending;
    const ui::Image chevron = ui::Image::systemName(ascending ? "chevron.up" : "chevron.down");
    ui::Weak<EditorsController> weak(this);
    auto sortAction = [&](const std::string& title, Key key) {
        auto action = ui::Action::make(title, std::nullopt, [weak, key](ui::Action&) {
            if (EditorsController* self = weak.get()) self->setSorting(key);
        });
        if (key == sorting.key) {
            action->state = ui::MenuElementState::on;
            action->image = chevron;
        }
        return action;
    };
    auto button = std::make_shared<ui::Button>(ui::ButtonType::system);
    ui::ButtonConfiguration configuration = ui::ButtonConfiguration::plain();
    ui::AttributedString title("Editors");
    title.runs.front().font = ui::Font::preferredFont(ui::TextStyle::headline);
    configuration.attributedTitle = title;
    configuration.image = chevron;
    configuration.imagePadding = 5;
    ui::SymbolConfiguration symbol = ui::SymbolConfiguration::withScale(ui::SymbolScale::small);
    symbol.textStyle = ui::TextStyle::headline;
    configuration.preferredSymbolConfigurationForImage = symbol;
    button->configuration = configuration;
    button->accessibilityLabel = "Editors";
    button->menu = ui::Menu::make("", {ui::Menu::make("", {sortAction("Sort by Name", Key::title),
                                                           sortAction("Sort by Date", Key::date)},
                                                      ui::MenuOptions{.displayInline = true})});
    button->showsMenuAsPrimaryAction = true;
    navigationItem().titleView = button;
}

void EditorsController::updateBackground() {
    if (sortedEditors.empty()) {
        tableView().setBackgroundView(std::make_shared<TableBackgroundView>(
            std::nullopt, "No Editors",
            "Add new editors using the + button above or by editing any request in the message history.", false));
    } else {
        tableView().setBackgroundView(nullptr);
    }
}

void EditorsController::reloadEditors() {
    resort();
    tableView().reloadData();
    updateBackground();
}

void EditorsController::openLatestEditor() {
    if (ui::NavigationController* navigation = navigationController()) navigation->popToRootViewController(false);
    const std::vector<Editor>* list = editors();
    if (!list || list->empty()) return;
    openEditor(*std::max_element(list->begin(), list->end(),
                                 [](const Editor& a, const Editor& b) { return a.id < b.id; }));
}

void EditorsController::scrollToTop() {
    if (tableView().numberOfRowsInSection(0) > 0) tableView().scrollToRow({0, 0}, ui::TableViewScrollPosition::top, true);
}

void EditorsController::setSorting(Key key) {
    sorting = nextSorting(sorting, key);
    settings.setEditorSorting(sorting);
    resort();
    updateTitleView();
    tableView().reloadData();
}

void EditorsController::createEditor(const HTTP::Target& target, Editor::Message message) {
    std::vector<Editor>* list = editors();
    if (!list) return;
    Editor created = Editor::make(std::vector<StoredRecord<Editor>>(list->begin(), list->end()), target,
                                  std::move(message));
    list->push_back(created);
    markChanged();
    resort();
    if (updating) updating();
    tableView().reloadData();
    updateBackground();
    if (const auto index = row(created.id))
        tableView().scrollToRow({0, *index}, ui::TableViewScrollPosition::middle, true);
    openEditor(created);
}

void EditorsController::addEditor() {
    auto target = std::make_shared<TargetController>(std::nullopt);
    ui::Weak<EditorsController> weak(this);
    target->updating = [weak](const HTTP::Target& chosen) {
        EditorsController* self = weak.get();
        if (!self) return;
        self->createEditor(chosen, Editor::Message::defaultRequest(chosen.host, "/", self->settings.editorConnectionClose()));
    };
    present(std::make_shared<ui::NavigationController>(target), true);
}

void EditorsController::pasteFromURL() {
    const auto& text = ui::Pasteboard::general().string;
    if (!text) return;
    const auto pasted = pastedTarget(*text);
    if (!pasted) return;
    createEditor(pasted->target,
                 Editor::Message::defaultRequest(pasted->hostHeader, pasted->path, settings.editorConnectionClose()));
}

void EditorsController::renameEditor(std::int64_t id) {
    const Editor* current = editor(id);
    if (!current) return;
    ui::Weak<EditorsController> weak(this);
    showTextFieldAlert(*this, "Rename Editor", std::nullopt, current->title, std::nullopt,
                       ui::TextAutocapitalizationType::sentences, ui::KeyboardType::standard, nullptr,
                       [weak, id](std::string title) {
                           if (EditorsController* self = weak.get()) self->renameEditor(id, title);
                       });
}

void EditorsController::renameEditor(std::int64_t id, const std::string& title) {
    Editor* renamed = editor(id);
    if (!renamed) return;
    renamed->title = title;
    markChanged();
    resort();
    if (updating) updating();
    tableView().reloadData();
}

void EditorsController::deleteEditor(std::int64_t id) {
    std::vector<Editor>* list = editors();
    const auto shownRow = row(id);
    if (!list || !shownRow) return;
    auto found = std::find_if(list->begin(), list->end(), [id](const Editor& e) { return e.id == id; });
    if (found == list->end()) return;
    list->erase(found);
    markChanged();
    resort();
    if (updating) updating();
    tableView().deleteRows({{0, *shownRow}}, ui::TableViewRowAnimation::automatic);
    updateBackground();
}

void EditorsController::confirmDeleteAll() {
    ui::Weak<EditorsController> weak(this);
    showConfirmation(*this, "Delete all editors", "All editors will be deleted. This action cannot be undone.", "Delete",
                     ui::AlertAction::Style::destructive, ui::AlertController::Style::alert, std::nullopt,
                     [weak](ui::AlertAction&) {
                         if (EditorsController* self = weak.get()) self->deleteAllEditors();
                     });
}

void EditorsController::deleteAllEditors() {
    std::vector<Editor>* list = editors();
    if (!list) return;
    list->clear();
    markChanged();
    sortedEditors.clear();
    tableView().reloadData();
    updateBackground();
    if (updating) updating();
}

void EditorsController::updateEditor(const Editor& changed) {
    Editor* stored = editor(changed.id);
    if (!stored) return;
    *stored = changed;
    markChanged();
    resort();
    if (updating) updating();
    tableView().reloadData();
}

void EditorsController::openEditor(const Editor& opened) {
    auto screen = std::make_shared<EditorController>(document, cookieJar, opened, settings);
    ui::Weak<EditorsController> weak(this);
    screen->updating = [weak](const Editor& changed) {
        if (EditorsController* self = weak.get()) self->updateEditor(changed);
    };
    show(screen);
}

void EditorsController::showSettings() {
    presentReplacing(*this, std::make_shared<ui::NavigationController>(
                                std::make_shared<SettingsController>(tunnelManager, settings)),
                     true);
}

std::shared_ptr<ui::TableViewCell> EditorsController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell<EditorCell>(editorCell, indexPath);
    cell->configure(sortedEditors.at(static_cast<std::size_t>(indexPath.row)));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
    cell->accessoryType = ui::TableViewCellAccessoryType::disclosureIndicator;
    return cell;
}

void EditorsController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    openEditor(sortedEditors.at(static_cast<std::size_t>(indexPath.row)));
}

std::optional<ui::SwipeActionsConfiguration> EditorsController::swipeAction(
    const ui::IndexPath& indexPath, ui::ContextualActionStyle style, const std::string& title, const std::string& image,
    ui::Color color, void (EditorsController::*operation)(std::int64_t)) {
    const std::int64_t id = sortedEditors.at(static_cast<std::size_t>(indexPath.row)).id;
    auto action = ui::ContextualAction::make(
        style, title,
        [weak = ui::Weak<EditorsController>(this), id, operation](ui::ContextualAction&, ui::View&,
                                                                  std::function<void(bool)> completion) {
            completion(true);
            if (EditorsController* self = weak.get()) (self->*operation)(id);
        });
    action->image = ui::Image::systemName(image);
    action->backgroundColor = color;
    return ui::SwipeActionsConfiguration{{action}, true};
}

std::optional<ui::SwipeActionsConfiguration> EditorsController::leadingSwipeActionsConfigurationForRowAt(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return swipeAction(indexPath, ui::ContextualActionStyle::normal, "Rename", "pencil", ui::Color::systemBlue(),
                       &EditorsController::renameEditor);
}

std::optional<ui::SwipeActionsConfiguration> EditorsController::trailingSwipeActionsConfigurationForRowAt(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return swipeAction(indexPath, ui::ContextualActionStyle::destructive, "Delete", "trash", ui::Color::systemRed(),
                       &EditorsController::deleteEditor);
}

std::optional<ui::ContextMenuConfiguration> EditorsController::contextMenuConfigurationForRowAt(
    ui::TableView&, const ui::IndexPath& indexPath, ui::CGPoint) {
    const std::int64_t id = sortedEditors.at(static_cast<std::size_t>(indexPath.row)).id;
    ui::Weak<EditorsController> weak(this);
    ui::ContextMenuConfiguration configuration;
    configuration.identifier = std::to_string(indexPath.section) + "-" + std::to_string(indexPath.row);
    configuration.actionProvider = [weak, id](std::vector<std::shared_ptr<ui::MenuElement>>) {
        auto deleteAll = ui::Action::make("Delete All...", std::nullopt, [weak](ui::Action&) {
            if (EditorsController* self = weak.get()) self->confirmDeleteAll();
        });
        deleteAll->attributes = ui::MenuElementAttributes{.destructive = true};
        auto remove = ui::Action::make("Delete", ui::Image::systemName("trash"), [weak, id](ui::Action&) {
            if (EditorsController* self = weak.get()) self->deleteEditor(id);
        });
        remove->attributes = ui::MenuElementAttributes{.destructive = true};
        auto rename = ui::Action::make("Rename", ui::Image::systemName("pencil"), [weak, id](ui::Action&) {
            if (EditorsController* self = weak.get()) self->renameEditor(id);
        });
        const ui::MenuOptions inlineOptions{.displayInline = true};
        return ui::Menu::make("", {ui::Menu::make("", {deleteAll, remove}, inlineOptions),
                                   ui::Menu::make("", {rename}, inlineOptions)});
    };
    return configuration;
}

}  // namespace tarn
