#include "App/Settings/EditorOptionsController.h"

#include "App/Requests/Editor.h"
#include "App/Rewrites/RowLooks.h"
#include "App/Settings/SettingsScreen.h"
#include "App/Views/Alerts.h"
#include "App/Capture/TunnelManager.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace {

enum Section { textSection = 0, themeSection = 1, fontSection = 2 };
constexpr int kMinimumFontSize = 7;
constexpr int kMaximumFontSize = 30;

struct SwitchRow {
    const char* title;
    const char* action;
    bool (Settings::*isOn)() const;
    void (Settings::*setOn)(bool);
};

constexpr std::array<SwitchRow, 3> kSwitchRows{{
    {"Wrap Lines", "wrapLines:", &Settings::appearanceWrapLines, &Settings::setAppearanceWrapLines},
    {"Show Line Numbers", "showLineNumbers:", &Settings::appearanceShowLineNumbers, &Settings::setAppearanceShowLineNumbers},
    {"Show Invisible Characters", "showInvisibleCharacters:", &Settings::appearanceShowInvisibleCharacters,
     &Settings::setAppearanceShowInvisibleCharacters},
}};

// The preview shows text only: no caret, no selection, no keyboard bar, no scroll indicators.
void showPreviewText(EditorView& editorView) {
    HighlightedTextView& text = *editorView.textView;
    text.isEditable = false;
    text.isSelectable = false;
    text.inputAccessoryView = nullptr;
    text.showsHorizontalScrollIndicator = false;
    text.showsVerticalScrollIndicator = false;
    editorView.setText(editorPreviewText(), EditorView::Language::http);
}

}  // namespace

std::string_view title(EditorThemeKind theme) {
    switch (theme) {
        case EditorThemeKind::xcode: return "Xcode";
        case EditorThemeKind::vsCode: return "VS Code";
        case EditorThemeKind::tomorrow: return "Tomorrow";
        case EditorThemeKind::solarized: return "Solarized";
        case EditorThemeKind::red: return "Red";
        case EditorThemeKind::monochrome: return "Monochrome";
    }
    return "Xcode";
}

std::string editorPreviewText() {
    const auto message = Editor::Message::defaultRequest("example.com", "/path?query=foobar&value=42#hash", true);
    return std::string(message.data.begin(), message.data.end());
}

EditorPreview::EditorPreview(Settings& settingsValue)
    : settings(settingsValue), editorView(std::make_shared<EditorView>(settingsValue)) {
    backgroundColor = ui::Color::systemGroupedBackground();
    editorView->translatesAutoresizingMaskIntoConstraints = false;
    addSubview(editorView);
    ui::LayoutConstraint::activate({
        editorView->topAnchor().constraint(topAnchor()),
        editorView->bottomAnchor().constraint(bottomAnchor()),
        editorView->leadingAnchor().constraint(safeAreaLayoutGuide().leadingAnchor()),
        editorView->trailingAnchor().constraint(safeAreaLayoutGuide().trailingAnchor()),
    });
    showPreviewText(*editorView);
}

EditorPreviewCell::EditorPreviewCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      settings(Settings::shared()),
      editorView(std::make_shared<EditorView>(settings)) {
    editorView->translatesAutoresizingMaskIntoConstraints = false;
    contentView().addSubview(editorView);
    auto bottom = editorView->bottomAnchor().constraint(contentView().bottomAnchor());
    bottom->priority = ui::layoutPriorityDefaultHigh;
    ui::LayoutConstraint::activate({
        editorView->topAnchor().constraint(contentView().topAnchor()),
        editorView->leadingAnchor().constraint(contentView().leadingAnchor()),
        editorView->trailingAnchor().constraint(contentView().trailingAnchor()),
        editorView->heightAnchor().constraint(100),
        bottom,
    });
    showPreviewText(*editorView);
    selectionStyle = ui::TableViewCellSelectionStyle::none;
}

void EditorPreviewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    layer.borderWidth = 1;
    layer.borderColor = ui::Color::separator();
}

EditorOptionsController::EditorOptionsController(Settings& settingsValue)
    : settings(settingsValue),
      tableView(std::make_shared<ui::TableView>(ui::TableViewStyle::insetGrouped)),
      writeFailures_(settingsValue, *this, [this] { tableView->reloadData(); }) {
    tableView->dataSource = this;
    tableView->delegate = this;
    defineAction("done:", [this](ui::Sender) { dismiss(true); });
    for (const SwitchRow& row : kSwitchRows) {
        defineAction(row.action, [this, &row](ui::Sender sender) {
            if (!sendingSwitch(sender)) return;
            writeFailures_.commitSwitch(
                sender, [this, &row](bool on) { (settings.*row.setOn)(on); }, [this, &row] { return (settings.*row.isOn)(); });
            post(updatedAppearance);
        });
    }
}

EditorOptionsController::~EditorOptionsController() { ui::printDeinit("EditorOptionsController"); }

void EditorOptionsController::loadView() {
    auto root = std::make_shared<ui::View>();
    root->backgroundColor = ui::Color::systemBackground();
    preview_ = std::make_shared<EditorPreview>(settings);
    auto separator = std::make_shared<ui::View>();
    separator->backgroundColor = ui::Color::separator();
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{preview_, separator, tableView}) {
        view->translatesAutoresizingMaskIntoConstraints = false;
        root->addSubview(view);
    }
    ui::LayoutConstraint::activate({
        preview_->topAnchor().constraint(root->layoutMarginsGuide().topAnchor()),
        preview_->leadingAnchor().constraint(root->leadingAnchor()),
        preview_->trailingAnchor().constraint(root->trailingAnchor()),
        preview_->heightAnchor().constraint(100),
        separator->topAnchor().constraint(preview_->bottomAnchor()),
        separator->leadingAnchor().constraint(root->leadingAnchor()),
        separator->trailingAnchor().constraint(root->trailingAnchor()),
        separator->heightAnchor().constraint(1 / ui::Screen::main().scale),
        tableView->topAnchor().constraint(separator->bottomAnchor()),
        tableView->leadingAnchor().constraint(root->leadingAnchor()),
        tableView->trailingAnchor().constraint(root->trailingAnchor()),
        tableView->bottomAnchor().constraint(root->bottomAnchor()),
    });
    setView(root);
}

void EditorOptionsController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("Editor");
    navigationItem().largeTitleDisplayMode = ui::NavigationItem::LargeTitleDisplayMode::never;
    navigationItem().scrollEdgeAppearance = ui::NavigationBarAppearance{};
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "done:"));
    tableView->registerClass<ui::TableViewCell>(defaultCell);
    tableView->registerClass<DetailCell>(detailCell);
    tableView->registerClass<StepperCell>(stepperCell);
    tableView->registerClass<EditorPreviewCell>(previewCell);
    tableView->registerClass<SelectionCell>(selectionCell);
}

std::vector<std::shared_ptr<ui::KeyCommand>> EditorOptionsController::keyCommands() const { return closeKeyCommands(); }

int EditorOptionsController::numberOfRowsInSection(ui::TableView&, int section) {
    switch (section) {
        case textSection: return static_cast<int>(kSwitchRows.size()) + 1;
        case themeSection: return static_cast<int>(allEditorThemes.size());
        default: return static_cast<int>(allEditorFonts.size()) + 1;
    }
}

std::optional<std::string> EditorOptionsController::titleForHeaderInSection(ui::TableView&, int section) {
    switch (section) {
        case textSection: return "Editor Text";
        case themeSection: return "Theme";
        default: return "Font";
    }
}

std::shared_ptr<ui::TableViewCell> EditorOptionsController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.section == textSection) {
        if (row < kSwitchRows.size()) {
            auto cell = table.dequeueReusableCell(defaultCell, indexPath);
            configureSwitchRow(*cell, kSwitchRows[row].title, (settings.*kSwitchRows[row].isOn)(), this, kSwitchRows[row].action);
            return cell;
        }
        auto cell = table.dequeueReusableCell<StepperCell>(stepperCell, indexPath);
        cell->textLabel()->setText("Font Size");
        cell->stepper->accessibilityLabel = "Font Size";
        const auto size = std::clamp<std::int64_t>(settings.appearanceFontSize(), kMinimumFontSize, kMaximumFontSize);
        cell->configure(static_cast<int>(size), kMinimumFontSize, kMaximumFontSize);
        cell->changing = [weak = ui::Weak<EditorOptionsController>(this)](int points) {
            if (weak) weak->setFontSize(points);
        };
        return cell;
    }
    auto cell = table.dequeueReusableCell<SelectionCell>(selectionCell, indexPath);
    cell->detailTextLabel()->setText(std::nullopt);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
    ui::Label& text = *cell->textLabel();
    if (indexPath.section == themeSection) {
        const EditorThemeKind theme = allEditorThemes[row];
        text.setText(std::string(tarn::title(theme)));
        text.font = ui::Font::preferredFont(ui::TextStyle::body);
        cell->setChecked(settings.appearanceEditorTheme() == theme);
    } else if (row == 0) {
        text.setText("SF Mono");
        text.font = ui::FontMetrics(ui::TextStyle::body).scaledFont(ui::Font::monospacedSystemFont(15, ui::FontWeight::regular));
        cell->setChecked(settings.appearanceSystemFont());
    } else {
        const EditorFont font = allEditorFonts[row - 1];
        const std::string family(EditorView::fontFamily(font));
        text.setText(family);
        text.font = ui::FontMetrics(ui::TextStyle::body).scaledFont(ui::Font::named(family, 15));
        cell->setChecked(!settings.appearanceSystemFont() && settings.appearanceFont() == font);
    }
    return cell;
}

void EditorOptionsController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section == textSection) return;
    table.deselectRow(indexPath, true);
    for (const ui::IndexPath& shown : table.indexPathsForDisplayedRows()) {
        if (shown.section != indexPath.section) continue;
        if (auto* cell = dynamic_cast<SelectionCell*>(table.cellForRowAt(shown))) cell->setChecked(shown == indexPath);
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.section == themeSection) {
        settings.setAppearanceEditorTheme(allEditorThemes.at(row));
    } else {
        settings.setAppearanceSystemFont(row == 0);
        if (row > 0) settings.setAppearanceFont(allEditorFonts.at(row - 1));
    }
    postAppearanceChange();
}

void EditorOptionsController::setFontSize(int points) {
    settings.setAppearanceFontSize(points);
    postAppearanceChange();
    post(updatedSettings);
}

void EditorOptionsController::postAppearanceChange() {
    ui::NotificationCenter::defaultCenter().post(std::string(updatedAppearance),
                                                 std::static_pointer_cast<EditorOptionsController>(shared_from_this()));
}

}  // namespace tarn
