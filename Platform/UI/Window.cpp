#include "Platform/UI/Window.h"

#include <algorithm>

#include "Platform/UI/AlertController.h"
#include "Platform/UI/Controls.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Modality.h"
#include "Platform/UI/TableView.h"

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
    if (const std::size_t floor = inputFloor(*this); floor > 0) p.set("inputFloor", static_cast<std::int64_t>(floor));
    // A renderer leaves Command-F to its own find unless a key command of the window takes it.
    const auto find = keyCommandFor("f", KeyModifier::command);
    if (find && !find->attributes->disabled) p.set("claimsFind", true);
    if (const WindowScene* scene = windowScene(); scene && !scene->title.empty()) p.set("title", scene->title.get());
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

void Window::tellPresentationChain(const std::function<void(ViewController&)>& tell) {
    std::vector<std::weak_ptr<Node>> chain;
    for (ViewController* controller : presentationChain()) chain.push_back(controller->weak_from_this());
    for (const auto& weak : chain) {
        const auto held = std::dynamic_pointer_cast<ViewController>(weak.lock());
        if (!held) continue;
        const auto now = presentationChain();
        if (std::find(now.begin(), now.end(), held.get()) == now.end()) continue;
        tell(*held);
    }
}

void Window::resize(CGSize size, std::optional<SizeClass> horizontalSizeClass) {
    const TraitCollection previous = traits_;
    TransitionCoordinator coordinator;
    auto keepAlive = weak_from_this().lock();
    tellPresentationChain([&](ViewController& controller) { controller.viewWillTransitionToSize(size, coordinator); });
    frame = CGRect{frame.origin, size};
    traits_.horizontalSizeClass = horizontalSizeClass.value_or(sizeClassForWidth(size.width));
    if (traits_ != previous) traitsChanged(previous);
    layoutSubviews();
}

void Window::userSwitchAppearance(UserInterfaceStyle style) {
    if (style == UserInterfaceStyle::unspecified) style = UserInterfaceStyle::light;
    const TraitCollection previous = traits_;
    traits_.userInterfaceStyle = style;
    if (traits_ != previous) traitsChanged(previous);
}

void Window::traitsChanged(const TraitCollection& previous) {
    auto keepAlive = weak_from_this().lock();
    markChanged();
    tellPresentationChain([&](ViewController& controller) { controller.traitCollectionDidChange(previous); });
    // Then every view in the window, parents before children; a view's previous traits carry its own override.
    auto overridesStyle = [](const View& view) {
        for (const View* v = &view; v; v = v->superview()) {
            if (v->overrideUserInterfaceStyle != UserInterfaceStyle::unspecified) return true;
            if (v->owningController() && v->owningController()->overrideUserInterfaceStyle != UserInterfaceStyle::unspecified) {
                return true;
            }
        }
        return false;
    };
    std::function<void(View&)> visit = [&](View& view) {
        const TraitCollection now = view.traitCollection();
        TraitCollection before = previous;
        if (overridesStyle(view)) before.userInterfaceStyle = now.userInterfaceStyle;
        if (before != now) view.traitCollectionDidChange(before);
        for (const auto& subview : std::vector(view.subviews())) visit(*subview);
    };
    for (const auto& subview : std::vector(subviews())) visit(*subview);
}

TraitCollection TraitCollection::current() {
    if (Window* window = Application::shared().keyWindow()) return window->traitCollection();
    return {};
}

void Window::layoutSubviews() {
    for (const auto& subview : std::vector(subviews())) subview->frame = bounds();
    // Presented controllers take the frames of their presentations (a medium sheet is half the window).
    for (ViewController* controller : presentationChain()) {
        if (!controller->presentingViewController()) continue;
        if (View* view = controller->viewIfLoaded(); view && view->superview() == this) {
            view->frame = controller->presentationController()->frameOfPresentedView(bounds());
        }
    }
    // Containers place their children's views first; then constraints and stacks lay out the rest.
    const auto chain = presentationChain();
    for (ViewController* controller : chain) {
        forEachController(*controller, [](ViewController& c) { c.viewWillLayoutSubviews(); });
    }
    for (const auto& subview : std::vector(subviews())) subview->layoutIfNeeded();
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

std::shared_ptr<KeyCommand> Window::keyCommandFor(const std::string& input, unsigned modifiers) const {
    Responder* start = firstResponder();
    if (!start) start = visibleViewController();
    if (!start) return nullptr;
    for (Responder* responder = start; responder; responder = responder->nextResponder()) {
        for (const auto& candidate : responder->keyCommands())
            if (candidate->matches(input, modifiers)) return candidate;
    }
    if (Application::shared().mainMenu) return findKeyCommand(Application::shared().mainMenu->children, input, modifiers);
    return nullptr;
}

namespace {
bool selectsSeveral(const TableView& table) {
    return table.allowsSelection && (table.isEditing() ? table.allowsMultipleSelectionDuringEditing : table.allowsMultipleSelection);
}

// Whether the keys select several rows of a table: it takes several now, or it does in editing mode only, which
// the keys then begin as the two-finger pan does.
bool keysSelectSeveral(const TableView& table) {
    return selectsSeveral(table) || (table.allowsSelection && !table.isEditing() && table.allowsMultipleSelectionDuringEditing);
}

bool isSelected(const TableView& table, const IndexPath& row) {
    const auto selected = table.indexPathsForSelectedRows();
    return std::find(selected.begin(), selected.end(), row) != selected.end();
}

// The keyboard's focus moved alone (Alt with Up or Down): the selection stays, so that rows apart from
// each other can be added to it.
bool moveFocusOnly(TableView& table, TableView::FocusMove move) {
    const bool follows = table.selectionFollowsFocus;
    table.selectionFollowsFocus = false;
    table.userMoveFocus(move);
    table.selectionFollowsFocus = follows;
    return true;
}

// Shift with a key that moves the focus: the row the focus leaves and the one it reaches are selected, and every
// row between them and the anchor, as a Shift-click there selects them. The row left is the anchor when it was
// not selected (the focus came to it alone, or took a deleted row's place), so the selection grows from where
// the focus is. A table that takes several rows in editing mode only begins it with the row left.
bool extendSelection(TableView& table, TableView::FocusMove move) {
    const auto before = table.focusedIndexPath();
    if (!before) return false;
    if (!selectsSeveral(table) || !isSelected(table, *before)) table.userClickRow(*before, TableView::ClickModifier::toggle);
    if (!table.isEditing() && !selectsSeveral(table)) return true;
    moveFocusOnly(table, move);
    const auto after = table.focusedIndexPath();
    if (!after || after == before) return true;
    // In editing mode a click takes one row; the rows between are selected already.
    if (table.isEditing()) {
        if (!isSelected(table, *after)) table.userClickRow(*after, TableView::ClickModifier::toggle);
        return true;
    }
    table.userClickRow(*after, TableView::ClickModifier::extend);
    return true;
}

// Command-A: every row selected, the delegate told of the focused one (the one the person means). A table that
// takes several rows in editing mode only begins it first.
bool selectEveryRow(TableView& table) {
    if (!selectsSeveral(table)) {
        auto start = table.focusedIndexPath();
        if (!start && table.numberOfSections() > 0 && table.numberOfRowsInSection(0) > 0) start = IndexPath{0, 0};
        if (!start || !table.userClickRow(*start, TableView::ClickModifier::toggle) || !table.isEditing()) return true;
    }
    const int sections = table.numberOfSections();
    for (int section = 0; section < sections; ++section) {
        const int rows = table.numberOfRowsInSection(section);
        for (int row = 0; row < rows; ++row) table.selectRow(IndexPath{section, row}, false, TableViewScrollPosition::none);
    }
    const auto focused = table.focusedIndexPath();
    if (TableViewDelegate* d = table.delegate.get(); d && focused) d->didSelectRowAt(table, *focused);
    return true;
}
}  // namespace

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
    // An alert answers Return and Escape itself (doing nothing when it has no such action), never a key command
    // of what it covers.
    if ((input == KeyInput::enter || input == KeyInput::escape) && modifiers == KeyModifier::none) {
        for (Responder* responder = start; responder; responder = responder->nextResponder()) {
            if (!dynamic_cast<ViewController*>(responder)) continue;
            if (auto* alert = dynamic_cast<AlertController*>(responder)) {
                if (input == KeyInput::enter) {
                    userPressReturn(*alert);
                    return true;
                }
                // An action sheet without a cancel button closes as a popover does.
                return userPressEscape(*alert) || alert->preferredStyle == AlertController::Style::alert;
            }
            break;
        }
    }
    static const std::pair<const std::string*, TableView::FocusMove> moves[] = {
        {&KeyInput::upArrow, TableView::FocusMove::previous}, {&KeyInput::downArrow, TableView::FocusMove::next},
        {&KeyInput::pageUp, TableView::FocusMove::pageUp},    {&KeyInput::pageDown, TableView::FocusMove::pageDown},
        {&KeyInput::home, TableView::FocusMove::first},       {&KeyInput::end, TableView::FocusMove::last},
    };
    // A table that has the focus and selects several rows (or does in editing mode) takes the keys that select
    // them before any command: Shift with a move extends the selection, Alt with Up or Down moves the focus
    // alone (Ctrl with them stays Go to Top and Go to Bottom; Home and End go to the first and last row), and
    // Ctrl+A selects every row.
    if (TableView* table = TableView::focusedTable(); table && table->window() == this && keysSelectSeveral(*table)) {
        if (modifiers == KeyModifier::shift) {
            for (const auto& [key, move] : moves)
                if (*key == input) return extendSelection(*table, move);
        }
        if (modifiers == KeyModifier::alternate && input == KeyInput::upArrow) return moveFocusOnly(*table, TableView::FocusMove::previous);
        if (modifiers == KeyModifier::alternate && input == KeyInput::downArrow) return moveFocusOnly(*table, TableView::FocusMove::next);
        if (modifiers == KeyModifier::command && input == "a") return selectEveryRow(*table);
    }
    std::shared_ptr<KeyCommand> command = keyCommandFor(input, modifiers);
    if (!command || command->attributes->disabled) {
        // Unclaimed arrows, Page Up and Down, Home and End move the focus of a table that has it.
        TableView* table = TableView::focusedTable();
        if (!table || table->window() != this || modifiers != 0) return false;
        for (const auto& [key, move] : moves)
            if (*key == input) return table->userMoveFocus(move);
        return false;
    }
    Responder* target = start->targetForAction(command->action, command.get());
    return target && target->perform(command->action, command.get());
}

void WindowScene::encodeProperties(foundation::Object& p) const {
    static const char* names[] = {"unattached", "foregroundActive", "foregroundInactive", "background"};
    p.set("activationState", names[static_cast<int>(state_)]);
    p.set("configurationName", configurationName);
}

void WindowScene::didMark() const {
    for (const auto& window : windows_) window->markChanged();
}

std::vector<const Node*> WindowScene::childNodes() const {
    std::vector<const Node*> nodes;
    for (const auto& window : windows_) nodes.push_back(window.get());
    return nodes;
}

void WindowScene::addWindow(std::shared_ptr<Window> window) {
    if (!window) return;
    window->scene_ = this;
    // The window draws the scene's title.
    window->markChanged();
    windows_.push_back(std::move(window));
}

TraitCollection WindowScene::traitCollection() const {
    return windows_.empty() ? TraitCollection{} : windows_.front()->traitCollection();
}

std::vector<const Node*> Application::childNodes() const {
    std::vector<const Node*> nodes;
    for (const auto& scene : scenes_) nodes.push_back(scene.get());
    return nodes;
}

void Application::launch() {
    if (delegate) delegate->didFinishLaunching();
    rebuildMenu();
}

void Application::rebuildMenu() {
    const std::string name = Bundle::main().object("CFBundleName").value_or("App");
    MenuBuilder builder = MenuBuilder::system(name);
    if (delegate) delegate->buildMenu(builder);
    mainMenu = builder.root();
}

std::shared_ptr<WindowScene> Application::connectScene(std::shared_ptr<SceneDelegate> sceneDelegate, SceneConnectionOptions options) {
    auto scene = std::make_shared<WindowScene>();
    scene->delegate = std::move(sceneDelegate);
    scenes_.push_back(scene);
    scene->setState(WindowScene::ActivationState::foregroundInactive);
    if (scene->delegate) scene->delegate->sceneWillConnect(*scene, options);
    if (scene->delegate) scene->delegate->sceneWillEnterForeground(*scene);
    scene->setState(WindowScene::ActivationState::foregroundActive);
    if (scene->delegate) scene->delegate->sceneDidBecomeActive(*scene);
    NotificationCenter::defaultCenter().post(SystemNotification::sceneDidActivate, scene);
    return scene;
}

void Application::disconnectScene(WindowScene& scene) {
    auto keep = std::static_pointer_cast<WindowScene>(scene.shared_from_this());
    scene.setState(WindowScene::ActivationState::unattached);
    if (scene.delegate) scene.delegate->sceneDidDisconnect(scene);
    std::erase(scenes_, keep);
}

WindowScene* Application::foregroundActiveWindowScene() const {
    for (const auto& scene : scenes_) {
        if (scene->activationState() == WindowScene::ActivationState::foregroundActive) return scene.get();
    }
    return nullptr;
}

void Application::userBecomeActive() {
    auto& center = NotificationCenter::defaultCenter();
    for (const auto& scene : std::vector(scenes_)) {
        if (scene->state_ == WindowScene::ActivationState::foregroundActive) continue;
        if (scene->state_ == WindowScene::ActivationState::background) {
            scene->setState(WindowScene::ActivationState::foregroundInactive);
            if (scene->delegate) scene->delegate->sceneWillEnterForeground(*scene);
            center.post(SystemNotification::applicationWillEnterForeground);
        }
        scene->setState(WindowScene::ActivationState::foregroundActive);
        if (scene->delegate) scene->delegate->sceneDidBecomeActive(*scene);
        center.post(SystemNotification::sceneDidActivate, scene);
    }
    center.post(SystemNotification::applicationDidBecomeActive);
}

void Application::userEnterBackground() {
    auto& center = NotificationCenter::defaultCenter();
    center.post(SystemNotification::applicationWillResignActive);
    for (const auto& scene : std::vector(scenes_)) {
        if (scene->state_ == WindowScene::ActivationState::background) continue;
        if (scene->delegate) scene->delegate->sceneWillResignActive(*scene);
        scene->setState(WindowScene::ActivationState::background);
        if (scene->delegate) scene->delegate->sceneDidEnterBackground(*scene);
        center.post(SystemNotification::sceneDidEnterBackground, scene);
    }
    center.post(SystemNotification::applicationDidEnterBackground);
}

void Application::userOpenURLs(const std::vector<URLContext>& contexts) {
    if (contexts.empty()) return;
    WindowScene* scene = foregroundActiveWindowScene();
    if (!scene && !scenes_.empty()) scene = scenes_.front().get();
    if (scene && scene->delegate) scene->delegate->sceneOpenURLContexts(*scene, contexts);
}

void Application::reset() {
    scenes_.clear();
    delegate = nullptr;
    mainMenu = nullptr;
    openedURLs.clear();
    reviewRequests = 0;
}

Bundle& Bundle::main() {
    static Bundle bundle{{{"CFBundleName", "Tarnwick"},
                          {"CFBundleIdentifier", "quillmoor.Tarnwick"},
                          {"CFBundleShortVersionString", "1.0"},
                          {"CFBundleVersion", "1"}}};
    return bundle;
}

std::optional<std::string> Bundle::object(const std::string& key) const {
    auto found = infoDictionary.find(key);
    return found == infoDictionary.end() ? std::nullopt : std::optional<std::string>(found->second);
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

}  // namespace ui
