#pragma once
// A window on a fresh main queue for interface tests; tests drive it only through user actions and queries.

#include <gtest/gtest.h>

#include <memory>

#include "Platform/UI/MainQueue.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MainQueue::shared().reset();
        ui::clearWarningLog();
        ui::clearDeinitRecord();
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        if (ui::Responder* first = ui::firstResponder()) first->resignFirstResponder();
        window->setRootViewController(nullptr);
        ui::MainQueue::shared().reset();
        ui::Application::shared().mainMenu = nullptr;
        ui::Pasteboard::general().clear();
    }

    // Lets animated transitions and queued work finish.
    void drain() { ui::MainQueue::shared().drain(); }

    template <class Controller>
    std::shared_ptr<Controller> show(std::shared_ptr<Controller> root) {
        window->setRootViewController(root);
        return root;
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::CGRect::make(0, 0, 1024, 768));
};
