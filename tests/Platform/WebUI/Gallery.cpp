#include "Gallery.h"

#include "Platform/UI/AlertController.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/TableView.h"
#include "Platform/WebKit/WebView.h"

namespace demo {

namespace {

using ui::Color;
using ui::Font;
using ui::Image;

ui::AttributedString runs(std::vector<ui::AttributedString::Run> list) {
    ui::AttributedString text;
    for (auto& run : list) text.append(std::move(run));
    return text;
}

std::shared_ptr<ui::StackView> row(std::vector<std::shared_ptr<ui::View>> views) {
    auto stack = std::make_shared<ui::StackView>();
    stack->axis = ui::LayoutAxis::horizontal;
    stack->spacing = 12;
    stack->alignment = ui::StackAlignment::center;
    stack->layoutMargins = {4, 12, 4, 12};
    for (auto& view : views) {
        view->setContentHuggingPriority(ui::layoutPriorityRequired - 1, ui::LayoutAxis::horizontal);
        stack->addArrangedSubview(std::move(view));
    }
    // What is left of the row goes to an empty view at its end.
    auto rest = std::make_shared<ui::View>();
    rest->setContentHuggingPriority(1, ui::LayoutAxis::horizontal);
    stack->addArrangedSubview(rest);
    return stack;
}

void pin(ui::View& view, ui::View& root, bool safeTop) {
    view.translatesAutoresizingMaskIntoConstraints = false;
    ui::LayoutConstraint::activate({view.topAnchor().constraint(safeTop ? root.safeAreaLayoutGuide().topAnchor() : root.topAnchor()),
                                    view.bottomAnchor().constraint(root.safeAreaLayoutGuide().bottomAnchor()),
                                    view.leadingAnchor().constraint(root.leadingAnchor()),
                                    view.trailingAnchor().constraint(root.trailingAnchor())});
}

// Two sections of hosts and rules; the changed state renames, adds a row, edits and moves the selection.
class HostsTable : public ui::Node, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::string kind() const override { return "HostsTable"; }
    bool changed = false;

    int numberOfSectionsIn(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int section) override { return section == 0 ? (changed ? 3 : 2) : 1; }
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override {
        if (section == 0) return changed ? "Servers" : "Hosts";
        return std::string("Rules");
    }
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int section) override {
        if (section == 0 && !changed) return std::string("Two hosts are allowed.");
        return std::nullopt;
    }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, const ui::IndexPath& ip) override {
        auto cell = table.dequeueReusableCell("row", ip);
        ui::ListContentConfiguration content;
        cell->accessoryType = ui::TableViewCellAccessoryType::none;
        cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
        if (ip.section == 1) {
            content.text = changed ? "Rule One" : "Rule 1";
        } else if (ip.row == 0) {
            content.text = changed ? "alpha.example" : "alpha.test";
            content.secondaryText = changed ? "Blocked" : "Allowed";
            content.image = Image::systemName(changed ? "lock" : "globe");
            cell->accessoryType = changed ? ui::TableViewCellAccessoryType::detailButton : ui::TableViewCellAccessoryType::disclosureIndicator;
        } else if (ip.row == 1) {
            content.text = "beta.test";
            if (changed) content.secondaryText = "Added later";
            cell->accessoryType = changed ? ui::TableViewCellAccessoryType::none : ui::TableViewCellAccessoryType::checkmark;
            cell->selectionStyle = changed ? ui::TableViewCellSelectionStyle::none : ui::TableViewCellSelectionStyle::standard;
        } else {
            content.text = "gamma.test";
        }
        cell->contentConfiguration = content;
        return cell;
    }
    ui::TableViewCellEditingStyle editingStyleForRowAt(ui::TableView&, const ui::IndexPath& ip) override {
        return ip.section == 0 && ip.row == 1 ? ui::TableViewCellEditingStyle::insert : ui::TableViewCellEditingStyle::remove;
    }
};

// A sidebar list: a "Tools" header whose rows show while it is expanded; the changed state collapses it and adds
// "Sessions".
class ToolsList : public ui::Node, public ui::CollectionViewDataSource {
public:
    std::string kind() const override { return "ToolsList"; }
    bool changed = false;
    std::vector<std::string> titles() const {
        return changed ? std::vector<std::string>{"Tools", "Sessions"} : std::vector<std::string>{"Tools", "History", "Sockets"};
    }
    int numberOfItemsInSection(ui::CollectionView&, int) override { return static_cast<int>(titles().size()); }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& list, const ui::IndexPath& ip) override {
        return list.dequeueConfiguredReusableCell(registration, ip, ip.row);
    }
    ui::CellRegistration<ui::CollectionViewListCell, int> registration{[this](ui::CollectionViewListCell& cell, const ui::IndexPath&, const int& item) {
        ui::ListContentConfiguration content;
        content.text = titles()[static_cast<std::size_t>(item)];
        cell.contentConfiguration = content;
        const bool header = item == 0;
        cell.indentationLevel = header || changed ? 0 : 1;
        cell.accessories = header ? std::vector<ui::CellAccessory>{ui::CellAccessory::outlineDisclosure()} : std::vector<ui::CellAccessory>{};
        cell.isExpanded = header ? std::optional<bool>(!changed) : std::nullopt;
    }};
};

// The sheet: text views, a web view and a list; "Show Alert" presents the alert over it.
class SheetContent : public ui::ViewController {
public:
    std::string kind() const override { return "GallerySheet"; }
    std::function<void()> showAlert;
    std::shared_ptr<ui::TextView> notes = std::make_shared<ui::TextView>();
    std::shared_ptr<ui::TextView> code = std::make_shared<ui::TextView>();
    std::shared_ptr<webkit::WebView> web = std::make_shared<webkit::WebView>();
    std::shared_ptr<ui::CollectionView> list = std::make_shared<ui::CollectionView>();
    std::shared_ptr<ToolsList> tools = std::make_shared<ToolsList>();

    void loadView() override {
        ui::ViewController::loadView();
        setTitle("Details");
        auto& root = view();
        root.backgroundColor = Color::systemBackground();
        notes->accessibilityLabel = "Notes";
        code->accessibilityLabel = "Request";
        list->accessibilityLabel = "Tools";
        list->listConfiguration.appearance = ui::ListConfiguration::Appearance::sidebar;
        list->dataSource = tools.get();
        auto stack = std::make_shared<ui::StackView>();
        stack->axis = ui::LayoutAxis::horizontal;
        stack->distribution = ui::StackDistribution::fillEqually;
        stack->spacing = 8;
        for (const auto& view : std::vector<std::shared_ptr<ui::View>>{notes, code, web, list}) stack->addArrangedSubview(view);
        root.addSubview(stack);
        pin(*stack, root, true);
        navigationItem().setRightBarButtonItem(ui::BarButtonItem::withPrimaryAction(
            ui::Action::make("Show Alert", std::nullopt, [this](ui::Action&) { if (showAlert) showAlert(); })));
    }
};

}  // namespace

// The gallery's screen and everything it changes.
class GalleryScreen : public ui::ViewController {
public:
    std::string kind() const override { return "GalleryScreen"; }
    std::vector<std::string> events;
    int changes = 0;

    // The tab bar controller and the tabs' navigation controllers. The window holds the tab bar controller, which
    // holds this screen (through its navigation controller): held here it would keep itself alive.
    ui::Weak<ui::TabBarController> tabs;
    std::shared_ptr<ui::NavigationController> otherNavigation;

    std::shared_ptr<ui::View> swatch = std::make_shared<ui::View>();
    std::shared_ptr<ui::Label> hideable = std::make_shared<ui::Label>();
    std::shared_ptr<ui::Label> status = std::make_shared<ui::Label>();
    std::shared_ptr<ui::Label> detail = std::make_shared<ui::Label>();
    std::shared_ptr<ui::ImageView> image = std::make_shared<ui::ImageView>();
    std::shared_ptr<ui::ActivityIndicatorView> spinner = std::make_shared<ui::ActivityIndicatorView>();
    std::shared_ptr<ui::Button> send = ui::Button::make(ui::ButtonType::system);
    std::shared_ptr<ui::Button> options = ui::Button::make(ui::ButtonType::system);
    std::shared_ptr<ui::Button> sheetButton;
    std::shared_ptr<ui::Switch> capture = std::make_shared<ui::Switch>();
    std::shared_ptr<ui::Stepper> count = std::make_shared<ui::Stepper>();
    std::shared_ptr<ui::Stepper> retries = std::make_shared<ui::Stepper>();
    std::shared_ptr<ui::TextField> host = std::make_shared<ui::TextField>();
    std::shared_ptr<ui::TextField> password = std::make_shared<ui::TextField>();
    std::shared_ptr<ui::SearchBar> search = std::make_shared<ui::SearchBar>();
    std::shared_ptr<ui::TableView> table = std::make_shared<ui::TableView>(ui::TableViewStyle::insetGrouped);
    std::shared_ptr<HostsTable> hosts = std::make_shared<HostsTable>();

    std::shared_ptr<ui::BarButtonItem> refresh = std::make_shared<ui::BarButtonItem>();
    std::shared_ptr<ui::BarButtonItem> favorite = std::make_shared<ui::BarButtonItem>();
    std::shared_ptr<ui::BarButtonItem> archive = std::make_shared<ui::BarButtonItem>();
    std::shared_ptr<ui::BarButtonItem> added = std::make_shared<ui::BarButtonItem>();
    std::shared_ptr<ui::BarButtonItem> exportItem = std::make_shared<ui::BarButtonItem>();
    std::shared_ptr<ui::BarButtonItem> importItem = std::make_shared<ui::BarButtonItem>();
    std::shared_ptr<ui::BarButtonItem> deleteItem = std::make_shared<ui::BarButtonItem>();
    std::shared_ptr<ui::BarButtonItem> space = ui::BarButtonItem::flexibleSpace();

    // Shown once presented.
    std::shared_ptr<ui::NavigationController> sheet;
    std::shared_ptr<SheetContent> sheetContent;
    std::shared_ptr<ui::AlertController> alert;

    void loadView() override {
        ui::ViewController::loadView();
        auto& root = view();
        root.backgroundColor = Color::systemBackground();

        swatch->widthAnchor().constraint(60)->setActive(true);
        swatch->heightAnchor().constraint(30)->setActive(true);
        hideable->setText("Hidden Later");
        send->addAction(ui::Action::make("", std::nullopt, [this](ui::Action&) { events.push_back("send"); }), ui::ControlEvent::primaryActionTriggered);
        options->showsMenuAsPrimaryAction = true;
        sheetButton = ui::Button::make(ui::ButtonType::system, ui::Action::make("Show Sheet", std::nullopt, [this](ui::Action&) { showSheet(); }));
        capture->accessibilityLabel = "Capture";
        count->accessibilityLabel = "Count";
        retries->accessibilityLabel = "Retries";
        for (const auto& field : {host, password}) {
            field->borderStyle = ui::TextFieldBorderStyle::roundedRect;
            field->widthAnchor().constraint(180)->setActive(true);
        }
        search->widthAnchor().constraint(240)->setActive(true);

        table->dataSource = hosts.get();
        table->delegate = hosts.get();
        table->registerClass<ui::TableViewCell>("row");
        table->accessibilityLabel = "Hosts";
        table->rowHeight = 52;

        auto column = std::make_shared<ui::StackView>();
        column->axis = ui::LayoutAxis::vertical;
        column->spacing = 4;
        column->addArrangedSubview(row({swatch, hideable, status, detail, image, spinner}));
        column->addArrangedSubview(row({send, options, sheetButton, capture, count, retries}));
        column->addArrangedSubview(row({host, password, search}));
        column->addArrangedSubview(table);
        root.addSubview(column);
        pin(*column, root, true);

        refresh->primaryAction = ui::Action::make("Refresh", std::nullopt, [this](ui::Action&) { events.push_back("refresh"); });
        favorite->primaryAction = ui::Action::make("", std::nullopt, [this](ui::Action&) { events.push_back("favorite"); });
        archive->primaryAction = ui::Action::make("Archive", std::nullopt, [this](ui::Action&) { events.push_back("archive"); });
        added->primaryAction = ui::Action::make("Added", std::nullopt, [this](ui::Action&) { events.push_back("added"); });
        exportItem->primaryAction = ui::Action::make("Export", std::nullopt, [this](ui::Action&) { events.push_back("export"); });
        importItem->primaryAction = ui::Action::make("Import", std::nullopt, [this](ui::Action&) { events.push_back("import"); });
        deleteItem->primaryAction = ui::Action::make("", std::nullopt, [this](ui::Action&) { events.push_back("delete"); });
        apply();
    }

    void showSheet() {
        if (sheet) return;
        sheetContent = std::make_shared<SheetContent>();
        sheetContent->showAlert = [this] { showAlert(); };
        sheet = std::make_shared<ui::NavigationController>(sheetContent);
        sheet->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
        present(sheet, true);
        sheetContent->loadViewIfNeeded();
        applySheet();
        events.push_back("sheet");
    }

    void showAlert() {
        if (!sheetContent || alert) return;
        alert = ui::AlertController::make("", "", ui::AlertController::Style::alert);
        alert->addTextField([](ui::TextField& field) { field.placeholder = "Name"; });
        alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel, [this](ui::AlertAction&) { events.push_back("alert Cancel"); }));
        alert->addAction(ui::AlertAction::make("Rename", ui::AlertAction::Style::standard, [this](ui::AlertAction&) { events.push_back("alert Rename"); }));
        applyAlert();
        sheetContent->present(alert, true);
        events.push_back("alert");
    }

    void changeEverything() {
        ++changes;
        apply();
        applySheet();
        applyAlert();
        events.push_back("changed " + std::to_string(changes));
    }

    void selectOtherTab() {
        tabs->setSelectedIndex(tabs->selectedIndex() == 0 ? 1 : 0);
        events.push_back("tab " + std::to_string(tabs->selectedIndex()));
    }

    bool changed() const { return changes % 2 == 1; }

    // Every property of the screen's nodes, in the first state or the changed one.
    void apply() {
        const bool c = changed();
        setTitle(c ? "Everything Changed" : "Gallery");

        swatch->backgroundColor = c ? Color::systemRed() : Color::systemBlue();
        swatch->alpha = c ? 0.5 : 1;
        swatch->tintColor = c ? std::optional<Color>(Color::systemPurple()) : std::nullopt;
        swatch->layer.borderWidth = c ? 2 : 0;
        swatch->layer.borderColor = c ? std::optional<Color>(Color::systemGreen()) : std::nullopt;
        swatch->layer.cornerRadius = c ? 8 : 0;
        swatch->accessibilityLabel = c ? "Changed Swatch" : "Swatch";
        hideable->isHidden = c;

        if (c) {
            status->setAttributedText(runs({{"Busy", std::nullopt, Color::systemRed(), std::nullopt},
                                            {" now", Font::systemFont(17, ui::FontWeight::bold), std::nullopt, std::nullopt}}));
            detail->setText("Plain detail");
        } else {
            status->setText("Idle");
            detail->setAttributedText(runs({{"Green", std::nullopt, Color::systemGreen(), std::nullopt},
                                            {" detail", std::nullopt, std::nullopt, std::nullopt}}));
        }
        status->textColor = c ? Color::systemOrange() : Color::label();
        status->font = c ? Font::preferredFont(ui::TextStyle::title2) : Font::preferredFont(ui::TextStyle::body);
        status->textAlignment = c ? ui::TextAlignment::right : ui::TextAlignment::natural;
        status->numberOfLines = c ? 0 : 1;

        image->image = Image::systemName(c ? "flag.fill" : "star");
        image->tintColor = c ? std::optional<Color>(Color::systemOrange()) : std::nullopt;
        spinner->accessibilityLabel = c ? "Hosts Loaded" : "Loading Hosts";
        if (c) spinner->stopAnimating();
        else spinner->startAnimating();

        send->setTitle(c ? std::nullopt : std::optional<std::string>("Send"), ui::ControlState::normal);
        send->setAttributedTitle(c ? std::optional(runs({{"Send Again", std::nullopt, Color::systemRed(), std::nullopt}})) : std::nullopt,
                                 ui::ControlState::normal);
        send->setImage(Image::systemName(c ? "arrow.clockwise" : "paperplane"), ui::ControlState::normal);
        send->isEnabled = !c;
        send->isSelected = c;

        ui::ButtonConfiguration configuration = c ? ui::ButtonConfiguration::filled() : ui::ButtonConfiguration::plain();
        configuration.title = c ? "More Options" : "Options";
        if (c) {
            configuration.baseBackgroundColor = Color::systemGreen();
            configuration.baseForegroundColor = Color::white();
        }
        options->configuration = configuration;
        options->menu = c ? ui::Menu::make("", {ui::Action::make("First", std::nullopt, [this](ui::Action&) { events.push_back("menu First"); }),
                                                ui::Action::make("Second", std::nullopt, [this](ui::Action&) { events.push_back("menu Second"); })})
                          : nullptr;

        capture->setOn(c);
        capture->isEnabled = !c;
        count->minimumValue = c ? 5 : 0;
        count->maximumValue = c ? 20 : 10;
        count->value = c ? 5 : 2;
        retries->isEnabled = !c;
        retries->value = 3;

        host->setText(c ? "beta.test" : "alpha.test");
        host->placeholder = c ? "Server" : "Host";
        host->isEnabled = !c;
        host->font = c ? Font::monospacedSystemFont(13, ui::FontWeight::regular) : Font::preferredFont(ui::TextStyle::body);
        host->textColor = c ? std::optional<Color>(Color::systemRed()) : std::nullopt;
        host->clearButtonMode = c ? ui::TextFieldViewMode::always : ui::TextFieldViewMode::never;
        password->setText("hunter2");
        password->placeholder = "Password";
        password->isSecureTextEntry = c;

        search->placeholder = c ? "Find" : "Search Hosts";
        search->applyTraitsToField();
        search->setText(c ? "beta" : "");

        hosts->changed = c;
        table->reloadData();
        table->setEditing(c, false);
        table->selectRow(ui::IndexPath{0, c ? 2 : 0}, false, ui::TableViewScrollPosition::none);

        refresh->title = c ? "Reload" : "Refresh";
        refresh->style = c ? ui::BarButtonItem::Style::done : ui::BarButtonItem::Style::plain;
        refresh->isSelected = c;
        favorite->image = Image::systemName(c ? "flag" : "star");
        favorite->isEnabled = !c;
        archive->title = "Archive";
        archive->isHidden = c;
        added->title = "Added";
        navigationItem().leftBarButtonItems = {refresh};
        navigationItem().rightBarButtonItems = c ? std::vector{favorite, archive, added} : std::vector{favorite, archive};

        exportItem->title = c ? "Export All" : "Export";
        importItem->title = "Import";
        deleteItem->image = Image::systemName("trash");
        toolbarItems = c ? std::vector{exportItem, space, deleteItem} : std::vector{exportItem, space, importItem};

        if (tabs) {
            auto& first = tabs->viewControllers()[0]->tabBarItem;
            first->title = c ? "Everything" : "Gallery";
            first->badgeValue = c ? std::nullopt : std::optional<std::string>("3");
            auto& second = otherNavigation->tabBarItem;
            second->badgeValue = c ? std::optional<std::string>("New") : std::nullopt;
        }
    }

    void applySheet() {
        if (!sheetContent) return;
        const bool c = changed();
        auto* presentation = dynamic_cast<ui::SheetPresentationController*>(sheet->presentationController());
        if (presentation) {
            using Detent = ui::SheetPresentationController::Detent;
            presentation->detents = c ? std::vector{Detent::medium} : std::vector{Detent::medium, Detent::large};
            presentation->selectedDetentIdentifier.reset();
            if (c) presentation->selectedDetentIdentifier = Detent::medium;
        }
        auto& notes = *sheetContent->notes;
        notes.isEditable = c;
        notes.text = c ? "gamma delta" : "alpha beta";
        notes.font = c ? Font::monospacedSystemFont(13, ui::FontWeight::regular) : Font::preferredFont(ui::TextStyle::body);
        notes.textColor.reset();
        if (c) notes.textColor = Color::systemRed();
        auto& code = *sheetContent->code;
        code.isEditable = false;
        code.font = c ? Font::preferredFont(ui::TextStyle::body) : Font::monospacedSystemFont(13, ui::FontWeight::regular);
        if (c) {
            code.attributedText = runs({{"POST", std::nullopt, Color::systemGreen(), std::nullopt},
                                        {" /submit", Font::systemFont(17, ui::FontWeight::bold), std::nullopt, std::nullopt}});
        } else {
            code.attributedText = runs({{"GET", std::nullopt, Color::systemPurple(), std::nullopt}, {" /", std::nullopt, std::nullopt, std::nullopt}});
        }
        code.text = code.attributedText->string();
        sheetContent->web->loadHTMLString(c ? "<p>Second page</p>" : "<p>First page</p>", std::nullopt);
        sheetContent->tools->changed = c;
        sheetContent->list->reloadData();
        sheetContent->list->selectItem(ui::IndexPath{0, c ? 0 : 1}, false, ui::TableViewScrollPosition::none);
    }

    void applyAlert() {
        if (!alert) return;
        const bool c = changed();
        alert->setTitle(c ? "Rename Item" : "Rename");
        alert->message = c ? std::nullopt : std::optional<std::string>("Enter a name.");
        alert->actions()[1]->isEnabled = !c;
        alert->textFields()[0]->setText(c ? "Final" : "Draft");
    }
};

namespace {

// The window answers the gallery's key commands whatever is shown in it.
class GalleryWindow : public ui::Window {
public:
    explicit GalleryWindow(std::function<void()> change, std::function<void()> otherTab) {
        defineAction("changeEverything:", [change](ui::Sender) { change(); });
        defineAction("selectOtherTab:", [otherTab](ui::Sender) { otherTab(); });
    }
    std::string kind() const override { return "GalleryWindow"; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override {
        const unsigned modifiers = ui::KeyModifier::command | ui::KeyModifier::shift;
        return {ui::KeyCommand::make("Change Everything", "changeEverything:", "e", modifiers),
                ui::KeyCommand::make("Select Other Tab", "selectOtherTab:", "j", modifiers)};
    }
};

}  // namespace

Gallery makeGallery() {
    Gallery gallery;
    auto screen = std::make_shared<GalleryScreen>();
    gallery.screen = screen;
    std::weak_ptr<GalleryScreen> weak = screen;
    gallery.window = std::make_shared<GalleryWindow>([weak] { if (auto s = weak.lock()) s->changeEverything(); },
                                                     [weak] { if (auto s = weak.lock()) s->selectOtherTab(); });
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    navigation->setToolbarHidden(false, false);
    navigation->tabBarItem = std::make_shared<ui::TabBarItem>("Gallery", Image::systemName("star"), 0);
    auto other = std::make_shared<ui::ViewController>();
    other->setTitle("Other");
    screen->otherNavigation = std::make_shared<ui::NavigationController>(other);
    screen->otherNavigation->tabBarItem = std::make_shared<ui::TabBarItem>("Other", Image::systemName("gearshape"), 1);
    auto tabs = std::make_shared<ui::TabBarController>();
    screen->tabs = tabs;
    tabs->setViewControllers({navigation, screen->otherNavigation}, false);
    gallery.window->setRootViewController(tabs);
    gallery.window->makeKeyAndVisible();
    screen->loadViewIfNeeded();
    screen->apply();
    return gallery;
}

const std::vector<std::string>& Gallery::events() const { return screen->events; }
void Gallery::changeEverything() { screen->changeEverything(); }
void Gallery::selectOtherTab() { screen->selectOtherTab(); }
void Gallery::showSheet() { screen->showSheet(); }
void Gallery::showAlert() { screen->showAlert(); }

std::map<std::string, ui::Node*> Gallery::nodes() const {
    auto& s = *screen;
    std::map<std::string, ui::Node*> named{
        {"swatch", s.swatch.get()}, {"hideable", s.hideable.get()}, {"status", s.status.get()}, {"detail", s.detail.get()},
        {"image", s.image.get()}, {"spinner", s.spinner.get()}, {"send", s.send.get()}, {"options", s.options.get()},
        {"capture", s.capture.get()}, {"count", s.count.get()}, {"retries", s.retries.get()}, {"host", s.host.get()},
        {"password", s.password.get()}, {"search", s.search.get()}, {"searchField", &s.search->searchTextField()},
        {"table", s.table.get()}, {"refresh", s.refresh.get()}, {"favorite", s.favorite.get()}, {"archive", s.archive.get()},
        {"exportItem", s.exportItem.get()}, {"navigationItem", &s.navigationItem()}, {"screen", &s},
        {"tabs", s.tabs.get()}, {"firstTab", s.tabs->viewControllers()[0]->tabBarItem.get()},
        {"secondTab", s.otherNavigation->tabBarItem.get()}, {"deleteItem", s.deleteItem.get()},
    };
    if (auto* navigation = dynamic_cast<ui::NavigationController*>(s.tabs->viewControllers()[0].get())) named["toolbar"] = &navigation->toolbar();
    if (s.sheetContent) {
        named["notes"] = s.sheetContent->notes.get();
        named["code"] = s.sheetContent->code.get();
        named["web"] = s.sheetContent->web.get();
        named["list"] = s.sheetContent->list.get();
        named["sheetPresentation"] = s.sheet->presentationController();
    }
    if (s.alert) {
        named["alert"] = s.alert.get();
        named["alertAction"] = s.alert->actions()[1].get();
        named["alertField"] = s.alert->textFields()[0].get();
    }
    return named;
}

}  // namespace demo
