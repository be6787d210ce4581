#pragma once
// The family of small table cells the app's tables are built from. Each lays out its own subviews once and
// reports input through optional closures; none resets anything on reuse, so a screen sets every text, value and
// callback whenever it dequeues one.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Views/SharedViews.h"
#include "Platform/UI/TableView.h"

namespace tarn {

using ui::TableViewCellStyle;

// A symbol beside two lines of two labels (the log console's rows).
class SymbolLabelsCell : public ui::TableViewCell {
public:
    SymbolLabelsCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "SymbolLabelsCell"; }
    const std::shared_ptr<ui::ImageView> symbol;
    const std::shared_ptr<ui::Label> leadingTopLabel, leadingBottomLabel, trailingTopLabel, trailingBottomLabel;
    const std::shared_ptr<ui::StackView> topStackView, bottomStackView;
};

// Two lines of two labels.
class LabelsCell : public ui::TableViewCell {
public:
    LabelsCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "LabelsCell"; }
    const std::shared_ptr<ui::Label> topFirstLabel, bottomFirstLabel, topLastLabel, bottomLastLabel;
};

// A key and a value on one row (the parameter lists).
class MultilineCell : public ui::TableViewCell {
public:
    MultilineCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "MultilineCell"; }
    const std::shared_ptr<ui::Label> leadingLabel, trailingLabel;
};

// An integer value with a stepper; the value shows as the detail text.
class StepperCell : public ui::TableViewCell {
public:
    StepperCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "StepperCell"; }
    const std::shared_ptr<ui::Stepper> stepper;
    std::function<void(int)> changing;
    void configure(int value, int minimum, int maximum);
    void valueChanged();
};

// An optional caption beside a text field; every editing event reports the text through `updating`.
class TextFieldCell : public ui::TableViewCell, public ui::TextFieldDelegate {
public:
    TextFieldCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "TextFieldCell"; }
    const std::shared_ptr<ui::Label> label;
    const std::shared_ptr<ui::TextField> textField;
    std::function<void(std::optional<std::string>)> updating, beginningEditing, endingEditing;

    bool becomeFirstResponder() override { return textField->becomeFirstResponder(); }
    bool resignFirstResponder() override { return textField->resignFirstResponder(); }
    void valueChanged();
    void textFieldDidBeginEditing(ui::TextField&) override;
    void textFieldDidEndEditing(ui::TextField&) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    bool textFieldShouldEndEditing(ui::TextField&) override { return true; }
};

// A 200-point-high editor of a message text; longer texts scroll inside it.
class TextViewCell : public ui::TableViewCell, public ui::TextViewDelegate {
public:
    TextViewCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "TextViewCell"; }
    const std::shared_ptr<ui::TextView> textView;
    // Not attached by the cell: screens on phones set it as the text view's accessory.
    const std::shared_ptr<InputView> inputAccessory;
    std::function<void(std::optional<std::string>)> updating, beginningEditing, endingEditing;

    bool becomeFirstResponder() override { return textView->becomeFirstResponder(); }
    bool resignFirstResponder() override { return textView->resignFirstResponder(); }
    void textViewDidChange(ui::TextView&) override;
    void textViewDidBeginEditing(ui::TextView&) override;
    void textViewDidEndEditing(ui::TextView&) override;
    void layoutSubviews() override;
};

class DetailCell : public ui::TableViewCell {
public:
    DetailCell(TableViewCellStyle, std::optional<std::string> reuseIdentifier)
        : ui::TableViewCell(TableViewCellStyle::value1, std::move(reuseIdentifier)) {}
    std::string kind() const override { return "DetailCell"; }
};

class SubtitleCell : public ui::TableViewCell {
public:
    SubtitleCell(TableViewCellStyle, std::optional<std::string> reuseIdentifier)
        : ui::TableViewCell(TableViewCellStyle::subtitle, std::move(reuseIdentifier)) {}
    std::string kind() const override { return "SubtitleCell"; }
};

// A choice among options, marked by a filled or an empty circle.
class SelectionCell : public ui::TableViewCell {
public:
    SelectionCell(TableViewCellStyle, std::optional<std::string> reuseIdentifier)
        : ui::TableViewCell(TableViewCellStyle::value1, std::move(reuseIdentifier)) {}
    std::string kind() const override { return "SelectionCell"; }
    void setChecked(bool checked);
};

// A value chosen from a pop-up menu of option titles.
class MenuCell : public ui::TableViewCell {
public:
    MenuCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "MenuCell"; }
    const std::shared_ptr<ui::Button> button;
    std::function<void(int)> selecting;
    void select(int index, const std::vector<std::string>& options);
};

class LoadingCell : public ui::TableViewCell {
public:
    LoadingCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "LoadingCell"; }
    const std::shared_ptr<ui::ActivityIndicatorView> spinner;
};

}  // namespace tarn
