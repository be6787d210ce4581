#include "Platform/UI/Controls.h"

#include <algorithm>
#include <cmath>

namespace ui {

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

Button::Button(ButtonType type) : type_(type), titleLabel_(std::make_shared<Label>()) {}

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
    if (title) titles_[state] = *title;
    else titles_.erase(state);
    if (state == ControlState::normal) titleLabel_->setText(title);
}

std::optional<std::string> Button::title(ControlState state) const {
    auto found = titles_.find(state);
    return found == titles_.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void Button::setAttributedTitle(std::optional<AttributedString> title, ControlState state) {
    if (title) attributedTitles_[state] = *title;
    else attributedTitles_.erase(state);
    if (state == ControlState::normal) titleLabel_->setAttributedText(title);
}

std::optional<AttributedString> Button::attributedTitle(ControlState state) const {
    auto found = attributedTitles_.find(state);
    return found == attributedTitles_.end() ? std::nullopt : std::optional<AttributedString>(found->second);
}

void Button::setImage(std::optional<Image> image, ControlState state) {
    if (image) images_[state] = *image;
    else images_.erase(state);
}

std::optional<Image> Button::image(ControlState state) const {
    auto found = images_.find(state);
    return found == images_.end() ? std::nullopt : std::optional<Image>(found->second);
}

void Button::setTitleColor(std::optional<Color> color, ControlState state) {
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
    if (showsMenuAsPrimaryAction && menu) return menu;
    if (changesSelectionAsPrimaryAction) isSelected = !isSelected;
    if (primaryAction_) primaryAction_->performWithSender(this);
    sendActions(ControlEvent::touchUpInside | ControlEvent::primaryActionTriggered);
    return nullptr;
}

void Button::encodeProperties(foundation::Object& p) const {
    Control::encodeProperties(p);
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
    if (menu) nodes.push_back(menu.get());
    return nodes;
}

void Button::collectTexts(std::vector<std::string>& texts) const {
    if (auto t = currentTitle(); t && !t->empty()) texts.push_back(*t);
    Control::collectTexts(texts);
}

void Switch::setOn(bool on, bool) { isOn_ = on; }

void Switch::userToggle() {
    if (!isEnabled) return;
    isOn_ = !isOn_;
    sendActions(ControlEvent::valueChanged);
}

void Switch::encodeProperties(foundation::Object& p) const {
    Control::encodeProperties(p);
    p.set("on", isOn_);
}

void Stepper::step(double delta) {
    if (!isEnabled) return;
    double next = value + delta;
    if (wraps) {
        if (next > maximumValue) next = minimumValue;
        if (next < minimumValue) next = maximumValue;
    }
    next = std::clamp(next, minimumValue, maximumValue);
    if (next == value) return;
    value = next;
    sendActions(ControlEvent::valueChanged);
}

void Stepper::encodeProperties(foundation::Object& p) const {
    Control::encodeProperties(p);
    p.set("value", value);
    p.set("minimumValue", minimumValue);
    p.set("maximumValue", maximumValue);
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

void TextField::insertText(const std::string& typed) {
    if (!isFirstResponder()) return;
    text_ += typed;
    sendActions(ControlEvent::editingChanged);
}

namespace {
// Drops the last UTF-8 character.
void dropLastCharacter(std::string& text) {
    if (text.empty()) return;
    std::size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.erase(end);
}
}  // namespace

void TextField::deleteBackward() {
    if (!isFirstResponder() || text_.empty()) return;
    dropLastCharacter(text_);
    sendActions(ControlEvent::editingChanged);
}

void TextField::userPressReturn() {
    if (!isFirstResponder()) return;
    auto keepAlive = weak_from_this().lock();
    if (auto* d = delegate.get()) d->textFieldShouldReturn(*this);
    sendActions(ControlEvent::editingDidEndOnExit);
}

void TextField::userClear() {
    text_.clear();
    sendActions(ControlEvent::editingChanged);
}

void TextField::encodeProperties(foundation::Object& p) const {
    Control::encodeProperties(p);
    p.set("text", text_);
    if (placeholder) p.set("placeholder", *placeholder);
    p.set("font", font.description());
    p.set("keyboardType", static_cast<int>(keyboardType));
    if (isFirstResponder()) p.set("editing", true);
}

void TextField::collectTexts(std::vector<std::string>& texts) const {
    if (!text_.empty()) texts.push_back(text_);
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

void TextView::insertText(const std::string& typed) {
    if (!isFirstResponder() || !isEditable) return;
    text += typed;
    if (auto* d = delegate.get()) d->textViewDidChange(*this);
}

void TextView::deleteBackward() {
    if (!isFirstResponder() || !isEditable || text.empty()) return;
    dropLastCharacter(text);
    if (auto* d = delegate.get()) d->textViewDidChange(*this);
}

void TextView::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    p.set("text", text);
    p.set("font", font.description());
    p.set("editable", isEditable);
    if (isFirstResponder()) p.set("editing", true);
}

void TextView::collectTexts(std::vector<std::string>& texts) const {
    if (!text.empty()) texts.push_back(text);
}

SearchBar::SearchBar() : searchTextField_(std::make_shared<TextField>()) {
    addSubview(searchTextField_);
    // The bar reports its field's edits to its own delegate; the field lives no longer than the bar.
    searchTextField_->addAction(Action::make("", std::nullopt,
                                             [this](Action&) {
                                                 if (auto* d = delegate.get()) d->searchBarTextDidChange(*this, text());
                                             }),
                                ControlEvent::editingChanged);
    searchTextField_->addAction(Action::make("", std::nullopt, [this](Action&) { applyTraitsToField(); }),
                                ControlEvent::editingDidBegin);
}

void SearchBar::applyTraitsToField() {
    static_cast<TextInputTraits&>(*searchTextField_) = static_cast<const TextInputTraits&>(*this);
    searchTextField_->placeholder = placeholder;
}

void SearchBar::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    if (placeholder) p.set("placeholder", *placeholder);
}

}  // namespace ui
