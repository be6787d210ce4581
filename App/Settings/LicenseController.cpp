#include "App/Settings/LicenseController.h"

#include <stdexcept>

#include "App/Views/Alerts.h"
#include "App/Views/SharedCells.h"
#include "Platform/SafariServices/SafariViewController.h"

namespace tarn {

namespace {

LicenseController::License license(std::string title, std::string_view address) {
    auto url = foundation::URL::parse(address);
    if (!url) throw std::logic_error("not a URL: " + std::string(address));
    return {std::move(title), std::move(*url)};
}

}  // namespace

std::vector<LicenseController::Section> LicenseController::makeSections() {
    return {
        {"Libraries",
         {
             license("libxml2", "https://gitlab.gnome.org/GNOME/libxml2"),
             license("llhttp", "https://github.com/nodejs/llhttp"),
             license("libplist", "https://github.com/libimobiledevice/libplist"),
             license("zlib", "https://zlib.net/zlib_license.html"),
             license("Boost", "https://www.boost.org/LICENSE_1_0.txt"),
             license("ICU", "https://github.com/unicode-org/icu/blob/main/LICENSE"),
             license("OpenSSL", "https://www.openssl.org/source/license.html"),
             license("JSON for Modern C++", "https://github.com/nlohmann/json"),
             license("Brotli", "https://github.com/google/brotli"),
             license("Tree-sitter", "https://github.com/tree-sitter/tree-sitter"),
             license("Tree-sitter grammars (CSS, HTML, JavaScript, JSON)", "https://github.com/tree-sitter"),
             license("Zstandard", "https://github.com/facebook/zstd"),
             license("libpng", "https://github.com/pnggroup/libpng"),
             license("libjpeg-turbo", "https://github.com/libjpeg-turbo/libjpeg-turbo"),
             license("GIFLIB", "https://sourceforge.net/projects/giflib/"),
             license("FreeType", "https://freetype.org/license.html"),
             license("Fontconfig", "https://gitlab.freedesktop.org/fontconfig/fontconfig"),
         }},
        {"Fonts",
         {
             license("Fira Code", "https://github.com/tonsky/FiraCode"),
             license("iA Writer Mono", "https://github.com/iaolo/iA-Fonts"),
             license("IBM Plex Mono", "https://github.com/IBM/plex"),
             license("JetBrains Mono", "https://github.com/JetBrains/JetBrainsMono"),
             license("Monaspace Neon", "https://github.com/githubnext/monaspace"),
             license("Noto Mono", "https://github.com/notofonts/latin-greek-cyrillic"),
             license("Recursive Mono", "https://github.com/arrowtype/recursive"),
         }},
        {"Themes",
         {
             license("Solarized", "https://ethanschoonover.com/solarized/"),
             license("Tomorrow", "https://github.com/chriskempson/tomorrow-theme"),
             license("Visual Studio Code", "https://github.com/microsoft/vscode"),
         }},
    };
}

LicenseController::LicenseController() : ui::TableViewController(ui::TableViewStyle::insetGrouped), sections(makeSections()) {
    defineAction("done:", [this](ui::Sender) { dismiss(true); });
}

LicenseController::~LicenseController() { ui::printDeinit("LicenseController"); }

void LicenseController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle("Licenses");
    navigationItem().largeTitleDisplayMode = ui::NavigationItem::LargeTitleDisplayMode::never;
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "done:"));
    tableView().registerClass<SubtitleCell>(subtitleCell);
}

int LicenseController::numberOfRowsInSection(ui::TableView&, int section) {
    return static_cast<int>(sections.at(static_cast<std::size_t>(section)).licenses.size());
}

std::optional<std::string> LicenseController::titleForHeaderInSection(ui::TableView&, int section) {
    return sections.at(static_cast<std::size_t>(section)).title;
}

std::shared_ptr<ui::TableViewCell> LicenseController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    const License& item = sections.at(static_cast<std::size_t>(indexPath.section)).licenses.at(static_cast<std::size_t>(indexPath.row));
    auto cell = table.dequeueReusableCell(subtitleCell, indexPath);
    cell->textLabel()->setText(item.title);
    cell->detailTextLabel()->setText(item.url.absoluteString());
    cell->detailTextLabel()->textColor = ui::Color::link();
    cell->accessoryType = ui::TableViewCellAccessoryType::disclosureIndicator;
    cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
    return cell;
}

void LicenseController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    const License& item = sections.at(static_cast<std::size_t>(indexPath.section)).licenses.at(static_cast<std::size_t>(indexPath.row));
    present(std::make_shared<safari::SafariViewController>(item.url), true);
}

std::vector<std::shared_ptr<ui::KeyCommand>> LicenseController::keyCommands() const { return closeKeyCommands(); }

}  // namespace tarn
