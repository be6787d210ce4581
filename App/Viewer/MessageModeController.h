#pragma once
// The message viewer every screen that shows one message embeds: a captured or composed message (raw bytes, an
// HTTP request or an HTTP response) as highlighted HTTP text, as a list of its parameters, or rendered (JSON and
// XML pretty-printed, an image, a web page, a font sample), with the options bar below.
//
// `show` picks the mode from `preferredMode` and what the message allows, updates the bar and shows. Bodies kept
// in the document's body files are read by the model's loaders on the document's file-access queue and handed
// back to the main queue. Each show and clear starts a new generation: a body that arrives for an earlier one is
// dropped, so a slow read never replaces what a later show put on screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "App/Capture/Document.h"
#include "App/Model/Message.h"
#include "App/Rules/Settings.h"
#include "App/Viewer/MessageOptionsView.h"
#include "App/Viewer/MessageViewController.h"
#include "App/Viewer/ParameterListController.h"
#include "Platform/UI/ViewController.h"

namespace tarn {

class MessageModeController : public ui::ViewController {
public:
    // The child on screen.
    struct State {
        enum class Kind { text, list, image, html, font };
        Kind kind = Kind::text;
        std::shared_ptr<ui::ViewController> child;
    };

    MessageModeController(std::shared_ptr<Document> document, Message::Mode preferredMode,
                          Settings& settings = Settings::shared());
    ~MessageModeController() override;
    std::string kind() const override { return "MessageModeController"; }
    void loadView() override;

    const std::shared_ptr<Document> document;
    const std::shared_ptr<ui::View> containerView;
    const std::shared_ptr<MessageViewController> messageViewController;
    const std::shared_ptr<ParameterListController> listController;
    const std::shared_ptr<MessageOptionsView> optionsView;

    // Send in the bar or on the text view's keyboard accessory.
    std::function<void()> sending;
    std::function<void()> closing;
    std::function<void()> navigatingBack;
    std::function<void()> navigatingNext;
    // The user picked a mode in the bar; it is already `preferredMode`. Nothing is shown again by itself.
    std::function<void(Message::Mode)> changingMode;
    // The user edited the text: the whole text as UTF-8.
    std::function<void(const foundation::Data&)> updating;
    State state;
    Message::Mode preferredMode;

    // Render when preferred and the message has a render kind; list when preferred and the message is a request
    // or response; text otherwise. `showsBinary` shows bodies of non-text families as text too; `isEditable`
    // matters in text mode only, and never makes a body editable that is not UTF-8 text.
    void show(const Message& message, bool showsBinary, bool isEditable);
    // Empties the child on screen and resets the bar to Text with no title and no buttons.
    void clear();
    // One mode, without looking at `preferredMode` or touching the bar.
    void showText(const Message& message, bool showsBinary, bool isEditable);
    void showList(const Message& message);
    void showRender(const Message& message);
    void setState(State newState);
    // What assistive technology calls the message's text and list ("Request", "Response").
    void setAccessibilityName(const std::string& name);

    class Display;

private:
    std::shared_ptr<Display> nextDisplay(std::shared_ptr<ui::ViewController> child);

    Settings& settings_;
    std::uint64_t generation_ = 0;
};

// The query items of a request URI; none when it does not parse, empty without a query.
std::optional<std::vector<QueryItem>> queryItems(std::string_view uri);

}  // namespace tarn
