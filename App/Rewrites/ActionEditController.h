#pragma once
// The table the editors of a rule's actions share (request edit, response edit, local response): always in
// editing mode; option rows; header and match-and-replace lists that end with an "Add" row, whose rows are
// added and edited through a two-field prompt, deleted with the editing control and moved within their list;
// a custom URI field, a status field and a body text view that commit when they end editing.
//
// A subclass owns the working copy, points `fields` at its parts, and reports every change through `changed`.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "App/Rules/Rewrite.h"
#include "Platform/UI/TableView.h"

namespace tarn {

class ActionEditController : public ui::TableViewController {
public:
    enum class SectionKind { uriOptions, uriContent, headers, bodyOptions, bodyContent, status, body };
    struct SectionSpec {
        SectionKind kind;
        std::optional<std::string> header;
        // For the sections whose footer does not follow an option.
        std::optional<std::string> footer;
    };

    const std::string defaultCell = "cell";
    const std::string detailCell = "detail";
    const std::string selectionCell = "selection";
    const std::string textFieldCell = "textField";
    const std::string textViewCell = "textView";

    void viewDidLoad() override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;

    int numberOfSectionsIn(ui::TableView&) override { return static_cast<int>(sections_.size()); }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int section) override;
    bool canMoveRowAt(ui::TableView&, const ui::IndexPath& indexPath) override;
    void moveRowAt(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) override;
    void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, const ui::IndexPath&) override;
    ui::TableViewCellEditingStyle editingStyleForRowAt(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;
    // Where a dragged list row lands: within its own list and above the "Add" row, else back where it was.
    ui::IndexPath targetIndexPathForMoveFromRowAt(ui::TableView&, const ui::IndexPath& from,
                                                  const ui::IndexPath& proposed) override;
    // The section of an option's content takes no room while the option keeps the original.
    std::optional<ui::CGFloat> heightForHeaderInSection(ui::TableView&, int section) override { return hiddenHeight(section); }
    std::optional<ui::CGFloat> heightForFooterInSection(ui::TableView&, int section) override { return hiddenHeight(section); }

protected:
    struct Fields {
        Rewrite::URIOption* uriOption = nullptr;
        std::string* uri = nullptr;
        std::vector<Rewrite::Replace>* uriReplaces = nullptr;
        HeaderList* headers = nullptr;
        Rewrite::BodyOption* bodyOption = nullptr;
        std::vector<Rewrite::Replace>* bodyReplaces = nullptr;
        foundation::Data* bodyData = nullptr;
    };

    // `hiddenSectionHeight`: the header and footer height of a content section with nothing to show.
    ActionEditController(std::string screenTitle, std::vector<SectionSpec> sections, ui::CGFloat hiddenSectionHeight);

    Fields fields;
    // Calls the screen's `updating` with the whole working copy.
    virtual void changed() = 0;
    // The status row: the text it shows, and its commit when the field ends editing with `text`.
    virtual std::string statusText() const { return {}; }
    virtual void commitStatus(const std::optional<std::string>&) {}

    // A status typed as a decimal number with an optional sign, within 100 to 599; nothing otherwise.
    static std::optional<std::int64_t> parseStatus(const std::string& text);
    // The text field of the status row, when it is shown.
    ui::TextField* statusField();

    void commitURI(const std::optional<std::string>& text);
    void commitBody(const std::optional<std::string>& text);

private:
    enum class RowKind { option, uri, listItem, add, status, body, none };
    // A header list or a match-and-replace list, read and written as (first, second) pairs.
    struct PairList {
        std::vector<Rewrite::Replace>* replaces = nullptr;
        HeaderList* headers = nullptr;
        explicit operator bool() const { return replaces || headers; }
        std::size_t size() const;
        std::pair<std::string, std::string> at(std::size_t index) const;
        void set(std::size_t index, std::string first, std::string second);
        void append(std::string first, std::string second);
        void remove(std::size_t index);
        void move(std::size_t from, std::size_t to);
    };

    SectionKind kindOf(int section) const { return sections_.at(static_cast<std::size_t>(section)).kind; }
    PairList listIn(int section) const;
    RowKind rowKind(const ui::IndexPath& indexPath) const;
    void chooseOption(const ui::IndexPath& indexPath);
    void promptAdd(int section);
    void promptEdit(const ui::IndexPath& indexPath);
    void configureTextField(ui::TextField& field, std::string placeholder, ui::KeyboardType keyboard) const;
    std::optional<ui::CGFloat> hiddenHeight(int section) const;

    std::vector<SectionSpec> sections_;
    ui::CGFloat hiddenSectionHeight_;
    // The body text as its row shows it: ending the field with this text stores nothing.
    std::string shownBody_;
};

}  // namespace tarn
