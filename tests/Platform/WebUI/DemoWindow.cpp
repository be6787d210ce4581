#include "DemoWindow.h"

#include "Platform/UI/AlertController.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/TableView.h"
#include "Platform/WebKit/WebView.h"

namespace demo {

namespace {

std::string rowTitle(int number) {
    // Captured texts may look like markup; the page shows them as text.
    return number == 3 ? "<img src=x onerror=alert(1)> Row 3" : "Row " + std::to_string(number);
}

// A sidebar-like list: a "Tools" header whose disclosure shows or hides its rows.
class ToolsList : public ui::Node, public ui::CollectionViewDataSource {
public:
    std::string kind() const override { return "ToolsList"; }
    int numberOfItemsInSection(ui::CollectionView&, int) override { return expanded ? 3 : 1; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& list, const ui::IndexPath& ip) override {
        auto cell = list.dequeueConfiguredReusableCell(registration, ip, ip.row);
        return cell;
    }
    void toggleOutlineAt(ui::CollectionView& list, const ui::IndexPath&) override {
        expanded = !expanded;
        list.reloadData();
    }
    bool expanded = true;
    ui::CellRegistration<ui::CollectionViewListCell, int> registration{[this](ui::CollectionViewListCell& cell, const ui::IndexPath&, const int& row) {
        ui::ListContentConfiguration content;
        static const char* titles[] = {"Tools", "History", "Sockets"};
        content.text = titles[row];
        cell.contentConfiguration = content;
        cell.indentationLevel = row == 0 ? 0 : 1;
        cell.accessories = row == 0 ? std::vector<ui::CellAccessory>{ui::CellAccessory::outlineDisclosure()} : std::vector<ui::CellAccessory>{};
        cell.isExpanded = row == 0 ? std::optional<bool>(expanded) : std::nullopt;
    }};
};

// Rows dropped here are pinned by their titles.
class PinnedList : public ui::Node, public ui::CollectionViewDataSource, public ui::CollectionViewDropDelegate {
public:
    std::string kind() const override { return "PinnedList"; }
    int numberOfItemsInSection(ui::CollectionView&, int) override { return static_cast<int>(titles.size()); }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& list, const ui::IndexPath& ip) override {
        return list.dequeueConfiguredReusableCell(registration, ip, titles[static_cast<std::size_t>(ip.row)]);
    }
    ui::DropProposal dropSessionDidUpdate(ui::CollectionView&, std::optional<ui::IndexPath>) override {
        return {ui::DropProposal::Operation::copy, ui::DropProposal::Intent::insertAtDestinationIndexPath};
    }
    void performDrop(ui::CollectionView& list, std::optional<ui::IndexPath>, const std::vector<std::uint8_t>& payload) override {
        titles.emplace_back(payload.begin(), payload.end());
        if (dropped) dropped(titles.back());
        list.reloadData();
    }
    std::vector<std::string> titles{"Pinned"};
    std::function<void(const std::string&)> dropped;
    ui::CellRegistration<ui::CollectionViewListCell, std::string> registration{
        [](ui::CollectionViewListCell& cell, const ui::IndexPath&, const std::string& title) {
            ui::ListContentConfiguration content;
            content.text = title;
            cell.contentConfiguration = content;
        }};
};

class SheetController : public ui::ViewController {
public:
    std::string kind() const override { return "SheetController"; }
    void loadView() override {
        ui::ViewController::loadView();
        setTitle("Message");
        auto& root = view();
        root.backgroundColor = ui::Color::systemBackground();
        auto stack = std::make_shared<ui::StackView>();
        stack->axis = ui::LayoutAxis::vertical;
        auto text = std::make_shared<ui::TextView>();
        text->isEditable = false;
        text->text = "GET /index.html HTTP/1.1\nHost: example.test\n";
        ui::AttributedString runs;
        runs.append({"GET", std::nullopt, ui::Color::systemPurple(), std::nullopt});
        runs.append({" /index.html ", std::nullopt, std::nullopt, std::nullopt});
        runs.append({"HTTP/1.1", std::nullopt, ui::Color::systemGreen(), std::nullopt});
        runs.append({"\nHost: ", std::nullopt, ui::Color::systemBlue(), std::nullopt});
        runs.append({"example.test\n", std::nullopt, ui::Color::systemRed(), std::nullopt});
        text->attributedText = runs;
        text->accessibilityLabel = "Request";
        web = std::make_shared<webkit::WebView>();
        web->loadHTMLString("<h1 id=t>Rendered page</h1><script>document.getElementById('t').textContent='Script ran'</script>"
                            "<img src='http://127.0.0.1:9/pixel.png' alt='remote'>",
                            std::nullopt);
        auto symbol = std::make_shared<ui::ImageView>(ui::Image::systemName("flag.fill"));
        auto list = std::make_shared<ui::CollectionView>();
        list->listConfiguration.appearance = ui::ListConfiguration::Appearance::sidebar;
        list->dataSource = tools.get();
        list->accessibilityLabel = "Tools";
        stack->addArrangedSubview(symbol);
        stack->addArrangedSubview(list);
        stack->addArrangedSubview(text);
        stack->addArrangedSubview(web);
        stack->distribution = ui::StackDistribution::fillEqually;
        stack->translatesAutoresizingMaskIntoConstraints = false;
        root.addSubview(stack);
        ui::LayoutConstraint::activate({stack->topAnchor().constraint(root.safeAreaLayoutGuide().topAnchor()),
                                        stack->bottomAnchor().constraint(root.bottomAnchor()),
                                        stack->leadingAnchor().constraint(root.leadingAnchor()),
                                        stack->trailingAnchor().constraint(root.trailingAnchor())});
        navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(
            ui::BarButtonItem::SystemItem::done, ui::Action::make("", std::nullopt, [this](ui::Action&) { dismiss(true); })));
    }
    std::shared_ptr<webkit::WebView> web;
    std::shared_ptr<ToolsList> tools = std::make_shared<ToolsList>();
};

}  // namespace

class DemoController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate,
                       public ui::TableViewDragDelegate {
public:
    explicit DemoController(Options options) {
        for (int i = 1; i <= options.rows; ++i) numbers_.push_back(i);
        all_ = numbers_;
        last_ = options.rows;
        defineAction("reload:", [this](ui::Sender) { events.push_back("reload"); });
    }
    std::string kind() const override { return "DemoController"; }

    std::vector<std::string> events;
    std::shared_ptr<ui::TableView> table = std::make_shared<ui::TableView>();

    void loadView() override {
        ui::ViewController::loadView();
        setTitle("Demo");
        auto& root = view();
        root.backgroundColor = ui::Color::systemBackground();
        auto column = std::make_shared<ui::StackView>();
        column->axis = ui::LayoutAxis::vertical;

        auto controls = std::make_shared<ui::StackView>();
        controls->spacing = 8;
        auto captureLabel = std::make_shared<ui::Label>();
        captureLabel->setText("Capture");
        auto capture = std::make_shared<ui::Switch>();
        // A control's own action holds it weakly: the control holds the action.
        capture->addAction(ui::Action::make("", std::nullopt, [this, weak = std::weak_ptr<ui::Switch>(capture)](ui::Action&) {
                               if (auto control = weak.lock()) events.push_back(control->isOn() ? "switch on" : "switch off");
                           }),
                           ui::ControlEvent::valueChanged);
        auto stepper = std::make_shared<ui::Stepper>();
        stepper->accessibilityLabel = "Count";
        auto count = std::make_shared<ui::Label>();
        count->setText("Count: 0");
        stepper->addAction(ui::Action::make("", std::nullopt, [this, weak = std::weak_ptr<ui::Stepper>(stepper), count](ui::Action&) {
                               auto control = weak.lock();
                               if (!control) return;
                               count->setText("Count: " + std::to_string(static_cast<int>(control->value)));
                               events.push_back("stepper " + std::to_string(static_cast<int>(control->value)));
                           }),
                           ui::ControlEvent::valueChanged);
        name = std::make_shared<ui::TextField>();
        name->placeholder = "Name";
        name->addAction(ui::Action::make("", std::nullopt, [this](ui::Action&) { events.push_back("typed " + name->text().value_or("")); }),
                        ui::ControlEvent::editingChanged);
        auto alert = ui::Button::make(ui::ButtonType::system, ui::Action::make("Show Alert", std::nullopt, [this](ui::Action&) {
            auto controller = ui::AlertController::make("Delete All Rows?", "This cannot be undone.", ui::AlertController::Style::alert);
            controller->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel,
                                                        [this](ui::AlertAction&) { events.push_back("alert Cancel"); }));
            controller->addAction(ui::AlertAction::make("Delete", ui::AlertAction::Style::destructive,
                                                        [this](ui::AlertAction&) { events.push_back("alert Delete"); }));
            present(controller, true);
        }));
        auto actions = ui::Button::make(ui::ButtonType::system);
        actions->setTitle("Actions", ui::ControlState::normal);
        actions->showsMenuAsPrimaryAction = true;
        actions->menu = ui::Menu::make("", {ui::Action::make("First", std::nullopt, [this](ui::Action&) { events.push_back("menu First"); }),
                                            ui::Action::make("Second", std::nullopt, [this](ui::Action&) { events.push_back("menu Second"); })});
        auto sheet = ui::Button::make(ui::ButtonType::system, ui::Action::make("Show Sheet", std::nullopt, [this](ui::Action&) {
            auto content = std::make_shared<SheetController>();
            auto navigation = std::make_shared<ui::NavigationController>(content);
            navigation->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
            navigation->sheetPresentationController()->detents = {ui::SheetPresentationController::Detent::medium,
                                                                  ui::SheetPresentationController::Detent::large};
            present(navigation, true);
        }));
        auto share = ui::Button::make(ui::ButtonType::system, ui::Action::make("Share", std::nullopt, [this](ui::Action&) {
            auto shareSheet = std::make_shared<ui::ActivityViewController>(
                std::vector<ui::ActivityItem>{{ui::ActivityItem::Kind::text, "GET https://example.test/items/1"}});
            shareSheet->setTitle("Share");
            shareSheet->completionWithItemsHandler = [this](std::optional<std::string> type, bool completed) {
                events.push_back("shared " + type.value_or("nothing") + (completed ? " completed" : ""));
            };
            present(shareSheet, true);
        }));
        auto filter = std::make_shared<ui::TextField>();
        filter->placeholder = "Filter";
        filter->addAction(ui::Action::make("", std::nullopt,
                                           [this, weak = std::weak_ptr<ui::TextField>(filter)](ui::Action&) {
                                               if (auto field = weak.lock()) applyFilter(field->text().value_or(""));
                                           }),
                          ui::ControlEvent::editingChanged);
        auto gear = ui::Button::make(ui::ButtonType::system, ui::Action::make("", ui::Image::systemName("gearshape"),
                                                                             [this](ui::Action&) { events.push_back("settings"); }));
        // Two rows of controls, so that they fit a narrow window too.
        auto buttons = std::make_shared<ui::StackView>();
        buttons->spacing = 8;
        for (const auto& control : std::vector<std::shared_ptr<ui::View>>{captureLabel, capture, stepper, count, name, filter}) {
            controls->addArrangedSubview(control);
        }
        for (const auto& control : std::vector<std::shared_ptr<ui::View>>{alert, actions, sheet, share, gear}) {
            buttons->addArrangedSubview(control);
        }
        controls->layoutMargins = buttons->layoutMargins = {4, 8, 4, 8};
        column->addArrangedSubview(controls);
        column->addArrangedSubview(buttons);

        table->dataSource = this;
        table->delegate = this;
        table->dragDelegate = this;
        pinned->dropped = [this](const std::string& title) { events.push_back("pinned " + title); };
        auto pins = std::make_shared<ui::CollectionView>();
        pins->dataSource = pinned.get();
        pins->dropDelegate = pinned.get();
        pins->accessibilityLabel = "Pinned";
        pins->widthAnchor().constraint(200)->setActive(true);
        pins->heightAnchor().constraint(44)->setActive(true);
        buttons->addArrangedSubview(pins);
        table->rowHeight = 44;
        table->registerClass<Cell>("row");
        column->addArrangedSubview(table);
        root.addSubview(column);
        column->translatesAutoresizingMaskIntoConstraints = false;
        ui::LayoutConstraint::activate({column->topAnchor().constraint(root.topAnchor()),
                                        column->bottomAnchor().constraint(root.bottomAnchor()),
                                        column->leadingAnchor().constraint(root.leadingAnchor()),
                                        column->trailingAnchor().constraint(root.trailingAnchor())});

        navigationItem().setLeftBarButtonItem(editButtonItem());
        auto add = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::add,
                                                     ui::Action::make("", std::nullopt, [this](ui::Action&) {
                                                         events.push_back("add");
                                                         append(1);
                                                     }));
        auto sort = ui::Action::make("By Number", std::nullopt, [this](ui::Action&) { events.push_back("sort number"); });
        sort->state = ui::MenuElementState::on;
        auto more = ui::Menu::make("More", {ui::Action::make("Export", std::nullopt, [this](ui::Action&) { events.push_back("export"); })});
        auto options = ui::BarButtonItem::withMenu(std::nullopt, ui::Image::systemName("ellipsis.circle"),
                                                   ui::Menu::make("", {sort, more}));
        navigationItem().rightBarButtonItems = {add, options};
    }

    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override {
        return {ui::KeyCommand::make("Reload", "reload:", "r", ui::KeyModifier::command)};
    }

    void append(int count) {
        std::vector<ui::IndexPath> added;
        for (int i = 0; i < count; ++i) {
            const int number = ++last_;
            all_.push_back(number);
            if (!filter_.empty() && rowTitle(number).find(filter_) == std::string::npos) continue;
            added.push_back({0, static_cast<int>(numbers_.size())});
            numbers_.push_back(number);
        }
        if (table->window() && !added.empty()) table->insertRows(added, ui::TableViewRowAnimation::none);
    }
    // Adds rows above the others, newest first, as a history listing its newest exchanges on top does.
    void prepend(int count) {
        std::vector<ui::IndexPath> added;
        for (int i = 0; i < count; ++i) {
            const int number = ++last_;
            all_.push_back(number);
            added.push_back({0, i});
            numbers_.insert(numbers_.begin(), number);
        }
        if (table->window() && !added.empty()) table->insertRows(added, ui::TableViewRowAnimation::none);
    }
    // Keeps the rows whose title holds the text, as a history's filter does.
    void applyFilter(const std::string& text) {
        filter_ = text;
        numbers_.clear();
        for (int number : all_) {
            if (text.empty() || rowTitle(number).find(text) != std::string::npos) numbers_.push_back(number);
        }
        table->reloadData();
        events.push_back("filtered " + std::to_string(numbers_.size()));
    }
    int rows() const { return static_cast<int>(numbers_.size()); }

    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(numbers_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, const ui::IndexPath& ip) override {
        auto cell = tableView.dequeueReusableCell("row", ip);
        const int number = numbers_[static_cast<std::size_t>(ip.row)];
        cell->textLabel()->setText(rowTitle(number));
        cell->detailTextLabel()->setText("GET https://example.test/items/" + std::to_string(number));
        cell->accessoryType = ui::TableViewCellAccessoryType::disclosureIndicator;
        return cell;
    }
    void didSelectRowAt(ui::TableView&, const ui::IndexPath& ip) override {
        events.push_back("selected " + rowTitle(numbers_[static_cast<std::size_t>(ip.row)]));
    }
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle, const ui::IndexPath& ip) override {
        remove(tableView, ip);
    }
    std::optional<ui::ContextMenuConfiguration> contextMenuConfigurationForRowAt(ui::TableView&, const ui::IndexPath& ip,
                                                                                 ui::CGPoint) override {
        const std::string title = rowTitle(numbers_[static_cast<std::size_t>(ip.row)]);
        ui::ContextMenuConfiguration configuration;
        configuration.actionProvider = [this, title](std::vector<std::shared_ptr<ui::MenuElement>>) {
            auto red = ui::Action::make("Red", std::nullopt, [this, title](ui::Action&) { events.push_back("flag red " + title); });
            auto copy = ui::Action::make("Copy URL", std::nullopt, [this, title](ui::Action&) { events.push_back("copy " + title); });
            auto remove = ui::Action::make("Delete", std::nullopt, [this, title](ui::Action&) { events.push_back("delete " + title); });
            remove->attributes = ui::MenuElementAttributes{.destructive = true};
            return ui::Menu::make("", {copy, ui::Menu::make("Flag", {red}), remove});
        };
        return configuration;
    }
    std::optional<ui::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                           const ui::IndexPath& ip) override {
        auto deletion = ui::ContextualAction::make(
            ui::ContextualActionStyle::destructive, "Delete",
            [this, ip](ui::ContextualAction&, ui::View&, std::function<void(bool)> done) {
                events.push_back("swiped delete " + rowTitle(numbers_[static_cast<std::size_t>(ip.row)]));
                remove(*table, ip);
                done(true);
            });
        return ui::SwipeActionsConfiguration{{deletion}, true};
    }

    std::vector<ui::DragItem> itemsForBeginningDragSession(ui::TableView&, const ui::DragSession&, const ui::IndexPath& ip) override {
        const std::string title = rowTitle(numbers_[static_cast<std::size_t>(ip.row)]);
        return {ui::DragItem{std::vector<std::uint8_t>(title.begin(), title.end()), "public.text", true}};
    }

    std::shared_ptr<ui::TextField> name;
    std::shared_ptr<PinnedList> pinned = std::make_shared<PinnedList>();

private:
    class Cell : public ui::TableViewCell {
    public:
        Cell(ui::TableViewCellStyle, std::optional<std::string> identifier)
            : ui::TableViewCell(ui::TableViewCellStyle::subtitle, std::move(identifier)) {}
    };

    void remove(ui::TableView& tableView, const ui::IndexPath& ip) {
        std::erase(all_, numbers_[static_cast<std::size_t>(ip.row)]);
        numbers_.erase(numbers_.begin() + ip.row);
        tableView.deleteRows({ip}, ui::TableViewRowAnimation::automatic);
    }

    std::vector<int> numbers_;
    std::vector<int> all_;
    int last_ = 0;
    std::string filter_;
};

Demo makeDemo(Options options) {
    Demo demo;
    demo.window = std::make_shared<ui::Window>(ui::CGRect::make(0, 0, 1024, 768));
    demo.controller = std::make_shared<DemoController>(options);
    demo.window->setRootViewController(std::make_shared<ui::NavigationController>(demo.controller));
    demo.window->makeKeyAndVisible();
    return demo;
}

void Demo::appendRows(int count) { controller->append(count); }
void Demo::prependRows(int count) { controller->prepend(count); }
int Demo::rowCount() const { return controller->rows(); }
std::uint64_t Demo::controllerIdentity() const { return controller->identity(); }
std::string Demo::nameText() const { return controller->name->text().value_or(""); }
const std::vector<std::string>& Demo::events() const { return controller->events; }

}  // namespace demo
