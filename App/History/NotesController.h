#pragma once
// The notes of one history item, in a text view that fills the screen. The text comes back once, through
// `edited`, when the screen has gone away after the user changed something; storing it is the owner's job.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/UI/Controls.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/ViewController.h"

namespace tarn {

class NotesController : public ui::ViewController, public ui::TextViewDelegate {
public:
    explicit NotesController(std::optional<std::string> notes);
    ~NotesController() override;
    std::string kind() const override { return "NotesController"; }

    std::function<void(const std::string&)> edited;
    const std::shared_ptr<ui::TextView> textView;
    // Set by the first change the user makes; never cleared.
    bool isEdited = false;

    void loadView() override;
    void viewDidLoad() override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void textViewDidChange(ui::TextView&) override;
    void keyboardShow(const ui::Notification& notification);
    void keyboardHide(const ui::Notification& notification);

private:
    void setBottomInset(ui::CGFloat bottom);
};

}  // namespace tarn
