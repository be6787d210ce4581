#include <gtest/gtest.h>

#include "App/Capture/Project.h"
#include "App/Rewrites/RewritesController.h"
#include "App/Settings/EditorOptionsController.h"
#include "App/Settings/HistoryOptionsController.h"
#include "App/Settings/LicenseController.h"
#include "App/Settings/OptionsController.h"
#include "App/Views/EntryCells.h"
#include "Platform/SafariServices/SafariViewController.h"
#include "SettingsTesting.h"

namespace tarn {
namespace {

using test::Rows;
using Names = std::vector<std::string>;

class DisplayScreensTest : public test::SettingsScreenTest {
protected:
    std::string imageOf(ui::TableView& table, ui::IndexPath indexPath) {
        ui::TableViewCell* cell = table.cellForRowAt(indexPath);
        return cell && cell->imageView()->image ? cell->imageView()->image->name() : "";
    }
    // The rows of a section whose check mark is filled; those, and only those, tell assistive technology that
    // they are the chosen entries.
    std::vector<int> checkedRows(ui::TableView& table, int section) {
        std::vector<int> rows;
        for (int row = 0; row < table.numberOfRowsInSection(section); ++row) {
            table.scrollToRow({section, row}, ui::TableViewScrollPosition::none, false);
            const bool filled = imageOf(table, {section, row}) == "checkmark.circle.fill";
            if (filled) rows.push_back(row);
            ui::TableViewCell* cell = table.cellForRowAt({section, row});
            EXPECT_EQ(cell && ui::contains(cell->accessibilityTraits, ui::AccessibilityTraits::selected), filled)
                << "row " << section << "/" << row;
        }
        return rows;
    }
};

TEST_F(DisplayScreensTest, EditorChoicesAreStoredAndThePreviewFollowsThem) {
    auto screen = present(std::make_shared<EditorOptionsController>(settings));
    notifications.take();
    ui::TableView& table = *screen->tableView;
    EXPECT_EQ(table.rowTexts(0), (Rows{{"Wrap Lines"}, {"Show Line Numbers"}, {"Show Invisible Characters"}, {"Font Size", "14"}}));
    EXPECT_EQ(table.rowTexts(1), (Rows{{"Xcode"}, {"VS Code"}, {"Tomorrow"}, {"Solarized"}, {"Red"}, {"Monochrome"}}));
    EXPECT_EQ(table.rowTexts(2).size(), 10u);
    EXPECT_EQ(checkedRows(table, 1), std::vector<int>{0});
    EXPECT_EQ(checkedRows(table, 2), std::vector<int>{0}) << "SF Mono, though the stored family is Menlo";

    EditorView& preview = *screen->preview()->editorView;
    preview.waitForPreparation();
    settle();
    EXPECT_EQ(preview.textView->text, "GET /path?query=foobar&value=42#hash HTTP/1.1\nHost: example.com\nConnection: close\n");
    EXPECT_FALSE(preview.textView->isEditable || preview.textView->isSelectable);

    table.userTapRow({2, 5});
    EXPECT_FALSE(stored().appearanceSystemFont());
    EXPECT_EQ(stored().appearanceFont(), EditorFont::menlo);
    table.userTapRow({2, 0});
    EXPECT_TRUE(stored().appearanceSystemFont());
    EXPECT_EQ(stored().appearanceFont(), EditorFont::menlo);
    EXPECT_EQ(checkedRows(table, 2), std::vector<int>{0});
    table.userTapRow({1, 3});
    EXPECT_EQ(stored().appearanceEditorTheme(), EditorThemeKind::solarized);
    EXPECT_EQ(notifications.take(), (Names{"updatedAppearance", "updatedAppearance", "updatedAppearance"}));

    toggle(table, {0, 1});
    EXPECT_FALSE(stored().appearanceShowLineNumbers());
    EXPECT_FALSE(preview.textView->showLineNumbers);
    auto& stepper = *dynamic_cast<StepperCell&>(*table.cellForRowAt({0, 3})).stepper;
    for (int i = 0; i < 10; ++i) stepper.userDecrement();
    EXPECT_EQ(stored().appearanceFontSize(), 7);
    EXPECT_EQ(preview.theme->font.pointSize, 7);
    for (int i = 0; i < 30; ++i) stepper.userIncrement();
    EXPECT_EQ(stored().appearanceFontSize(), 30);
    const Names posted = notifications.take();
    EXPECT_EQ(Names(posted.begin(), posted.begin() + 3), (Names{"updatedAppearance", "updatedAppearance", "updatedSettings"}));
    table.userTapRow({0, 0});
    EXPECT_TRUE(notifications.take().empty()) << "the text rows do nothing when tapped";
}

TEST_F(DisplayScreensTest, HistoryStyleRedrawsThePreviewRow) {
    settings.preferences().setString("appearanceHistoryStyle", "compakt");
    auto screen = present(std::make_shared<HistoryOptionsController>(settings));
    notifications.take();
    ui::TableView& table = screen->tableView();
    EXPECT_EQ(checkedRows(table, 1), std::vector<int>{1}) << "anything but compact reads as terminal";
    auto* terminal = dynamic_cast<TerminalEntryCell*>(table.cellForRowAt({0, 0}));
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->methodLabel->text(), "GET");
    EXPECT_EQ(terminal->uriLabel->text(), "/foobar?parameter=123");
    EXPECT_EQ(terminal->hostLabel().text(), "example.com");
    EXPECT_EQ(terminal->statusLabel->text(), "200 OK");
    EXPECT_EQ(terminal->descriptionLabel->text(), "24 KB html");
    EXPECT_EQ(terminal->idLabel->text(), "#42");
    EXPECT_FALSE(terminal->notesImage->isHidden);
    EXPECT_EQ(terminal->flagLabel->textColor, ui::Color(color(Flag::orange)));

    table.userTapRow({1, 0});
    EXPECT_EQ(stored().appearanceHistoryStyle(), HistoryStyle::compact);
    EXPECT_EQ(notifications.take(), (Names{"updatedAppearance"}));
    EXPECT_EQ(checkedRows(table, 1), std::vector<int>{0});
    auto* compact = dynamic_cast<CompactEntryCell*>(table.cellForRowAt({0, 0}));
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(compact->uriLabel->text(), "example.com/foobar?parameter=123");
    EXPECT_EQ(compact->descriptionLabel->text(), "24 KB html");
    table.userTapRow({0, 0});
    EXPECT_TRUE(notifications.take().empty());
}

TEST_F(DisplayScreensTest, EveryLicenceRowOpensTheAddressItShows) {
    auto screen = present(std::make_shared<LicenseController>());
    ui::TableView& table = screen->tableView();
    ASSERT_EQ(table.numberOfSections(), 3);
    EXPECT_EQ((Names{*table.headerTitle(0), *table.headerTitle(1), *table.headerTitle(2)}), (Names{"Libraries", "Fonts", "Themes"}));
    EXPECT_EQ(table.numberOfRowsInSection(1), 7);
    EXPECT_EQ(table.numberOfRowsInSection(2), 3);
    for (int section = 0; section < 3; ++section) {
        for (int row = 0; row < table.numberOfRowsInSection(section); ++row) {
            table.scrollToRow({section, row}, ui::TableViewScrollPosition::none, false);
            const auto texts = table.rowTexts(section)[static_cast<std::size_t>(row)];
            SCOPED_TRACE(texts.front());
            ASSERT_EQ(texts.size(), 2u);
            const auto url = foundation::URL::parse(texts[1]);
            ASSERT_TRUE(url && url->scheme() == "https" && url->host() && !url->host()->empty()) << texts[1];
            table.userTapRow({section, row});
            drain();
            auto* browser = dynamic_cast<safari::SafariViewController*>(navigation()->presentedViewController());
            ASSERT_NE(browser, nullptr);
            EXPECT_EQ(browser->url().absoluteString(), texts[1]);
            browser->userTapDone();
            drain();
            EXPECT_FALSE(table.indexPathForSelectedRow().has_value());
        }
    }
}

TEST_F(DisplayScreensTest, DocumentOptionsSumUpRulesAndCookies) {
    auto rule = [](bool isEnabled) {
        Rewrite rewrite;
        rewrite.isEnabled = isEnabled;
        return rewrite;
    };
    settings.setRewrites({rule(true), rule(false), rule(false)});
    auto screen = present(std::make_shared<OptionsController>(document, capture->cookieJar(), settings));
    int dismissing = 0;
    screen->dismissing = [&] { ++dismissing; };
    settle();
    ui::TableView& table = screen->tableView();
    EXPECT_EQ(table.rowTexts(0), (Rows{{"Match and Replace", "1 enabled of 3 rules"}}));
    EXPECT_EQ(table.rowTexts(1), (Rows{{"Cookie Jar", "No cookies"}}));
    EXPECT_EQ(table.userSwipeRow({0, 0}, false), std::nullopt);

    // A cookie stored while the screen shows.
    capture->cookieJar()->runAndWait([](CookieJar& jar) {
        jar.store({*CookieJar::parse("a=1; Domain=example.com", "www.example.com", "/"),
                   *CookieJar::parse("b=2", "example.com", "/"), *CookieJar::parse("c=3", "other.test", "/")});
    });
    ui::NotificationCenter::defaultCenter().post(std::string(updatedCookieJar));
    settle();
    EXPECT_EQ(table.rowTexts(1), (Rows{{"Cookie Jar", "3 cookies for 3 domains"}})) << "a domain in both maps counts twice";

    // The rule list, pushed from here, switches to the project's rules, of which there are none.
    auto* rules = open<RewritesController>(table, {0, 0});
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(dismissing, 1);
    settings.setRewrites({rule(false)});
    ui::NotificationCenter::defaultCenter().post(std::string(updatedRewrites));
    EXPECT_EQ(table.rowTexts(0), (Rows{{"Match and Replace", "None enabled of 1 rule"}}));
    settings.setRewritesUseProject(true);
    ui::NotificationCenter::defaultCenter().post(std::string(updatedRewrites));
    EXPECT_EQ(table.rowTexts(0), (Rows{{"Match and Replace", "No rules"}}));
    back();
    screen->dismiss(false);
    drain();
    EXPECT_EQ(dismissing, 2);
}

}  // namespace
}  // namespace tarn
