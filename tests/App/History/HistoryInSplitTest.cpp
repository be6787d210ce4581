// The regular-width history inside a document's split screen, through changes of the window's width.
#include <gtest/gtest.h>

#include "App/Capture/CaptureTesting.h"
#include "App/Shell/SplitController.h"
#include "App/Capture/ProjectEditors.h"
#include "Platform/UI/Interaction.h"
#include "support/ScreenFixture.h"

namespace tarn {
namespace {

class HistoryInSplitTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        auto root = show(std::make_shared<ui::ViewController>());
        split = std::make_shared<SplitController>(capture);
        split->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
        root->present(split, false);
        settle();
        connectTunnel();
    }
    ui::TableView& table() { return split->historyController->tableController->tableView(); }
    void tapEditRequest() {
        for (const auto& item : split->historyController->navigationItem().rightBarButtonItems)
            if (item->accessibilityLabel == "Edit Request") item->userTap();
        settle();
    }
    // The request line of the newest editor.
    std::string editedRequestLine() {
        const auto editors = readableEditors(*document->project);
        if (editors.empty()) return "";
        const auto& data = editors.back().shownMessage().data;
        const std::string text(data.begin(), data.end());
        return text.substr(0, text.find('\r'));
    }

    std::shared_ptr<SplitController> split;
};

// Back from compact width the table has lost its selection and selects its first row again; a tap on another
// row adds that row to the selection. Edit Request opens the row the user tapped, the one the pane shows.
TEST_F(HistoryInSplitTest, EditRequestAfterCompactAndBackOpensThePickedExchange) {
    feed({test::requestEvent(foundation::UUID(), test::getRequest("/hello.txt"))});
    feed({test::requestEvent(foundation::UUID(), test::getRequest("/missing"))});
    ASSERT_TRUE(table().userTapRow({0, 1}));
    settle();
    window->resize({600, 800});
    settle();
    ASSERT_TRUE(split->isCollapsed());
    window->resize({1200, 800});
    settle();
    ASSERT_FALSE(split->isCollapsed());
    ASSERT_TRUE(split->sidebar->collectionView().userTapItem({0, 1}));
    settle();
    ASSERT_TRUE(table().userTapRow({0, 1}));
    settle();
    ASSERT_EQ(table().rowTexts()[1][3], "/hello.txt");
    ASSERT_EQ(split->historyController->transactionController->transaction()->request.uri, "/hello.txt");
    tapEditRequest();
    EXPECT_EQ(editedRequestLine(), "GET /hello.txt HTTP/1.1");
}

}  // namespace
}  // namespace tarn
