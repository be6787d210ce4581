#include "Platform/UI/Window.h"

#include <algorithm>

#include "Platform/UI/Controls.h"
#include "Platform/UI/Menu.h"

namespace ui {

namespace {
constexpr CGFloat regularWidth = 700;

SizeClass sizeClassForWidth(CGFloat width) { return width >= regularWidth ? SizeClass::regular : SizeClass::compact; }

void forEachController(ViewController& controller, const std::function<void(ViewController&)>& visit) {
    visit(controller);
    for (const auto& child : std::vector(controller.children())) forEachController(*child, visit);
}

std::shared_ptr<KeyCommand> findKeyCommand(const std::vector<std::shared_ptr<MenuElement>>& elements,
                                           const std::string& input, unsigned modifiers) {
    for (const auto& element : elements) {
        if (auto command = std::dynamic_pointer_cast<KeyCommand>(element); command && command->matches(input, modifiers)) {
            return command;
        }
        if (auto menu = std::dynamic_pointer_cast<Menu>(element)) {
            if (auto found = findKeyCommand(menu->children, input, modifiers)) return found;
        }
    }
    return nullptr;
}

bool isTextEditingKey(const std::string& input, unsigned modifiers) {
    if (modifiers & (KeyModifier::command | KeyModifier::control)) return false;
    return input == KeyInput::deleteBackward || input == KeyInput::leftArrow || input == KeyInput::rightArrow ||
           input == KeyInput::upArrow || input == KeyInput::downArrow || input == KeyInput::enter ||
           (input.size() >= 1 && input.rfind("UIKeyInput", 0) != 0 && static_cast<unsigned char>(input[0]) >= 0x20);
}
}  // namespace

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

Window::Window(CGRect frameValue) : View(frameValue) {
    traits_.horizontalSizeClass = sizeClassForWidth(frameValue.size.width);
}

void Window::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    p.set("horizontalSizeClass", traits_.horizontalSizeClass == SizeClass::compact ? "compact" : "regular");
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (root_) {
        root_->beginAppearanceTransition(false, false);
        if (View* old = root_->viewIfLoaded()) old->removeFromSuperview();
        root_->endAppearanceTransition();
    }
    root_ = std::move(controller);
    if (!root_) return;
    auto view = root_->viewShared();
    view->frame = bounds();
    insertSubview(view, 0);
    layoutSubviews();
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
    isHidden = false;
    Application::shared().setKeyWindow(this);
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }

void Window::resize(CGSize size, std::optional<SizeClass> horizontalSizeClass) {
    const TraitCollection previous = traits_;
    TransitionCoordinator coordinator;
    for (ViewController* controller : presentationChain()) controller->viewWillTransitionToSize(size, coordinator);
    frame.size = size;
    traits_.horizontalSizeClass = horizontalSizeClass.value_or(sizeClassForWidth(size.width));
    if (traits_ != previous) {
        for (ViewController* controller : presentationChain()) controller->traitCollectionDidChange(previous);
    }
    layoutSubviews();
}

void Window::layoutSubviews() {
    for (const auto& subview : std::vector(subviews())) subview->frame = bounds();
    // Containers place their children's views first; then constraints and stacks lay out the rest.
    const auto chain = presentationChain();
    for (ViewController* controller : chain) {
        forEachController(*controller, [](ViewController& c) { c.viewWillLayoutSubviews(); });
    }
    for (const auto& subview : std::vector(subviews())) subview->layoutSubviews();
    for (ViewController* controller : chain) {
        forEachController(*controller, [](ViewController& c) { c.viewDidLayoutSubviews(); });
    }
}

std::vector<ViewController*> Window::presentationChain() const {
    std::vector<ViewController*> chain;
    for (ViewController* controller = root_.get(); controller; controller = controller->presentedViewController()) {
        chain.push_back(controller);
    }
    return chain;
}

ViewController* Window::visibleViewController() const {
    auto chain = presentationChain();
    return chain.empty() ? nullptr : chain.back()->visibleDescendant();
}

Responder* Window::nextResponder() const { return &Application::shared(); }

bool Window::pressKey(const std::string& input, unsigned modifiers) {
    Responder* first = firstResponder();
    if (first && isTextEditingKey(input, modifiers)) {
        if (auto* field = dynamic_cast<TextField*>(first)) {
            if (input == KeyInput::enter) field->userPressReturn();
            else if (input == KeyInput::deleteBackward) field->deleteBackward();
            else if (input.rfind("UIKeyInput", 0) == 0) field->moveCaret(input);
            else field->insertText(input);
            return true;
        }
        if (auto* textView = dynamic_cast<TextView*>(first); textView && textView->isEditable) {
            if (input == KeyInput::enter) textView->insertText("\n");
            else if (input == KeyInput::deleteBackward) textView->deleteBackward();
            else if (input.rfind("UIKeyInput", 0) == 0) textView->moveCaret(input);
            else textView->insertText(input);
            return true;
        }
    }
    Responder* start = first;
    if (!start) start = visibleViewController();
    if (!start) return false;
    std::shared_ptr<KeyCommand> command;
    for (Responder* responder = start; responder && !command; responder = responder->nextResponder()) {
        for (const auto& candidate : responder->keyCommands()) {
            if (candidate->matches(input, modifiers)) {
                command = candidate;
                break;
            }
        }
    }
    if (!command && Application::shared().mainMenu) {
        command = findKeyCommand(Application::shared().mainMenu->children, input, modifiers);
    }
    if (!command || command->attributes.disabled) return false;
    Responder* target = start->targetForAction(command->action, command.get());
    return target && target->perform(command->action, command.get());
}

Application& Application::shared() {
    static std::shared_ptr<Application> application = std::make_shared<Application>();
    return *application;
}

bool Application::sendAction(const Selector& action, Responder* target, Sender sender) {
    if (target) return target->perform(action, sender);
    Responder* start = firstResponder();
    if (!start && keyWindow()) start = keyWindow()->visibleViewController();
    if (!start) return false;
    Responder* found = start->targetForAction(action, sender);
    return found && found->perform(action, sender);
}

Device& Device::current() {
    static Device device;
    return device;
}

Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

}  // namespace ui
