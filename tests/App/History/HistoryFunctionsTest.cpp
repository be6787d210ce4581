#include "App/History/HistoryFunctions.h"

#include "Platform/UI/Interaction.h"
#include "Platform/UI/WindowFixture.h"

namespace tarn {
namespace {

class HistoryFunctionsTest : public WindowFixture {};

TEST_F(HistoryFunctionsTest, OnlyAFailedTunnelStartShowsAnAlert) {
    auto screen = show(std::make_shared<ui::ViewController>());
    showTunnelStartFailure(TunnelManager::Result{std::shared_ptr<ne::TunnelProviderManager>()}, *screen);
    drain();
    EXPECT_EQ(window->presentationChain().size(), 1u);

    showTunnelStartFailure(TunnelManager::Result{std::string("No VPN extension.")}, *screen);
    drain();
    ASSERT_EQ(window->presentationChain().size(), 2u);
    auto* alert = dynamic_cast<ui::AlertController*>(window->presentationChain().back());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_EQ(alert->message, "No VPN extension.");
    EXPECT_EQ(alert->preferredStyle, ui::AlertController::Style::alert);
    EXPECT_EQ(ui::alertActionTitles(*alert), std::vector<std::string>{"OK"});
}

}  // namespace
}  // namespace tarn
