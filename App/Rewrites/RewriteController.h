#pragma once
// The editor of one match-and-replace rule: whether it is on, its title, what it matches (protocol, method, host
// pattern, URI), the flag it sets, and what happens to a matched request and its response. It edits its own
// copy and hands the whole rule to `updating` after every change; nothing is saved when it is left. The
// editors of a rule's request edit, local response and response edit open from the action rows.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Rules/Rewrite.h"
#include "Platform/UI/TableView.h"

namespace tarn {

class RewriteController : public ui::TableViewController {
public:
    explicit RewriteController(Rewrite rewrite);
    ~RewriteController() override;
    std::string kind() const override { return "RewriteController"; }

    Rewrite rewrite;
    std::function<void(const Rewrite&)> updating;
    const std::string defaultCell = "cell";
    const std::string subtitleCell = "subtitle";
    const std::string textFieldCell = "textField";
    const std::string flagsCell = "flags";
    const std::string menuCell = "menu";

    void viewDidLoad() override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;

    int numberOfSectionsIn(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int section) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;
    void accessoryButtonTappedForRowWith(ui::TableView&, const ui::IndexPath&) override;

    // Field commits, as the rows' fields end editing.
    void commitTitle(const std::optional<std::string>& text);
    void commitHost(const std::optional<std::string>& text);
    void commitURI(const std::optional<std::string>& text);

private:
    void changed();
    std::shared_ptr<ui::TableViewCell> fieldCell(ui::TableView&, const ui::IndexPath&);
    std::shared_ptr<ui::TableViewCell> menuRow(ui::TableView&, const ui::IndexPath&);
    std::shared_ptr<ui::TableViewCell> actionRow(ui::TableView&, const ui::IndexPath&);
    void markActionRows(int section, int checkedRow);
    // Pushes the editor of one part of the rule; its changes go into that part and on to `updating`.
    template <class Editor, class Value> void pushEditor(Value Rewrite::*part);
    static bool forwardsResponse(Rewrite::Request::Action action);
};

}  // namespace tarn
