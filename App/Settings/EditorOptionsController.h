#pragma once
// "Editor": how every text view of the app looks (line wrapping, line numbers, invisible characters, font
// size, colour theme and font), with a live preview of a short request above the table. Each choice is stored
// at once and announced with "updatedAppearance", on which every text view, the preview's included, restyles.

#include <memory>
#include <string>
#include <string_view>

#include "App/Rules/Settings.h"
#include "App/Settings/SettingsScreen.h"
#include "App/Views/SharedCells.h"
#include "App/Viewer/EditorView.h"
#include "Platform/UI/TableView.h"

namespace tarn {

inline constexpr std::array<EditorThemeKind, 6> allEditorThemes{EditorThemeKind::xcode,     EditorThemeKind::vsCode,
                                                                EditorThemeKind::tomorrow,  EditorThemeKind::solarized,
                                                                EditorThemeKind::red,       EditorThemeKind::monochrome};
inline constexpr std::array<EditorFont, 9> allEditorFonts{
    EditorFont::firaCode,      EditorFont::iaWriterMono,  EditorFont::ibmPlexMono,
    EditorFont::jetbrainsMono, EditorFont::menlo,         EditorFont::monaspaceNeon,
    EditorFont::notoMono,      EditorFont::recMonoDuotone, EditorFont::sourceCodePro,
};

// "Xcode", "VS Code", "Tomorrow", "Solarized", "Red", "Monochrome".
std::string_view title(EditorThemeKind theme);

// The request the previews show, three lines each ended by a line feed.
std::string editorPreviewText();

// The preview above the table: an editor view that shows the preview text and takes no input.
class EditorPreview : public ui::View {
public:
    explicit EditorPreview(Settings& settings = Settings::shared());
    std::string kind() const override { return "EditorPreview"; }
    Settings& settings;
    const std::shared_ptr<EditorView> editorView;
};

// The same preview as a 100-point table cell with a border.
class EditorPreviewCell : public ui::TableViewCell {
public:
    EditorPreviewCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "EditorPreviewCell"; }
    void layoutSubviews() override;
    Settings& settings;
    const std::shared_ptr<EditorView> editorView;
};

class EditorOptionsController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit EditorOptionsController(Settings& settings = Settings::shared());
    ~EditorOptionsController() override;
    std::string kind() const override { return "EditorOptionsController"; }

    Settings& settings;
    const std::shared_ptr<ui::TableView> tableView;
    const std::string defaultCell = "cell";
    const std::string detailCell = "detail";
    const std::string stepperCell = "stepper";
    const std::string previewCell = "preview";
    const std::string selectionCell = "selection";

    void loadView() override;
    void viewDidLoad() override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;
    EditorPreview* preview() const { return preview_.get(); }

    int numberOfSectionsIn(ui::TableView&) override { return 3; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;

    void setFontSize(int points);

private:
    void postAppearanceChange();
    std::shared_ptr<EditorPreview> preview_;
    // Writes that were not kept are told; the table then reloads from the settings.
    WriteFailureAlerts writeFailures_;
};

}  // namespace tarn
