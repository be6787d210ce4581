// The list mode through the viewer: the rows of a request and a response, and copying a row.

#include "App/Viewer/ParameterListController.h"

#include "App/Views/SharedCells.h"
#include "App/Viewer/ViewerTesting.h"

namespace tarn {
namespace {

class ParameterListControllerTest : public test::ViewerFixture {
protected:
    std::shared_ptr<MessageModeController> listOf(const Message& message) {
        auto viewer = makeViewer(Message::Mode::list);
        viewer->show(message, false, false);
        return viewer;
    }

    static std::vector<std::string> sectionTitles(ui::TableView& table) {
        std::vector<std::string> titles;
        for (int section = 0; section < table.numberOfSections(); ++section)
            titles.push_back(table.headerTitle(section).value_or("-"));
        return titles;
    }

    ui::AlertController* presentedAlert() {
        drain();
        return dynamic_cast<ui::AlertController*>(window->visibleViewController());
    }
};

using Rows = std::vector<std::vector<std::string>>;

TEST_F(ParameterListControllerTest, ARequestShowsItsLineQueryAndHeaders) {
    auto viewer = listOf(Message{request("/a/b?x=1&flag&e=%C3%A9", {{"HOST", "example.test"}, {"Accept", "text/html"}})});
    ui::TableView& table = viewer->listController->tableView();
    EXPECT_EQ(sectionTitles(table), (std::vector<std::string>{"Request", "Query Items", "Headers"}));
    EXPECT_EQ(table.rowTexts(0), (Rows{{"Method", "GET"}, {"Host", "example.test"}, {"Path", "/a/b"}}));
    EXPECT_EQ(table.rowTexts(1), (Rows{{"x", "1"}, {"flag"}, {"e", "é"}}));
    EXPECT_EQ(table.rowTexts(2), (Rows{{"HOST", "example.test"}, {"Accept", "text/html"}}));

    viewer->show(Message{request("/plain", {})}, false, false);
    EXPECT_EQ(sectionTitles(table), (std::vector<std::string>{"Request", "Query Items", "Headers"}));
    EXPECT_EQ(table.rowTexts(0), (Rows{{"Method", "GET"}, {"Host"}, {"Path", "/plain"}}));
    EXPECT_TRUE(table.rowTexts(1).empty());
}

TEST_F(ParameterListControllerTest, AResponseShowsItsStatusAndHeaders) {
    auto viewer = listOf(Message{response(HTTP::Body::none(), std::nullopt, {{"Server", "nginx"}})});
    ui::TableView& table = viewer->listController->tableView();
    EXPECT_EQ(sectionTitles(table), (std::vector<std::string>{"Response", "Headers"}));
    EXPECT_EQ(table.rowTexts(0), (Rows{{"Status", "200 OK"}}));
    EXPECT_EQ(table.rowTexts(1), (Rows{{"Server", "nginx"}}));

    HTTP::Response unusual = response(HTTP::Body::none(), std::nullopt, {});
    unusual.status = 599;
    viewer->show(Message{unusual}, false, false);
    // No reason phrase leaves the blank after the code.
    EXPECT_EQ(dynamic_cast<MultilineCell&>(*table.cellForRowAt({0, 0})).trailingLabel->text(), "599 ");
}

TEST_F(ParameterListControllerTest, SelectingARowOffersToCopyIt) {
    auto viewer = listOf(Message{request("/?=v&k", {{"Accept", "text/html"}})});
    ui::TableView& table = viewer->listController->tableView();

    table.userTapRow({2, 0});
    auto* alert = presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_FALSE(table.indexPathForSelectedRow());
    EXPECT_EQ(alert->preferredStyle, ui::AlertController::Style::alert);
    EXPECT_EQ(ui::alertActionTitles(*alert), (std::vector<std::string>{"Cancel", "Copy Key and Value", "Copy Value"}));
    alert->userTapAction("Copy Key and Value");
    drain();
    EXPECT_EQ(ui::Pasteboard::general().string, "Accept: text/html");

    // A query item without a name offers only its value; one without a value copies an empty one.
    table.userTapRow({1, 0});
    alert = presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(ui::alertActionTitles(*alert), (std::vector<std::string>{"Cancel", "Copy Value"}));
    alert->userTapAction("Copy Value");
    drain();
    EXPECT_EQ(ui::Pasteboard::general().string, "v");

    ui::Device::current().userInterfaceIdiom = ui::Device::UserInterfaceIdiom::phone;
    table.userTapRow({1, 1});
    alert = presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->preferredStyle, ui::AlertController::Style::actionSheet);
    alert->userTapAction("Copy Key and Value");
    drain();
    EXPECT_EQ(ui::Pasteboard::general().string, "k: ");
}

}  // namespace
}  // namespace tarn
