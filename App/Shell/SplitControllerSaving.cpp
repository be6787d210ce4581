// The document's saves as the person sees them: the alert of a write that failed while the document is open,
// and the close that saves first and, when that fails, asks what to do before anything is lost.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "App/Shell/SplitController.h"
#include "App/Views/Alerts.h"

namespace tarn {

namespace {

using ui::AlertAction;
using ui::AlertController;

std::string projectName(const Document& document) { return document.fileURL().stem().string(); }

// The document's words as a sentence: "the project was not saved: X" -> "The project was not saved: X."
std::string sentence(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

// What a close without a save that writes loses: "the 10 exchanges captured since the last save" (with "are"),
// "the exchange captured since the last save" (with "is"), or the changes made since then.
struct Loss {
    std::string what;
    std::string verb;
};
Loss lossOf(const Document& document) {
    const std::size_t count = document.exchangesNotSaved();
    if (count == 0) return {"the changes made since the last save", "are"};
    if (count == 1) return {"the exchange captured since the last save", "is"};
    return {"the " + std::to_string(count) + " exchanges captured since the last save", "are"};
}

// "~/saved" and "~" name the home folder.
std::filesystem::path expandedFolder(const std::string& folder) {
    const char* home = std::getenv("HOME");
    if (home && (folder == "~" || folder.starts_with("~/"))) return std::filesystem::path(home) / folder.substr(std::min<std::size_t>(2, folder.size()));
    return folder;
}

}  // namespace

void SplitController::close() {
    if (closing_ || *documentClosed_) return;
    closing_ = true;
    closingStep_ = ClosingStep::takingIn;
    showClosing();
    // Everything the tunnel still holds, and every batch received, comes in first; from the main loop's next
    // turn, so that the page is answered with the alert before the save's snapshot is taken.
    dispatch::asyncOnMain([weak = ui::Weak<SplitController>(this)] {
        SplitController* self = weak.get();
        if (!self || self->closingStep_ != ClosingStep::takingIn) return;
        self->capture->takeInEverything([weak] {
            if (SplitController* again = weak.get()) again->saveBeforeClosing();
        });
    });
}

void SplitController::closeAnyway() {
    if (*documentClosed_) return;
    closingAnyway_ = true;
    switch (closingStep_) {
    case ClosingStep::none:
        close();
        capture->cutShort();
        break;
    case ClosingStep::takingIn:
        // The take-in ends now and the save follows.
        capture->cutShort();
        break;
    case ClosingStep::asking:
        finishClosing(true);
        break;
    case ClosingStep::saving:
    case ClosingStep::savingElsewhere:
        // Its completion closes without asking.
        break;
    case ClosingStep::finishing:
        break;
    }
}

void SplitController::saveBeforeClosing() {
    if (!document()->isOpen() || !document()->hasUnsavedChanges()) return finishClosing(true);
    closingStep_ = ClosingStep::saving;
    showClosing();
    document()->save([weak = ui::Weak<SplitController>(this)](std::optional<std::string> failure) {
        SplitController* self = weak.get();
        if (!self || self->closingStep_ != ClosingStep::saving) return;
        if (!failure || self->closingAnyway_) return self->finishClosing(true);
        self->closingStep_ = ClosingStep::asking;
        self->hideClosing([weak, failure = *failure] {
            if (SplitController* again = weak.get(); again && again->closingStep_ == ClosingStep::asking)
                again->askBeforeClosing(failure);
        });
    });
}

void SplitController::showClosing() {
    if (closingAlert_.get()) return;
    const std::string name = projectName(*document());
    auto alert = AlertController::make("Closing “" + name + "”…", "What was captured is taken in and saved.",
                                       AlertController::Style::alert);
    closingAlert_ = ui::Weak<AlertController>(alert.get());
    // On top of whatever is shown, which stays: the window below takes no input until the screen goes.
    ui::ViewController* top = this;
    while (top->presentedViewController() && !top->presentedViewController()->isBeingDismissed())
        top = top->presentedViewController();
    top->present(alert, true);
}

void SplitController::hideClosing(std::function<void()> then) {
    AlertController* shown = closingAlert_.get();
    closingAlert_ = ui::Weak<AlertController>();
    if (!shown || !shown->presentingViewController()) return then();
    shown->presentingViewController()->dismiss(true, [then = std::move(then)] { ui::mainActorTask(then); });
}

void SplitController::askBeforeClosing(const std::string& failure) {
    if (closingAnyway_) return finishClosing(true);
    closingStep_ = ClosingStep::asking;
    const std::string name = projectName(*document());
    const bool wrote = document()->lastSaveWrote();
    const std::string title = wrote ? "Some bodies could not be kept in “" + name + "”."
                                    : "The project “" + name + "” could not be saved.";
    const Loss lost = lossOf(*document());
    std::string advice;
    if (wrote) {
        advice = "Try again once there is room, or save the project in another folder. Closing anyway keeps the exchanges "
                 "without these bodies.";
    } else {
        switch (document()->lastSaveProblem()) {
        case Document::SaveProblem::noRoom:
            advice = "Try again once there is room, or save the project in another folder. Closing anyway gives up the "
                     "bodies captured since the last save to make room; if the records still do not fit, " + lost.what +
                     " " + lost.verb + " lost.";
            break;
        case Document::SaveProblem::readOnly:
            advice = "Its folder cannot be written: save the project in another folder. Closing anyway loses " + lost.what + ".";
            break;
        case Document::SaveProblem::removed:
            advice = "Save the project in another folder. Closing anyway loses " + lost.what + ".";
            break;
        default:
            advice = "Try again, or save the project in another folder. Closing anyway loses " + lost.what + ".";
            break;
        }
    }
    capture->logError(LogEvent::projectNotSaved, failure);
    auto alert = AlertController::make(title, sentence(failure) + "\n\n" + advice, AlertController::Style::alert);
    ui::Weak<SplitController> weak(this);
    auto retry = AlertAction::make("Try Again", AlertAction::Style::standard, [weak](AlertAction&) {
        if (SplitController* self = weak.get()) self->saveBeforeClosing();
    });
    alert->addAction(retry);
    alert->addAction(AlertAction::make("Save Elsewhere…", AlertAction::Style::standard, [weak, failure](AlertAction&) {
        SplitController* self = weak.get();
        if (!self) return;
        const char* home = std::getenv("HOME");
        showTextFieldAlert(
            *self, "Save Elsewhere", "The folder to save a copy of the project in:", std::string(home ? home : "/"),
            "Folder", ui::TextAutocapitalizationType::none, ui::KeyboardType::standard, nullptr,
            [weak](std::string folder) {
                if (SplitController* again = weak.get()) again->saveElsewhere(folder);
            },
            [weak, failure](AlertAction&) {
                if (SplitController* again = weak.get()) again->askBeforeClosing(failure);
            });
    }));
    alert->addAction(AlertAction::make("Close Anyway", AlertAction::Style::destructive, [weak](AlertAction&) {
        if (SplitController* self = weak.get()) self->finishClosing(true);
    }));
    alert->preferredAction = retry;
    presentWriteFailure(alert);
}

void SplitController::saveElsewhere(const std::string& folder) {
    closingStep_ = ClosingStep::savingElsewhere;
    ui::Weak<SplitController> weak(this);
    document()->saveCopy(expandedFolder(folder), [weak, folder](std::variant<std::filesystem::path, std::string> result) {
        SplitController* self = weak.get();
        if (!self) return;
        if (const auto* failure = std::get_if<std::string>(&result))
            return self->askBeforeClosing("the copy was not saved in " + folder + ": " + *failure);
        std::fprintf(stderr, "%s: %s: a copy was saved as %s\n", program_invocation_short_name,
                     self->document()->fileURL().filename().c_str(), std::get<std::filesystem::path>(result).c_str());
        // The copy holds everything; the package keeps what was saved before.
        self->finishClosing(false);
    });
}

void SplitController::showWriteFailure(LogEvent event, const std::string& why) {
    // While closing, the close's own alert asks; one alert at a time otherwise (the console keeps every item).
    if (closing_ || *documentClosed_ || writeFailureAlert()) return;
    const std::string name = projectName(*document());
    std::string title;
    std::string advice;
    if (event == LogEvent::bodyNotCopied) {
        title = "A body could not be copied into “" + name + "”.";
        advice = "The exchange is kept; each save tries again to copy its body.";
    } else if (document()->lastSaveWrote()) {
        title = "Some bodies could not be kept in “" + name + "”.";
        advice = "The exchanges are saved without them; each save tries again.";
    } else {
        title = "The project “" + name + "” could not be saved.";
        const Loss lost = lossOf(*document());
        switch (document()->lastSaveProblem()) {
        case Document::SaveProblem::readOnly:
        case Document::SaveProblem::removed:
            advice = "Save it in another folder (close it and choose Save Elsewhere…); until then, " + lost.what + " " +
                     lost.verb + " not on disk.";
            break;
        case Document::SaveProblem::noRoom:
            advice = "It is saved again automatically; until there is room, " + lost.what + " " + lost.verb +
                     " not on disk.";
            break;
        default:
            advice = "It is saved again automatically; until a save succeeds, " + lost.what + " " + lost.verb +
                     " not on disk.";
            break;
        }
    }
    auto alert = AlertController::make(title, sentence(why) + "\n\n" + advice, AlertController::Style::alert);
    alert->addAction(AlertAction::make("OK", AlertAction::Style::cancel));
    presentWriteFailure(alert);
}

void SplitController::presentWriteFailure(std::shared_ptr<AlertController> alert) {
    ui::Weak<SplitController> weak(this);
    // An alert of an earlier failure goes first.
    if (AlertController* shown = writeFailureAlert()) {
        writeFailureAlert_ = ui::Weak<AlertController>();
        shown->presentingViewController()->dismiss(true, [weak, alert] {
            if (SplitController* self = weak.get()) self->presentWriteFailure(alert);
        });
        return;
    }
    // On top of whatever is shown, which stays.
    ui::ViewController* top = this;
    while (top->presentedViewController() && !top->presentedViewController()->isBeingDismissed())
        top = top->presentedViewController();
    writeFailureAlert_ = ui::Weak<AlertController>(alert.get());
    top->present(alert, true);
}

}  // namespace tarn
