#pragma once
// Controls: views that turn touches and typing into actions (target-action by selector, or closures as actions).
// The `user...` members are what a person does; they are the only way tests and the renderer drive a control.
//
// Enumerations keep the toolkit's case names; a case the toolkit calls `default` is called `standard` here.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/UI/Menu.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Tracked.h"
#include "Platform/UI/View.h"

namespace ui {

namespace ControlEvent {
constexpr unsigned touchDown = 1 << 0;
constexpr unsigned touchUpInside = 1 << 6;
constexpr unsigned valueChanged = 1 << 12;
constexpr unsigned primaryActionTriggered = 1 << 13;
constexpr unsigned menuActionTriggered = 1 << 14;
constexpr unsigned editingDidBegin = 1 << 16;
constexpr unsigned editingChanged = 1 << 17;
constexpr unsigned editingDidEnd = 1 << 18;
constexpr unsigned editingDidEndOnExit = 1 << 19;
constexpr unsigned allEditingEvents = 0x000F0000;
}  // namespace ControlEvent

enum class ControlState { normal, highlighted, disabled, selected };
enum class ContentHorizontalAlignment { center, left, right, fill, leading, trailing };

class Control : public View {
public:
    std::string kind() const override { return "Control"; }
    void encodeProperties(foundation::Object& properties) const override;

    Tracked<bool> isEnabled{this, true};
    Tracked<bool> isSelected{this, false};
    Tracked<bool> isHighlighted{this, false};
    Tracked<ContentHorizontalAlignment> contentHorizontalAlignment{this, ContentHorizontalAlignment::center};

    // A null target sends the action along the responder chain from the first responder (or this control).
    void addTarget(Responder* target, Selector action, unsigned events);
    void removeTarget(Responder* target, const Selector& action, unsigned events);
    void addAction(std::shared_ptr<Action> action, unsigned events);
    void sendActions(unsigned events);
    std::size_t targetCount(unsigned events) const;

private:
    struct TargetAction {
        Weak<Responder> target;
        bool targetsChain;
        Selector action;
        unsigned events;
    };
    std::vector<TargetAction> targets_;
    std::vector<std::pair<std::shared_ptr<Action>, unsigned>> actions_;
};

enum class ButtonType { custom, system, close };

struct ButtonConfiguration {
    enum class Style { plain, tinted, gray, filled, bordered, borderedTinted, borderedProminent, borderless };
    enum class Size { mini, small, medium, large };
    enum class CornerStyle { dynamic, fixed, small, medium, large, capsule };
    Style style = Style::plain;
    std::optional<std::string> title;
    std::optional<AttributedString> attributedTitle;
    std::optional<std::string> subtitle;
    std::optional<Image> image;
    std::optional<SymbolConfiguration> preferredSymbolConfigurationForImage;
    std::optional<Color> baseBackgroundColor;
    std::optional<Color> baseForegroundColor;
    Size buttonSize = Size::medium;
    CornerStyle cornerStyle = CornerStyle::dynamic;
    CGFloat imagePadding = 0;
    EdgeInsets contentInsets;
    friend bool operator==(const ButtonConfiguration&, const ButtonConfiguration&) = default;

    static ButtonConfiguration plain() { return {}; }
    static ButtonConfiguration tinted() { return withStyle(Style::tinted); }
    static ButtonConfiguration gray() { return withStyle(Style::gray); }
    static ButtonConfiguration filled() { return withStyle(Style::filled); }
    static ButtonConfiguration bordered() { return withStyle(Style::bordered); }
    static ButtonConfiguration borderedTinted() { return withStyle(Style::borderedTinted); }
    static ButtonConfiguration borderedProminent() { return withStyle(Style::borderedProminent); }
    static ButtonConfiguration borderless() { return withStyle(Style::borderless); }

private:
    static ButtonConfiguration withStyle(Style style) {
        ButtonConfiguration configuration;
        configuration.style = style;
        return configuration;
    }
};

class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::custom);
    // A system button that performs the action as its primary action and shows its title and image.
    static std::shared_ptr<Button> make(ButtonType type, std::shared_ptr<Action> primaryAction = nullptr);
    std::string kind() const override { return "Button"; }
    void encodeProperties(foundation::Object& properties) const override;
    std::vector<const Node*> childNodes() const override;
    void collectTexts(std::vector<std::string>& texts) const override;

    // How the button's content sits in it: insets around the content, the image's box, the gap between
    // image and title, the title's font and size.
    struct ContentLayout {
        EdgeInsets insets;
        CGSize image;
        CGFloat imagePadding = 0;
        Font titleFont;
        CGSize title;
        std::optional<Font> subtitleFont;
        CGSize subtitle;
    };
    ContentLayout contentLayout() const;
    CGSize intrinsicContentSize() const override;

    ButtonType buttonType() const { return type_; }
    void setTitle(std::optional<std::string> title, ControlState state);
    std::optional<std::string> title(ControlState state) const;
    void setAttributedTitle(std::optional<AttributedString> title, ControlState state);
    std::optional<AttributedString> attributedTitle(ControlState state) const;
    void setImage(std::optional<Image> image, ControlState state);
    std::optional<Image> image(ControlState state) const;
    void setTitleColor(std::optional<Color> color, ControlState state);
    // What the button shows in its present state (falling back to the normal state, as the toolkit does).
    std::optional<std::string> currentTitle() const;
    std::optional<Image> currentImage() const;

    Label& titleLabel() { return *titleLabel_; }
    const Label& titleLabel() const { return *titleLabel_; }
    Tracked<std::optional<ButtonConfiguration>> configuration{this};
    Tracked<std::shared_ptr<Menu>> menu{this};
    bool showsMenuAsPrimaryAction = false;
    bool changesSelectionAsPrimaryAction = false;
    void sizeToFit() {}
    std::shared_ptr<Action> primaryAction() const { return primaryAction_; }
    void setPrimaryAction(std::shared_ptr<Action> action);

    // A tap: a disabled button ignores it; a button whose menu is its primary action opens the menu (returned);
    // otherwise the primary action runs and touch-up-inside is sent.
    std::shared_ptr<Menu> userTap();

private:
    ControlState currentState() const;
    ButtonType type_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Action> primaryAction_;
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, AttributedString> attributedTitles_;
    std::map<ControlState, Image> images_;
    std::map<ControlState, Color> titleColors_;
    // The title's size as last measured, with the text and fonts and the line limit it was measured for: laid
    // out again (a bar placing its buttons on each frame), an unchanged title is not measured again.
    mutable std::vector<std::pair<std::string, Font>> measuredRuns_;
    mutable int measuredLines_ = -1;
    mutable CGSize measuredTitle_;
};

class Switch : public Control {
public:
    std::string kind() const override { return "Switch"; }
    void encodeProperties(foundation::Object& properties) const override;
    CGSize intrinsicContentSize() const override { return {51, 31}; }
    bool isOn() const { return isOn_; }
    void setOn(bool on, bool animated = false);
    std::optional<Color> onTintColor;
    // Flips the switch and sends value-changed; a disabled switch does not move.
    void userToggle();

private:
    Tracked<bool> isOn_{this, false};
};

class Stepper : public Control {
public:
    std::string kind() const override { return "Stepper"; }
    void encodeProperties(foundation::Object& properties) const override;
    CGSize intrinsicContentSize() const override { return {94, 32}; }
    Tracked<double> value{this, 0};
    Tracked<double> minimumValue{this, 0};
    Tracked<double> maximumValue{this, 100};
    Tracked<double> stepValue{this, 1};
    bool wraps = false;
    void userIncrement() { step(stepValue); }
    void userDecrement() { step(-stepValue); }

private:
    void step(double delta);
};

enum class KeyboardType { standard, asciiCapable, numbersAndPunctuation, URL, numberPad, phonePad, namePhonePad,
                          emailAddress, decimalPad, twitter, webSearch, asciiCapableNumberPad };
enum class TextAutocapitalizationType { none, words, sentences, allCharacters };
enum class TextTriState { standard, no, yes };  // autocorrection, spell checking and the smart-typing types
enum class ReturnKeyType { standard, go, google, join, next, route, search, send, yahoo, done, emergencyCall, continueKey };
enum class TextFieldViewMode { never, whileEditing, unlessEditing, always };
enum class TextFieldBorderStyle { none, line, bezel, roundedRect };

// The keyboard and typing settings shared by text fields, text views and search bars.
// A text input's keyboard settings. Those a renderer draws (the keyboard's type, secure entry) mark the node
// that holds them; assigning the settings of another input copies their values.
struct TextInputTraits {
    explicit TextInputTraits(const Node* owner) : owner_(owner) {}
    TextInputTraits(const TextInputTraits&) = default;
    TextInputTraits& operator=(const TextInputTraits& other) {
        keyboardType = other.keyboardType;
        autocapitalizationType = other.autocapitalizationType;
        autocorrectionType = other.autocorrectionType;
        spellCheckingType = other.spellCheckingType;
        smartQuotesType = other.smartQuotesType;
        smartDashesType = other.smartDashesType;
        smartInsertDeleteType = other.smartInsertDeleteType;
        returnKeyType = other.returnKeyType;
        enablesReturnKeyAutomatically = other.enablesReturnKeyAutomatically;
        isSecureTextEntry = other.isSecureTextEntry;
        textContentType = other.textContentType;
        return *this;
    }

private:
    const Node* owner_;

public:
    Tracked<KeyboardType> keyboardType{owner_, KeyboardType::standard};
    TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::sentences;
    TextTriState autocorrectionType = TextTriState::standard;
    TextTriState spellCheckingType = TextTriState::standard;
    TextTriState smartQuotesType = TextTriState::standard;
    TextTriState smartDashesType = TextTriState::standard;
    TextTriState smartInsertDeleteType = TextTriState::standard;
    ReturnKeyType returnKeyType = ReturnKeyType::standard;
    bool enablesReturnKeyAutomatically = false;
    Tracked<bool> isSecureTextEntry{owner_, false};
    std::optional<std::string> textContentType;
};

// A range of a text, in bytes of its UTF-8 form; ranges are kept on character boundaries.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// Undo and redo as a stack of closures: a closure registered while undoing becomes the redo of that step.
class UndoManager {
public:
    void registerUndo(std::function<void()> undo);
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    void undo();
    void redo();
    void removeAllActions();

private:
    std::vector<std::function<void()>> undo_, redo_;
    bool undoing_ = false, redoing_ = false;
};

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

// Editable text with a caret and a selection: typing replaces the selection, Delete removes it (or the
// character before the caret), and every edit can be undone. An input takes typed keys while it is first
// responder; Delete, the arrows and Return reach it before key commands.
class TextInput {
public:
    virtual ~TextInput() = default;
    void insertText(const std::string& text);
    void deleteBackward();
    // The arrow keys: left and right by a character (collapsing a selection), up and down to the start and end.
    void moveCaret(const std::string& key);
    TextRange selectedRange() const;
    void setSelectedRange(TextRange range);
    void selectAll();
    UndoManager& undoManager() { return undoManager_; }
    bool undo();
    bool redo();
    // The general pasteboard: paste replaces the selection; copy and cut take the selection, never from secure
    // entry.
    void paste();
    void copy();
    void cut();
    // Single-line inputs drop the line breaks of what is typed or pasted into them.
    virtual bool isSingleLine() const { return false; }
    // The Edit menu's actions ("undo:", "redo:", "cut:", "copy:", "paste:", "selectAll:"), which the input
    // performs while it is first responder and they apply.
    static bool isEditAction(const Selector& action);
    bool canPerformEditAction(const Selector& action) const;

protected:
    virtual std::string& editableText() = 0;
    virtual const std::string& editableText() const = 0;
    virtual bool acceptsEdits() const = 0;
    virtual bool isSecure() const { return false; }
    virtual void textDidChange() = 0;
    virtual Node& textOwner() = 0;
    void defineEditActions(Responder& responder);
    // Replaces a range, caret after the replacement, registering the undo (typing runs undo as one step).
    void replace(TextRange range, const std::string& replacement, bool typing);

private:
    // Text set from outside: the caret goes to its end and the edits recorded before no longer apply.
    void adoptOutsideChange();
    struct Edit;
    // The text's size when the selection was last set: text set from outside puts the caret at its end.
    std::size_t knownSize_ = 0;
    TextRange selection_;
    UndoManager undoManager_;
    std::shared_ptr<Edit> typingRun_;
};

class TextField : public Control, public TextInputTraits, public TextInput {
public:
    TextField() : TextInputTraits(this) {
        autocapitalizationType = TextAutocapitalizationType::sentences;
        defineEditActions(*this);
    }
    bool canPerformAction(const Selector& action, Sender sender) const override {
        return isEditAction(action) ? canPerformEditAction(action) : Control::canPerformAction(action, sender);
    }
    std::string kind() const override { return "TextField"; }
    void encodeProperties(foundation::Object& properties) const override;
    // Its text, selection and settings mark it (edits through TextInput, the first responder as it changes);
    // where the caret is in the page's units is encoded again on every frame that marks anything.
    bool tracksChanges() const override { return true; }
    void collectTexts(std::vector<std::string>& texts) const override;
    // Room around the text: a rounded field draws its box with padding, others have none.
    EdgeInsets textInsets() const;
    CGSize intrinsicContentSize() const override;

    // Like the toolkit's, a field's text is never absent: setting none makes it empty.
    std::optional<std::string> text() const { return text_; }
    void setText(std::optional<std::string> text) {
        std::string next = text.value_or("");
        if (next == text_) return;
        text_ = std::move(next);
        markChanged();
    }
    Tracked<std::optional<std::string>> placeholder{this};
    Tracked<Font> font{this, Font::preferredFont(TextStyle::body)};
    Tracked<std::optional<Color>> textColor{this};
    Tracked<TextAlignment> textAlignment{this, TextAlignment::natural};
    Tracked<TextFieldViewMode> clearButtonMode{this, TextFieldViewMode::never};
    Tracked<TextFieldBorderStyle> borderStyle{this, TextFieldBorderStyle::none};
    WeakDelegate<TextFieldDelegate> delegate;
    std::shared_ptr<View> inputAccessoryView;
    bool isEditing() const { return isFirstResponder(); }

    bool canBecomeFirstResponder() const override { return isEnabled; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Typing: the field must be editing (first responder); each change sends editing-changed. A field holds one
    // line: line breaks typed or pasted into it become nothing.
    bool isSingleLine() const override { return true; }
    // Return: asks the delegate, then sends editing-did-end-on-exit.
    void userPressReturn();
    // The clear button: empties the field and sends editing-changed.
    void userClear();

protected:
    std::string& editableText() override { return text_; }
    const std::string& editableText() const override { return text_; }
    bool acceptsEdits() const override { return isFirstResponder(); }
    bool isSecure() const override { return isSecureTextEntry; }
    void textDidChange() override;
    Node& textOwner() override { return *this; }

private:
    std::string text_;
};

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual void textViewDidEndEditing(TextView&) {}
    virtual void textViewDidChange(TextView&) {}
};

class TextView : public ScrollView, public TextInputTraits, public TextInput {
public:
    TextView() : TextInputTraits(this) { defineEditActions(*this); }
    bool canPerformAction(const Selector& action, Sender sender) const override {
        return isEditAction(action) ? canPerformEditAction(action) : ScrollView::canPerformAction(action, sender);
    }
    std::string kind() const override { return "TextView"; }
    void encodeProperties(foundation::Object& properties) const override;
    // Its text, looks and settings mark it, and so do edits and the selection (through TextInput), the first
    // responder as it changes and the part of a large text a renderer draws.
    bool tracksChanges() const override { return true; }
    void collectTexts(std::vector<std::string>& texts) const override;
    // A text view that does not scroll is as tall as its text.
    std::optional<CGFloat> heightForWidth(CGFloat width) const override;

    Tracked<std::string> text{this};
    Tracked<std::optional<AttributedString>> attributedText{this};
    Tracked<Font> font{this, Font::preferredFont(TextStyle::body)};
    Tracked<std::optional<Color>> textColor{this};
    Tracked<bool> isEditable{this, true};
    Tracked<bool> isSelectable{this, true};
    Tracked<EdgeInsets> textContainerInset{this, EdgeInsets{8, 0, 8, 0}};
    // The text container's own padding at each side of a line.
    static constexpr CGFloat textPadding = 5;
    WeakDelegate<TextViewDelegate> delegate;
    std::shared_ptr<View> inputAccessoryView;

    bool canBecomeFirstResponder() const override { return isEditable || isSelectable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // A read-only text of more than kLargeTextSize bytes reaches a renderer in parts: its lines in blocks (at most
    // 50 lines and about 4,000 bytes each; where lines wrap, a line longer than 2,000 bytes is cut in segments, the
    // continuations unnumbered), and the text of the blocks the renderer says it draws (`setRenderedBlocks`). The
    // text view keeps the whole text: a search or a copy reads it here.
    static constexpr std::size_t kLargeTextSize = 200000;
    static constexpr std::size_t kBlockLines = 50;
    static constexpr std::size_t kBlockBytes = 4000;
    static constexpr std::size_t kSegmentBytes = 2000;
    // At most this many blocks are sent at once; a text's first part is its first kFirstBlocks.
    static constexpr std::size_t kMostRenderedBlocks = 64;
    static constexpr std::size_t kFirstBlocks = 6;
    struct TextBlocks {
        // Where each block starts (bytes), and after the last the text's size.
        std::vector<std::size_t> starts;
        // Per block "pieces,numbered,units" in base 36, blocks joined by commas: the lines and segments it holds,
        // the numbered lines among them, its length in the page's units (UTF-16).
        std::string encoded;
        // Tells texts apart for a renderer: a request for another text's blocks is ignored.
        std::int64_t identity = 0;
        // The text they were made of (the view's text may be replaced any time: comparing is cheap beside what a
        // renderer is sent), and whether its lines wrap.
        std::string text;
        bool wraps = true;
        std::size_t count() const { return starts.empty() ? 0 : starts.size() - 1; }
    };
    // The blocks of a text (in time linear in its size, for a preparation away from the main queue).
    static std::shared_ptr<const TextBlocks> makeTextBlocks(std::string_view text, bool wraps);
    // The blocks of a text's start that the whole text has the same: all of the start's but the last (which the
    // rest may lengthen); their text is the start up to there. Null when the start makes a single block. Shown
    // first, they grow into the whole text's (`continueTextBlocks`).
    static std::shared_ptr<const TextBlocks> makeFirstTextBlocks(std::string_view start, bool wraps);
    // The blocks of a text that begins with `first`'s text, under `first`'s identity: `first`'s, then those
    // of the rest, made in time linear in the rest. The same as makeTextBlocks gives, but for the identity.
    static std::shared_ptr<const TextBlocks> continueTextBlocks(const TextBlocks& first, std::string_view text);
    // Blocks made in advance for this text (else the first encoding makes them). Null, or blocks of another
    // text, let go of the blocks kept so far.
    void setTextBlocks(std::shared_ptr<const TextBlocks> blocks);
    // Blocks of the text that grew from the one shown (same identity, its blocks first): what the renderer draws
    // stays, and so does the part of it sent. Blocks of another text are taken as setTextBlocks takes them.
    void setGrownTextBlocks(std::shared_ptr<const TextBlocks> blocks);
    // The blocks of the text while it is large and read-only; null otherwise, letting go of an earlier text's.
    std::shared_ptr<const TextBlocks> largeTextBlocks() const;
    // The blocks [from, to) of the text `identity` names are what the renderer draws (at most
    // kMostRenderedBlocks from `from`); a request for another text is ignored.
    void setRenderedBlocks(std::int64_t identity, std::size_t from, std::size_t to);
    // The blocks sent of a large text: [first, last).
    std::pair<std::size_t, std::size_t> renderedBlocks() const;
    // Whether lines wrap (segments are cut only then).
    virtual bool wrapsLines() const { return true; }

protected:
    ScrollViewDelegate* scrollViewDelegate() const override { return delegate.get(); }
    // Edits mark the view (TextInput::replace).
    std::string& editableText() override { return text.changedInPlaceByOwner(); }
    const std::string& editableText() const override { return text; }
    bool acceptsEdits() const override { return isFirstResponder() && isEditable; }
    bool isSecure() const override { return isSecureTextEntry; }
    void textDidChange() override;
    Node& textOwner() override { return *this; }

private:
    mutable std::shared_ptr<const TextBlocks> blocks_;
    mutable std::pair<std::size_t, std::size_t> rendered_{0, kFirstBlocks};
};

class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual void searchBarTextDidChange(SearchBar&, const std::string&) {}
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

class SearchBar : public View, public TextInputTraits {
public:
    SearchBar();
    std::string kind() const override { return "SearchBar"; }
    void encodeProperties(foundation::Object& properties) const override;
    CGSize intrinsicContentSize() const override { return {noIntrinsicMetric, 44}; }
    bool laysOutSubviewsItself() const override { return true; }
    void layoutSubviews() override;

    std::string text() const { return searchTextField_->text().value_or(""); }
    void setText(const std::string& text) { searchTextField_->setText(text); }
    Tracked<std::optional<std::string>> placeholder{this};
    bool showsCancelButton = false;
    WeakDelegate<SearchBarDelegate> delegate;
    TextField& searchTextField() { return *searchTextField_; }
    // The bar's keyboard settings are its field's: they are copied over whenever the field starts editing.
    void applyTraitsToField();

private:
    std::shared_ptr<TextField> searchTextField_;
};

enum class InputViewStyle { standard, keyboard };

class InputView : public View {
public:
    InputView(CGRect frame, InputViewStyle style) : View(frame), inputViewStyle(style) {}
    std::string kind() const override { return "InputView"; }
    InputViewStyle inputViewStyle;
};

}  // namespace ui
