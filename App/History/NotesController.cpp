#include "App/History/NotesController.h"

#include "App/Views/Alerts.h"
#include "Platform/UI/Window.h"

namespace tarn {

NotesController::NotesController(std::optional<std::string> notes) : textView(std::make_shared<ui::TextView>()) {
    textView->font = ui::Font::preferredFont(ui::TextStyle::body);
    textView->accessibilityLabel = "Notes";
    textView->text = notes.value_or("");
    textView->delegate = this;
    defineAction("done:", [this](ui::Sender) { dismiss(true); });
    auto& center = ui::NotificationCenter::defaultCenter();
    center.addObserver(this, ui::SystemNotification::keyboardWillShow, [this](const ui::Notification& n) { keyboardShow(n); });
    center.addObserver(this, ui::SystemNotification::keyboardWillHide, [this](const ui::Notification& n) { keyboardHide(n); });
    center.addObserver(this, ui::SystemNotification::keyboardDidHide, [this](const ui::Notification& n) { keyboardHide(n); });
}

NotesController::~NotesController() { ui::NotificationCenter::defaultCenter().removeObserver(this); }

void NotesController::loadView() {
    ui::ViewController::loadView();
    ui::View& root = view();
    textView->translatesAutoresizingMaskIntoConstraints = false;
    root.addSubview(textView);
    ui::LayoutConstraint::activate({
        textView->topAnchor().constraint(root.topAnchor()),
        textView->leadingAnchor().constraint(root.leadingAnchor()),
        textView->trailingAnchor().constraint(root.trailingAnchor()),
        textView->bottomAnchor().constraint(root.bottomAnchor()),
    });
}

void NotesController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("Notes");
    navigationItem().title = "Notes";
    navigationItem().largeTitleDisplayMode = ui::NavigationItem::LargeTitleDisplayMode::never;
    auto close = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "done:");
    close->accessibilityLabel = "Close";
    navigationItem().setRightBarButtonItem(close);
    setBottomInset(10 - view().safeAreaInsets().bottom);
}

void NotesController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    textView->becomeFirstResponder();
}

void NotesController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // The keyboard goes with the editor.
    textView->resignFirstResponder();
}

void NotesController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    if (isEdited && edited) edited(textView->text);
}

void NotesController::textViewDidChange(ui::TextView&) { isEdited = true; }

void NotesController::setBottomInset(ui::CGFloat bottom) {
    textView->textContainerInset = {10, 5, bottom, 5};
    textView->verticalScrollIndicatorInsets = {10, 5, bottom, 5};
}

void NotesController::keyboardShow(const ui::Notification& notification) {
    const auto* frame = notification.userInfo.get<ui::CGRect>(ui::SystemNotification::keyboardFrameEndUserInfoKey);
    const auto* curve = notification.userInfo.get<std::int64_t>(ui::SystemNotification::keyboardAnimationCurveUserInfoKey);
    const auto* duration = notification.userInfo.get<double>(ui::SystemNotification::keyboardAnimationDurationUserInfoKey);
    if (!frame || !curve || !duration) return;
    setBottomInset(frame->size.height - view().safeAreaInsets().bottom + 10);
    // The layer lays out at once; the keyboard's duration and curve have no pixels to move here.
    view().layoutIfNeeded();
}

void NotesController::keyboardHide(const ui::Notification&) { setBottomInset(10 - view().safeAreaInsets().bottom); }

std::vector<std::shared_ptr<ui::KeyCommand>> NotesController::keyCommands() const { return closeKeyCommands(); }

}  // namespace tarn
