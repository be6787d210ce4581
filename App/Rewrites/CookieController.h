#pragma once
// The form of one cookie: its domain, name, value, path and whether it is host-only. It edits a copy and hands
// it to `updating` once, on Save, with a new identity; Cancel drops the copy. It never touches the jar.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Cookies/CookieJar.h"
#include "Platform/UI/TableView.h"

namespace tarn {

class CookieController : public ui::TableViewController {
public:
    explicit CookieController(Cookie cookie);
    ~CookieController() override;
    std::string kind() const override { return "CookieController"; }

    Cookie cookie;
    const std::string defaultCell = "default";
    const std::string fieldCell = "field";
    std::function<void(const Cookie&)> updating;

    void viewDidLoad() override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;
    void viewDidAppear(bool animated) override;

    int numberOfSectionsIn(ui::TableView&) override { return 4; }
    int numberOfRowsInSection(ui::TableView&, int section) override { return section == 1 ? 2 : 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int section) override;

private:
    void save();
};

}  // namespace tarn
