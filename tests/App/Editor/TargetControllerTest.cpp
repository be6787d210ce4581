// The target form, presented as the screens present it and filled in through its fields.

#include "App/Editor/TargetController.h"

#include <gtest/gtest.h>

#include "App/Views/SharedCells.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/WindowFixture.h"

namespace tarn {
namespace {

class TargetControllerTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        show(presenter);
    }

    std::shared_ptr<TargetController> present(std::optional<HTTP::Target> target) {
        auto form = std::make_shared<TargetController>(std::move(target));
        form->updating = [this](const HTTP::Target& chosen) { saved.push_back(chosen); };
        presenter->present(std::make_shared<ui::NavigationController>(form), true);
        drain();
        return form;
    }

    static ui::TextField& field(TargetController& form, int row) {
        return *dynamic_cast<TextFieldCell&>(*form.tableView().cellForRowAt({0, row})).textField;
    }
    static ui::Switch& tlsSwitch(TargetController& form) {
        return dynamic_cast<ui::Switch&>(*form.tableView().cellForRowAt({0, 2})->accessoryView());
    }
    // Selects the field's text and pastes over it (or deletes it).
    static void replaceText(ui::TextField& textField, const std::string& text) {
        textField.becomeFirstResponder();
        textField.selectAll();
        ui::Pasteboard::general().string = text;
        if (text.empty()) textField.deleteBackward();
        else textField.paste();
    }

    ui::AlertController* alert() {
        ui::ViewController* form = presenter->presentedViewController();
        return form ? dynamic_cast<ui::AlertController*>(form->presentedViewController()) : nullptr;
    }

    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
    std::vector<HTTP::Target> saved;
};

TEST_F(TargetControllerTest, SavingChecksTheHostAsANameAndThePortAsANumber) {
    struct Case {
        std::string name;
        std::string host;
        std::string port;
        bool valid;
    };
    const std::string longName = [] {
        std::string name;
        for (int i = 0; i < 50000; ++i) name += "a-b.";
        return name + "c";
    }();
    const Case cases[] = {
        {"name", "api.example.com", "8443", true},
        {"dotted address, numbers unbounded", "999.999.999.999", "443", true},
        {"a very long name", longName, "443", true},
        {"a very long name ending badly", longName + "_", "443", false},
        {"empty host", "", "443", false},
        {"space", "a b", "443", false},
        {"underscore", "a_b.com", "443", false},
        {"leading dot", ".a.com", "443", false},
        {"trailing dot", "a.com.", "443", false},
        {"two dots", "a..com", "443", false},
        {"label starting with a hyphen", "-a.com", "443", false},
        {"label ending with a hyphen", "a-.com", "443", false},
        {"IPv6 address", "::1", "443", false},
        {"port 0", "a.com", "0", false},
        {"port 65536", "a.com", "65536", false},
        {"port 1", "a.com", "1", true},
        {"port 65535", "a.com", "65535", true},
        {"port with a plus sign", "a.com", "+8080", true},
        {"port of letters", "a.com", "http", false},
        {"empty port", "a.com", "", false},
        {"port past 64 bits", "a.com", "99999999999999999999", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saved.clear();
        auto form = present(std::nullopt);
        replaceText(field(*form, 0), c.host);
        replaceText(field(*form, 1), c.port);
        form->navigationItem().rightBarButtonItem()->userTap();
        drain();
        if (c.valid) {
            ASSERT_EQ(saved.size(), 1u);
            EXPECT_EQ(saved[0].host, c.host);
            EXPECT_EQ(std::to_string(saved[0].port), c.port.front() == '+' ? c.port.substr(1) : c.port);
            EXPECT_FALSE(presenter->presentedViewController());
        } else {
            EXPECT_TRUE(saved.empty());
            ASSERT_TRUE(alert());
            EXPECT_EQ(alert()->title(), "Invalid target");
            EXPECT_EQ(alert()->message, "Enter a valid hostname or IP address. Port numbers 1 - 65535 are valid.");
            EXPECT_EQ(field(*form, 0).text(), c.host);
            alert()->userTapAction("OK");
            drain();
            presenter->dismiss(false);
            drain();
        }
    }
}

// TLS moves the scheme's default port along and leaves any other port alone.
TEST_F(TargetControllerTest, UseTLSSwitchesBetweenTheDefaultPorts) {
    auto form = present(std::nullopt);
    EXPECT_EQ(field(*form, 0).text(), "");
    EXPECT_EQ(field(*form, 1).text(), "443");
    EXPECT_TRUE(tlsSwitch(*form).isOn());
    EXPECT_TRUE(field(*form, 0).isFirstResponder());

    tlsSwitch(*form).userToggle();
    EXPECT_EQ(field(*form, 1).text(), "80");
    tlsSwitch(*form).userToggle();
    EXPECT_EQ(field(*form, 1).text(), "443");
    replaceText(field(*form, 1), "8080");
    tlsSwitch(*form).userToggle();
    EXPECT_EQ(field(*form, 1).text(), "8080");
    EXPECT_FALSE(tlsSwitch(*form).isOn());

    replaceText(field(*form, 0), "example.org");
    form->navigationItem().rightBarButtonItem()->userTap();
    drain();
    EXPECT_EQ(saved, (std::vector<HTTP::Target>{{"example.org", 8080, false}}));
}

// Cancel and Escape (with the host field still editing) both close the form.
TEST_F(TargetControllerTest, CancelHandsOverNothing) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Escape" : "Cancel");
        auto form = present(HTTP::Target{"example.org", 8443, true});
        EXPECT_EQ(field(*form, 0).text(), "example.org");
        EXPECT_EQ(field(*form, 1).text(), "8443");
        replaceText(field(*form, 0), "other.org");
        if (byKey) EXPECT_TRUE(window->pressKey(ui::KeyInput::escape));
        else form->navigationItem().leftBarButtonItem()->userTap();
        drain();
        EXPECT_TRUE(saved.empty());
        EXPECT_FALSE(presenter->presentedViewController());
    }
}

// Return saves the form: in the host field, in the port field (each field's text counts as typed) and with no
// field editing; a target that does not check out is not saved and the form stays.
TEST_F(TargetControllerTest, ReturnSaves) {
    struct Case {
        std::string name;
        std::string host;
        std::optional<std::string> port;
        bool editing;
        std::optional<HTTP::Target> saved;
    };
    const Case cases[] = {
        {"in the host field", "other.org", std::nullopt, true, HTTP::Target{"other.org", 8443, true}},
        {"in the port field", "other.org", "9000", true, HTTP::Target{"other.org", 9000, true}},
        {"no field editing", "other.org", std::nullopt, false, HTTP::Target{"other.org", 8443, true}},
        {"an invalid host", "a b", std::nullopt, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saved.clear();
        auto form = present(HTTP::Target{"example.org", 8443, true});
        replaceText(field(*form, 0), c.host);
        if (c.port) replaceText(field(*form, 1), *c.port);
        if (!c.editing) form->view().endEditing(true);
        EXPECT_TRUE(window->pressKey(ui::KeyInput::enter));
        drain();
        if (c.saved) {
            EXPECT_EQ(saved, std::vector<HTTP::Target>{*c.saved});
            EXPECT_FALSE(presenter->presentedViewController());
        } else {
            EXPECT_TRUE(saved.empty());
            ASSERT_NE(alert(), nullptr);
            EXPECT_EQ(alert()->title(), "Invalid target");
            presenter->dismiss(false);
            drain();
        }
    }
}

}  // namespace
}  // namespace tarn
