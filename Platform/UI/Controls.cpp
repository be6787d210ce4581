#include "Platform/UI/Controls.h"

#include "Platform/UI/TextLayout.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>

#include "Platform/Foundation/Memory.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Modality.h"
#include "Platform/UI/Window.h"

namespace ui {

namespace {
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The nearest character boundary at or before a position.
std::size_t boundaryAtOrBefore(const std::string& text, std::size_t position) {
    position = std::min(position, text.size());
    while (position > 0 && position < text.size() && isContinuation(text[position])) --position;
    return position;
}

std::size_t previousCharacter(const std::string& text, std::size_t position) {
    if (position == 0) return 0;
    --position;
    while (position > 0 && isContinuation(text[position])) --position;
    return position;
}

std::size_t nextCharacter(const std::string& text, std::size_t position) {
    if (position >= text.size()) return text.size();
    ++position;
    while (position < text.size() && isContinuation(text[position])) ++position;
    return position;
}

std::string secureMask(const std::string& text) {
    std::string masked;
    for (char c : text) {
        if (!isContinuation(c)) masked += "\u2022";
    }
    return masked;
}

std::string withoutLineBreaks(std::string text) {
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    return text;
}
}  // namespace

void UndoManager::registerUndo(std::function<void()> undo) {
    if (undoing_) {
        redo_.push_back(std::move(undo));
        return;
    }
    undo_.push_back(std::move(undo));
    if (!redoing_) redo_.clear();
}

void UndoManager::undo() {
    if (undo_.empty()) return;
    auto step = std::move(undo_.back());
    undo_.pop_back();
    undoing_ = true;
    step();
    undoing_ = false;
}

void UndoManager::redo() {
    if (redo_.empty()) return;
    auto step = std::move(redo_.back());
    redo_.pop_back();
    redoing_ = true;
    step();
    redoing_ = false;
}

void UndoManager::removeAllActions() {
    undo_.clear();
    redo_.clear();
}

// One undoable edit: what was inserted where, what it replaced, and the selection before it.
struct TextInput::Edit {
    TextRange inserted;
    std::string removed;
    TextRange selectionBefore;
};

TextRange TextInput::selectedRange() const {
    const std::string& text = editableText();
    if (text.size() != knownSize_) return {text.size(), 0};
    const std::size_t start = boundaryAtOrBefore(text, selection_.location);
    const std::size_t end = boundaryAtOrBefore(text, std::max(start, std::min(selection_.end(), text.size())));
    return {start, end - start};
}

void TextInput::setSelectedRange(TextRange range) {
    const TextRange before = selectedRange();
    knownSize_ = editableText().size();
    selection_ = range;
    selection_ = selectedRange();
    typingRun_.reset();
    if (selection_ != before) textOwner().markChanged();
}

void TextInput::adoptOutsideChange() {
    if (editableText().size() == knownSize_) return;
    textOwner().markChanged();
    knownSize_ = editableText().size();
    selection_ = {knownSize_, 0};
    typingRun_.reset();
    undoManager_.removeAllActions();
}

void TextInput::selectAll() { setSelectedRange({0, editableText().size()}); }

void TextInput::replace(TextRange range, const std::string& replacement, bool typing) {
    adoptOutsideChange();
    std::string& text = editableText();
    const TextRange before = selectedRange();
    range.location = boundaryAtOrBefore(text, range.location);
    range.length = boundaryAtOrBefore(text, std::min(range.end(), text.size())) - range.location;
    if (typing && typingRun_ && range.length == 0 && typingRun_->inserted.end() == range.location) {
        typingRun_->inserted.length += replacement.size();
    } else {
        auto edit = std::make_shared<Edit>(Edit{{range.location, replacement.size()}, text.substr(range.location, range.length), before});
        Weak<Node> owner(&textOwner());
        undoManager_.registerUndo([this, owner, edit] {
            if (!owner) return;
            replace(edit->inserted, edit->removed, false);
            setSelectedRange(edit->selectionBefore);
            textDidChange();
        });
        typingRun_ = typing ? edit : nullptr;
    }
    text.replace(range.location, range.length, replacement);
    selection_ = {range.location + replacement.size(), 0};
    knownSize_ = text.size();
    textOwner().markChanged();
}

void TextInput::insertText(const std::string& typed) {
    if (!acceptsEdits()) return;
    const std::string inserted = isSingleLine() ? withoutLineBreaks(typed) : typed;
    if (inserted.empty() && selectedRange().length == 0) return;
    auto keepAlive = textOwner().weak_from_this().lock();
    replace(selectedRange(), inserted, true);
    textDidChange();
}

void TextInput::deleteBackward() {
    if (!acceptsEdits()) return;
    TextRange range = selectedRange();
    if (range.length == 0) {
        if (range.location == 0) return;
        const std::size_t start = previousCharacter(editableText(), range.location);
        range = {start, range.location - start};
    }
    auto keepAlive = textOwner().weak_from_this().lock();
    replace(range, "", false);
    textDidChange();
}

void TextInput::moveCaret(const std::string& key) {
    const std::string& text = editableText();
    const TextRange range = selectedRange();
    std::size_t caret = range.location;
    if (key == KeyInput::leftArrow) caret = range.length ? range.location : previousCharacter(text, range.location);
    else if (key == KeyInput::rightArrow) caret = range.length ? range.end() : nextCharacter(text, range.location);
    else if (key == KeyInput::upArrow) caret = 0;
    else if (key == KeyInput::downArrow) caret = text.size();
    setSelectedRange({caret, 0});
}

bool TextInput::undo() {
    adoptOutsideChange();
    if (!acceptsEdits() || !undoManager_.canUndo()) return false;
    typingRun_.reset();
    auto keepAlive = textOwner().weak_from_this().lock();
    undoManager_.undo();
    return true;
}

bool TextInput::redo() {
    adoptOutsideChange();
    if (!acceptsEdits() || !undoManager_.canRedo()) return false;
    typingRun_.reset();
    auto keepAlive = textOwner().weak_from_this().lock();
    undoManager_.redo();
    return true;
}

void TextInput::paste() {
    if (auto pasted = Pasteboard::general().string) insertText(*pasted);
}

void TextInput::copy() {
    const TextRange range = selectedRange();
    if (isSecure() || range.length == 0) return;
    Pasteboard::general().string = editableText().substr(range.location, range.length);
}

void TextInput::cut() {
    const TextRange range = selectedRange();
    if (isSecure() || range.length == 0 || !acceptsEdits()) return;
    copy();
    auto keepAlive = textOwner().weak_from_this().lock();
    replace(range, "", false);
    textDidChange();
}

bool TextInput::isEditAction(const Selector& action) {
    return action == "undo:" || action == "redo:" || action == "cut:" || action == "copy:" || action == "paste:" ||
           action == "selectAll:";
}

bool TextInput::canPerformEditAction(const Selector& action) const {
    auto* self = const_cast<TextInput*>(this);
    if (!dynamic_cast<const Responder*>(this) || !dynamic_cast<const Responder*>(this)->isFirstResponder()) return false;
    const bool selection = selectedRange().length > 0;
    if (action == "undo:") return acceptsEdits() && self->undoManager_.canUndo();
    if (action == "redo:") return acceptsEdits() && self->undoManager_.canRedo();
    if (action == "cut:") return acceptsEdits() && selection && !isSecure();
    if (action == "copy:") return selection && !isSecure();
    if (action == "paste:") return acceptsEdits() && Pasteboard::general().string.has_value();
    if (action == "selectAll:") return !editableText().empty();
    return false;
}

void TextInput::defineEditActions(Responder& responder) {
    responder.defineAction("undo:", [this](Sender) { undo(); });
    responder.defineAction("redo:", [this](Sender) { redo(); });
    responder.defineAction("cut:", [this](Sender) { cut(); });
    responder.defineAction("copy:", [this](Sender) { copy(); });
    responder.defineAction("paste:", [this](Sender) { paste(); });
    responder.defineAction("selectAll:", [this](Sender) { selectAll(); });
}

namespace detail {
// The keyboard comes up when a text input becomes first responder and goes down when none follows it.
void firstResponderChanged(Responder* previous, Responder* next) {
    auto* nextInput = dynamic_cast<TextInput*>(next);
    auto* previousInput = dynamic_cast<TextInput*>(previous);
    if (!nextInput && !previousInput) return;
    Window* window = Application::shared().keyWindow();
    const CGRect bounds = window ? window->bounds() : Screen::main().bounds;
    View* accessory = nullptr;
    if (auto* field = dynamic_cast<TextField*>(next)) accessory = field->inputAccessoryView.get();
    if (auto* textView = dynamic_cast<TextView*>(next)) accessory = textView->inputAccessoryView.get();
    const CGFloat height = keyboardHeight + (accessory ? accessory->frame.size.height : 0);
    UserInfo info;
    info.set(SystemNotification::keyboardAnimationCurveUserInfoKey, std::int64_t{7});
    info.set(SystemNotification::keyboardAnimationDurationUserInfoKey, 0.25);
    auto& center = NotificationCenter::defaultCenter();
    if (nextInput) {
        info.set(SystemNotification::keyboardFrameEndUserInfoKey,
                 CGRect::make(0, bounds.size.height - height, bounds.size.width, height));
        center.post(SystemNotification::keyboardWillShow, nullptr, info);
        return;
    }
    info.set(SystemNotification::keyboardFrameEndUserInfoKey, CGRect::make(0, bounds.size.height, bounds.size.width, height));
    center.post(SystemNotification::keyboardWillHide, nullptr, info);
    MainQueue::shared().async([info] {
        NotificationCenter::defaultCenter().post(SystemNotification::keyboardDidHide, nullptr, info);
    });
}
}  // namespace detail

void Control::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    if (!isEnabled) p.set("enabled", false);
    if (isSelected) p.set("selected", true);
}

void Control::addTarget(Responder* target, Selector action, unsigned events) {
    targets_.push_back(TargetAction{target, target == nullptr, std::move(action), events});
}

void Control::removeTarget(Responder* target, const Selector& action, unsigned events) {
    std::erase_if(targets_, [&](const TargetAction& t) {
        return t.target.get() == target && t.action == action && (t.events & events);
    });
}

void Control::addAction(std::shared_ptr<Action> action, unsigned events) { actions_.push_back({std::move(action), events}); }

std::size_t Control::targetCount(unsigned events) const {
    return std::count_if(targets_.begin(), targets_.end(), [&](const TargetAction& t) { return t.events & events; }) +
           std::count_if(actions_.begin(), actions_.end(), [&](const auto& a) { return a.second & events; });
}

void Control::sendActions(unsigned events) {
    auto keepAlive = weak_from_this().lock();
    const auto actions = actions_;
    for (const auto& [action, mask] : actions) {
        if (mask & events) action->performWithSender(this);
    }
    const auto targets = targets_;
    for (const TargetAction& t : targets) {
        if (!(t.events & events)) continue;
        if (!t.targetsChain) {
            if (Responder* target = t.target.get()) target->perform(t.action, this);
            continue;
        }
        Responder* start = firstResponder() ? firstResponder() : this;
        if (Responder* target = start->targetForAction(t.action, this)) target->perform(t.action, this);
    }
}

Button::Button(ButtonType type) : type_(type), titleLabel_(std::make_shared<Label>()) { titleLabel_->setDrawnBy(this); }

std::shared_ptr<Button> Button::make(ButtonType type, std::shared_ptr<Action> primaryAction) {
    auto button = std::make_shared<Button>(type);
    if (primaryAction) button->setPrimaryAction(std::move(primaryAction));
    return button;
}

void Button::setPrimaryAction(std::shared_ptr<Action> action) {
    primaryAction_ = std::move(action);
    if (primaryAction_) {
        if (!primaryAction_->title.empty()) setTitle(primaryAction_->title, ControlState::normal);
        if (primaryAction_->image) setImage(primaryAction_->image, ControlState::normal);
    }
}

ControlState Button::currentState() const {
    if (!isEnabled) return ControlState::disabled;
    if (isSelected) return ControlState::selected;
    return ControlState::normal;
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
    markChanged();
    if (title) titles_[state] = *title;
    else titles_.erase(state);
    if (state == ControlState::normal) titleLabel_->setText(title);
}

std::optional<std::string> Button::title(ControlState state) const {
    auto found = titles_.find(state);
    return found == titles_.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void Button::setAttributedTitle(std::optional<AttributedString> title, ControlState state) {
    markChanged();
    if (title) attributedTitles_[state] = *title;
    else attributedTitles_.erase(state);
    if (state == ControlState::normal) titleLabel_->setAttributedText(title);
}

std::optional<AttributedString> Button::attributedTitle(ControlState state) const {
    auto found = attributedTitles_.find(state);
    return found == attributedTitles_.end() ? std::nullopt : std::optional<AttributedString>(found->second);
}

void Button::setImage(std::optional<Image> image, ControlState state) {
    markChanged();
    if (image) images_[state] = *image;
    else images_.erase(state);
}

std::optional<Image> Button::image(ControlState state) const {
    auto found = images_.find(state);
    return found == images_.end() ? std::nullopt : std::optional<Image>(found->second);
}

void Button::setTitleColor(std::optional<Color> color, ControlState state) {
    markChanged();
    if (color) titleColors_[state] = *color;
    else titleColors_.erase(state);
}

std::optional<std::string> Button::currentTitle() const {
    for (ControlState state : {currentState(), ControlState::normal}) {
        if (auto attributed = attributedTitle(state)) return attributed->string();
        if (auto plain = title(state)) return plain;
    }
    if (configuration) {
        if (configuration->attributedTitle) return configuration->attributedTitle->string();
        return configuration->title;
    }
    return std::nullopt;
}

std::optional<Image> Button::currentImage() const {
    if (auto own = image(currentState())) return own;
    if (auto normal = image(ControlState::normal)) return normal;
    return configuration ? configuration->image : std::nullopt;
}

std::shared_ptr<Menu> Button::userTap() {
    if (!isEnabled || isHiddenInHierarchy()) return nullptr;
    // The primary action may take the button off screen (a header rebuilt by its own title's tap), and with it
    // the last reference.
    auto keepAlive = weak_from_this().lock();
    if (!deliverTouch(*this, {frame.size.width / 2, frame.size.height / 2}, true)) return nullptr;
    if (showsMenuAsPrimaryAction && menu) return menu;
    if (changesSelectionAsPrimaryAction) isSelected = !isSelected;
    if (primaryAction_) primaryAction_->performWithSender(this);
    sendActions(ControlEvent::touchUpInside | ControlEvent::primaryActionTriggered);
    return nullptr;
}

namespace {
Font symbolFont(const std::optional<SymbolConfiguration>& configuration, const Font& fallback, CGFloat& scale) {
    scale = 1;
    Font font = fallback;
    if (configuration) {
        if (configuration->textStyle) font = Font::preferredFont(*configuration->textStyle);
        if (configuration->scale == SymbolScale::small) scale = 0.8;
        if (configuration->scale == SymbolScale::large) scale = 1.25;
    }
    return font;
}

foundation::Array encodedInsets(const EdgeInsets& e) { return foundation::Array{e.top, e.left, e.bottom, e.right}; }
}  // namespace

Button::ContentLayout Button::contentLayout() const {
    ContentLayout layout;
    const auto title = currentTitle();
    const auto image = currentImage();
    std::optional<AttributedString> attributed = attributedTitle(currentState());
    if (!attributed) attributed = attributedTitle(ControlState::normal);
    if (!attributed && configuration) attributed = configuration->attributedTitle;
    layout.titleFont = titleLabel_->font;
    if (attributed) {
        for (const auto& run : attributed->runs) {
            if (run.font) {
                layout.titleFont = *run.font;
                break;
            }
        }
    }
    if (title && !title->empty()) {
        // A title of several lines (its label allows them) keeps its line breaks; others stay on one line.
        const int lines = titleLabel_->numberOfLines;
        std::vector<TextRun> runs;
        if (attributed) {
            for (const auto& run : attributed->runs) runs.push_back({run.text, run.font.value_or(layout.titleFont)});
        } else {
            runs.push_back({*title, layout.titleFont});
        }
        if (lines == 1) {
            for (auto& run : runs) run.text = singleLine(run.text);
        }
        const bool measured = lines == measuredLines_ && runs.size() == measuredRuns_.size() &&
                              std::equal(runs.begin(), runs.end(), measuredRuns_.begin(), [](const TextRun& run, const auto& held) {
                                  return run.text == held.first && run.font == held.second;
                              });
        if (!measured) {
            const TextSize size = measureText(runs, 0, lines);
            measuredTitle_ = {size.width, size.height};
            measuredLines_ = lines;
            measuredRuns_.clear();
            for (const auto& run : runs) measuredRuns_.emplace_back(run.text, run.font);
        }
        layout.title = measuredTitle_;
    }
    if (configuration && configuration->subtitle && !configuration->subtitle->empty()) {
        layout.subtitleFont = Font::preferredFont(TextStyle::footnote);
        const TextSize size = measureText(singleLine(*configuration->subtitle), *layout.subtitleFont);
        layout.subtitle = {size.width, size.height};
    }
    if (image) {
        CGFloat scale = 1;
        const auto& symbolConfiguration = configuration && configuration->preferredSymbolConfigurationForImage
                                              ? configuration->preferredSymbolConfigurationForImage
                                              : std::optional(image->configuration());
        const Font font = symbolFont(symbolConfiguration, layout.titleFont, scale);
        const CGFloat side = std::ceil(lineHeight(font) * scale);
        layout.image = {side, side};
    }
    if (configuration) {
        if (configuration->contentInsets != EdgeInsets{}) {
            layout.insets = configuration->contentInsets;
        } else {
            switch (configuration->buttonSize) {
                case ButtonConfiguration::Size::mini: layout.insets = {2, 6, 2, 6}; break;
                case ButtonConfiguration::Size::small: layout.insets = {5, 10, 5, 10}; break;
                case ButtonConfiguration::Size::medium: layout.insets = {7, 12, 7, 12}; break;
                case ButtonConfiguration::Size::large: layout.insets = {14, 20, 14, 20}; break;
            }
        }
        layout.imagePadding = configuration->imagePadding > 0 ? configuration->imagePadding : 4;
    } else {
        layout.insets = {6, 0, 6, 0};
        layout.imagePadding = 4;
    }
    if (!image || layout.title.width == 0) layout.imagePadding = 0;
    return layout;
}

CGSize Button::intrinsicContentSize() const {
    const ContentLayout l = contentLayout();
    const CGFloat texts = std::max(l.title.width, l.subtitle.width);
    const CGFloat textHeight = l.title.height + l.subtitle.height;
    return {l.insets.left + l.image.width + l.imagePadding + texts + l.insets.right,
            l.insets.top + std::max(l.image.height, textHeight) + l.insets.bottom};
}

void Button::encodeProperties(foundation::Object& p) const {
    Control::encodeProperties(p);
    {
        const ContentLayout l = contentLayout();
        foundation::Object content{{"insets", encodedInsets(l.insets)},
                                   {"imagePadding", l.imagePadding},
                                   {"font", l.titleFont.description()},
                                   {"image", foundation::Array{l.image.width, l.image.height}}};
        if (l.subtitleFont) content.set("subtitleFont", l.subtitleFont->description());
        if (configuration && configuration->subtitle) content.set("subtitle", *configuration->subtitle);
        static const char* alignments[] = {"center", "left", "right", "fill", "leading", "trailing"};
        content.set("alignment", alignments[static_cast<int>(contentHorizontalAlignment.get())]);
        if (titleLabel_->numberOfLines != 1) content.set("lines", titleLabel_->numberOfLines.get());
        if (configuration) {
            static const char* corners[] = {"dynamic", "fixed", "small", "medium", "large", "capsule"};
            content.set("corners", corners[static_cast<int>(configuration->cornerStyle)]);
        }
        p.set("content", std::move(content));
    }
    if (auto t = currentTitle()) p.set("title", *t);
    if (auto attributed = attributedTitle(currentState()).value_or(attributedTitle(ControlState::normal).value_or(AttributedString{}));
        !attributed.runs.empty()) {
        p.set("attributedTitle", attributed.encoded());
    }
    if (auto i = currentImage()) p.set("image", i->description());
    if (configuration) {
        p.set("configuration", static_cast<int>(configuration->style));
        if (configuration->baseBackgroundColor) p.set("baseBackgroundColor", configuration->baseBackgroundColor->encoded());
        if (configuration->baseForegroundColor) p.set("baseForegroundColor", configuration->baseForegroundColor->encoded());
    }
    if (menu) p.set("hasMenu", true);
}

std::vector<const Node*> Button::childNodes() const {
    std::vector<const Node*> nodes = Control::childNodes();
    if (menu) nodes.push_back(menu.get().get());
    return nodes;
}

void Button::collectTexts(std::vector<std::string>& texts) const {
    if (auto t = currentTitle(); t && !t->empty()) texts.push_back(*t);
    Control::collectTexts(texts);
}

void Switch::setOn(bool on, bool) { isOn_ = on; }

void Switch::userToggle() {
    if (!isEnabled) return;
    if (!deliverTouch(*this, {frame.size.width / 2, frame.size.height / 2}, true)) return;
    isOn_ = !isOn_;
    sendActions(ControlEvent::valueChanged);
}

void Switch::encodeProperties(foundation::Object& p) const {
    Control::encodeProperties(p);
    p.set("on", isOn_.get());
}

void Stepper::step(double delta) {
    if (!isEnabled || !acceptsUserInput(*this)) return;
    double next = value + delta;
    if (wraps) {
        if (next > maximumValue) next = minimumValue;
        if (next < minimumValue) next = maximumValue;
    }
    next = std::clamp(next, minimumValue.get(), maximumValue.get());
    if (next == value) return;
    value = next;
    sendActions(ControlEvent::valueChanged);
}

void Stepper::encodeProperties(foundation::Object& p) const {
    Control::encodeProperties(p);
    p.set("value", value.get());
    p.set("minimumValue", minimumValue.get());
    p.set("maximumValue", maximumValue.get());
    p.set("stepValue", stepValue.get());
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (auto* d = delegate.get(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!Control::becomeFirstResponder()) return false;
    sendActions(ControlEvent::editingDidBegin);
    if (auto* d = delegate.get()) d->textFieldDidBeginEditing(*this);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (auto* d = delegate.get(); d && !d->textFieldShouldEndEditing(*this)) return false;
    Control::resignFirstResponder();
    sendActions(ControlEvent::editingDidEnd);
    if (auto* d = delegate.get()) d->textFieldDidEndEditing(*this);
    return true;
}

void TextField::textDidChange() { sendActions(ControlEvent::editingChanged); }

void TextField::userPressReturn() {
    if (!isFirstResponder()) return;
    auto keepAlive = weak_from_this().lock();
    if (auto* d = delegate.get()) d->textFieldShouldReturn(*this);
    sendActions(ControlEvent::editingDidEndOnExit);
}

void TextField::userClear() {
    replace({0, text_.size()}, "", false);
    sendActions(ControlEvent::editingChanged);
}

EdgeInsets TextField::textInsets() const {
    return borderStyle == TextFieldBorderStyle::none ? EdgeInsets{} : EdgeInsets{7, 10, 7, 10};
}

CGSize TextField::intrinsicContentSize() const {
    const EdgeInsets insets = textInsets();
    const std::string& shown = text_.empty() ? placeholder.value_or("") : text_;
    const CGFloat clear = clearButtonMode == TextFieldViewMode::never ? 0 : 24;
    return {insets.left + measureText(singleLine(shown), font).width + clear + insets.right,
            insets.top + lineHeight(font) + insets.bottom};
}

void TextField::encodeProperties(foundation::Object& p) const {
    Control::encodeProperties(p);
    p.set("insets", encodedInsets(textInsets()));
    p.set("text", isSecureTextEntry ? secureMask(text_) : text_);
    if (isSecureTextEntry) p.set("secure", true);
    if (isFirstResponder()) {
        const TextRange range = selectedRange();
        p.set("selectedRange", foundation::Array{static_cast<std::int64_t>(range.location), static_cast<std::int64_t>(range.length)});
    }
    if (placeholder) p.set("placeholder", *placeholder);
    p.set("font", font->description());
    if (textAlignment != TextAlignment::natural) p.set("textAlignment", static_cast<int>(textAlignment.get()));
    p.set("keyboardType", static_cast<int>(keyboardType.get()));
    if (isFirstResponder()) p.set("editing", true);
}

void TextField::collectTexts(std::vector<std::string>& texts) const {
    if (!text_.empty()) texts.push_back(isSecureTextEntry ? secureMask(text_) : text_);
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!ScrollView::becomeFirstResponder()) return false;
    if (auto* d = delegate.get()) d->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    ScrollView::resignFirstResponder();
    if (auto* d = delegate.get()) d->textViewDidEndEditing(*this);
    return true;
}

void TextView::textDidChange() {
    if (auto* d = delegate.get()) d->textViewDidChange(*this);
}

std::optional<CGFloat> TextView::heightForWidth(CGFloat width) const {
    if (isScrollEnabled) return std::nullopt;
    const EdgeInsets inset = textContainerInset;
    const CGFloat inner = std::max<CGFloat>(1, width - inset.left - inset.right - 2 * textPadding);
    const CGFloat text = this->text.empty() ? lineHeight(font) : measureText(this->text.get(), font.get(), inner).height;
    return inset.top + text + inset.bottom;
}

namespace {

void appendBase36(std::string& out, std::size_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, 36);
    out.append(digits, result.ptr);
}

std::atomic<std::int64_t> nextBlocksIdentity{1};

}  // namespace

namespace {

// Appends the blocks of text[from, end) to `blocks`, and after the last the text's size. `from` starts a block of
// the whole text: a line, or a segment of one (the segments after it are cut where they are from the line's start).
void appendTextBlocks(TextView::TextBlocks& blocks, std::string_view text, std::size_t from, bool wraps) {
    // The pieces drawn one under the other: lines, and the segments of long lines where lines wrap.
    std::vector<std::size_t> pieces{from};
    std::vector<bool> continued{from > 0 && text[from - 1] != '\n'};
    for (std::size_t at = from;;) {
        const std::size_t newline = text.find('\n', at);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        if (wraps) {
            for (std::size_t cut = at + TextView::kSegmentBytes; cut + 1 < end; cut += TextView::kSegmentBytes) {
                // Never inside a character.
                while (cut < end && isContinuation(text[cut])) ++cut;
                if (cut + 1 >= end) break;
                pieces.push_back(cut);
                continued.push_back(true);
            }
        }
        // A line break at the very end leaves an empty last line.
        if (newline == std::string_view::npos) break;
        pieces.push_back(end);
        continued.push_back(false);
        at = end;
    }
    for (std::size_t first = 0; first < pieces.size();) {
        std::size_t last = first;
        while (last < pieces.size() && last - first < TextView::kBlockLines &&
               (last == first || pieces[last] - pieces[first] < TextView::kBlockBytes))
            ++last;
        std::size_t numbered = 0;
        for (std::size_t piece = first; piece < last; ++piece) numbered += continued[piece] ? 0 : 1;
        const std::size_t start = pieces[first], to = last < pieces.size() ? pieces[last] : text.size();
        std::size_t units = 0;
        for (std::size_t at = start; at < to; ++at) {
            const auto byte = static_cast<unsigned char>(text[at]);
            units += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
        }
        if (!blocks.encoded.empty()) blocks.encoded += ',';
        appendBase36(blocks.encoded, last - first);
        blocks.encoded += ',';
        appendBase36(blocks.encoded, numbered);
        blocks.encoded += ',';
        appendBase36(blocks.encoded, units);
        blocks.starts.push_back(start);
        first = last;
    }
    blocks.starts.push_back(text.size());
}

}  // namespace

std::shared_ptr<const TextView::TextBlocks> TextView::makeTextBlocks(std::string_view text, bool wraps) {
    auto blocks = std::make_shared<TextBlocks>();
    blocks->identity = nextBlocksIdentity.fetch_add(1, std::memory_order_relaxed);
    foundation::reserveLarge(blocks->text, text.size());
    blocks->text.append(text);
    blocks->wraps = wraps;
    appendTextBlocks(*blocks, text, 0, wraps);
    return blocks;
}

std::shared_ptr<const TextView::TextBlocks> TextView::makeFirstTextBlocks(std::string_view start, bool wraps) {
    auto blocks = std::make_shared<TextBlocks>();
    blocks->identity = nextBlocksIdentity.fetch_add(1, std::memory_order_relaxed);
    blocks->wraps = wraps;
    appendTextBlocks(*blocks, start, 0, wraps);
    // Blocks are filled from the text's start, each as far as its bounds allow: all but the last end where they
    // would in any longer text.
    const std::size_t count = blocks->count() - 1;
    if (count < 1) return nullptr;
    blocks->starts.resize(count + 1);
    // The first `count` triples of the encoded list.
    std::size_t cut = 0;
    for (std::size_t commas = 0; cut < blocks->encoded.size(); ++cut) {
        if (blocks->encoded[cut] == ',' && ++commas == 3 * count) break;
    }
    blocks->encoded.resize(cut);
    blocks->text.assign(start.substr(0, blocks->starts[count]));
    return blocks;
}

std::shared_ptr<const TextView::TextBlocks> TextView::continueTextBlocks(const TextBlocks& first, std::string_view text) {
    auto blocks = std::make_shared<TextBlocks>();
    blocks->identity = first.identity;
    blocks->wraps = first.wraps;
    blocks->starts = first.starts;
    blocks->starts.pop_back();
    blocks->encoded = first.encoded;
    foundation::reserveLarge(blocks->text, text.size());
    blocks->text.append(text);
    appendTextBlocks(*blocks, text, first.text.size(), first.wraps);
    return blocks;
}

void TextView::setTextBlocks(std::shared_ptr<const TextBlocks> blocks) {
    // No blocks, or blocks of another text: those of an earlier text (and their copy of it) go.
    if (!blocks || blocks->wraps != wrapsLines() || blocks->text != text) {
        blocks_.reset();
        return;
    }
    blocks_ = std::move(blocks);
    rendered_ = {0, kFirstBlocks};
}

void TextView::setGrownTextBlocks(std::shared_ptr<const TextBlocks> blocks) {
    const auto rendered = rendered_;
    const bool grown = blocks && blocks_ && blocks->identity == blocks_->identity;
    setTextBlocks(std::move(blocks));
    if (grown && blocks_) rendered_ = rendered;
}

std::shared_ptr<const TextView::TextBlocks> TextView::largeTextBlocks() const {
    if (isEditable || text.size() <= kLargeTextSize) {
        blocks_.reset();
        return nullptr;
    }
    const bool wraps = wrapsLines();
    if (blocks_ && blocks_->wraps == wraps && blocks_->text == text) return blocks_;
    blocks_ = makeTextBlocks(text.get(), wraps);
    rendered_ = {0, kFirstBlocks};
    return blocks_;
}

void TextView::setRenderedBlocks(std::int64_t identity, std::size_t from, std::size_t to) {
    const auto blocks = largeTextBlocks();
    if (!blocks || blocks->identity != identity) return;
    from = std::min(from, blocks->count());
    const std::pair<std::size_t, std::size_t> rendered{from, std::clamp(to, from, std::min(blocks->count(), from + kMostRenderedBlocks))};
    if (rendered == rendered_) return;
    rendered_ = rendered;
    markChanged();
}

std::pair<std::size_t, std::size_t> TextView::renderedBlocks() const {
    const auto blocks = largeTextBlocks();
    if (!blocks) return {0, 0};
    const std::size_t from = std::min(rendered_.first, blocks->count());
    return {from, std::clamp(rendered_.second, from, std::min(blocks->count(), from + kMostRenderedBlocks))};
}

void TextView::encodeProperties(foundation::Object& p) const {
    ScrollView::encodeProperties(p);
    const EdgeInsets inset = textContainerInset;
    p.set("insets", encodedInsets({inset.top, inset.left + textPadding, inset.bottom, inset.right + textPadding}));
    // A large read-only text: its blocks, and the text of those the renderer draws.
    if (const auto blocks = largeTextBlocks()) {
        const auto [first, last] = renderedBlocks();
        const std::size_t from = blocks->starts[first], to = blocks->starts[last];
        p.set("blocks", foundation::Object{{"id", blocks->identity}, {"list", blocks->encoded}});
        p.set("shown", foundation::Object{{"from", static_cast<std::int64_t>(first)},
                                          {"to", static_cast<std::int64_t>(last)},
                                          {"text", text.get().substr(from, to - from)}});
    } else {
        p.set("text", text.get());
    }
    if (isFirstResponder()) {
        const TextRange range = selectedRange();
        p.set("selectedRange", foundation::Array{static_cast<std::int64_t>(range.location), static_cast<std::int64_t>(range.length)});
    }
    p.set("font", font->description());
    p.set("editable", isEditable.get());
    if (!isSelectable) p.set("selectable", false);
    if (isFirstResponder()) p.set("editing", true);
}

void TextView::collectTexts(std::vector<std::string>& texts) const {
    if (!text.empty()) texts.push_back(text);
}

SearchBar::SearchBar() : TextInputTraits(this), searchTextField_(std::make_shared<TextField>()) {
    addSubview(searchTextField_);
    // The bar reports its field's edits to its own delegate; the field lives no longer than the bar.
    searchTextField_->addAction(Action::make("", std::nullopt,
                                             [this](Action&) {
                                                 if (auto* d = delegate.get()) d->searchBarTextDidChange(*this, text());
                                             }),
                                ControlEvent::editingChanged);
    searchTextField_->addAction(Action::make("", std::nullopt,
                                             [this](Action&) {
                                                 applyTraitsToField();
                                                 if (auto* d = delegate.get()) d->searchBarTextDidBeginEditing(*this);
                                             }),
                                ControlEvent::editingDidBegin);
    searchTextField_->addAction(Action::make("", std::nullopt,
                                             [this](Action&) {
                                                 if (auto* d = delegate.get()) d->searchBarTextDidEndEditing(*this);
                                             }),
                                ControlEvent::editingDidEnd);
    // Return searches: the delegate hears of it and the field's editing ends, so what was typed applies.
    searchTextField_->addAction(Action::make("", std::nullopt,
                                             [this](Action&) {
                                                 auto keepAlive = weak_from_this().lock();
                                                 if (auto* d = delegate.get()) d->searchBarSearchButtonClicked(*this);
                                                 searchTextField_->resignFirstResponder();
                                             }),
                                ControlEvent::editingDidEndOnExit);
}

void SearchBar::applyTraitsToField() {
    static_cast<TextInputTraits&>(*searchTextField_) = static_cast<const TextInputTraits&>(*this);
    searchTextField_->placeholder = placeholder;
}

void SearchBar::layoutSubviews() {
    searchTextField_->frame = CGRect::make(8, 6, std::max<CGFloat>(0, frame.size.width - 16), std::max<CGFloat>(0, frame.size.height - 12));
}

void SearchBar::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    if (placeholder) p.set("placeholder", *placeholder);
}

}  // namespace ui
