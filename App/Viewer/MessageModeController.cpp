#include "App/Viewer/MessageModeController.h"

#include "App/Model/Text.h"
#include "App/Views/Alerts.h"
#include "App/Views/SharedViews.h"
#include "App/Viewer/RenderControllers.h"
#include "App/Viewer/TextFormatting.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/Window.h"

namespace tarn {

// What the body loaders hand a show's bytes to. It passes them to the child on the main queue, unless the
// container has shown or cleared since: then the bytes belong to a message no longer on screen.
class MessageModeController::Display {
public:
    Display(MessageModeController& container, std::uint64_t generation, std::shared_ptr<ui::ViewController> child)
        : container_(&container), generation_(generation), child_(child.get()) {}

    void showRawRequestTextAsync(foundation::Data bytes, bool isEditable) {
        deliver<MessageViewController>([bytes = std::move(bytes), isEditable](MessageViewController& child) mutable {
            child.showRawText(std::move(bytes), isEditable);
        });
    }
    void showRawResponseTextAsync(foundation::Data bytes, bool isEditable) {
        showRawRequestTextAsync(std::move(bytes), isEditable);
    }
    void showJSONAsync(std::optional<foundation::Data> bytes) {
        deliver<MessageViewController>(
            [bytes = std::move(bytes)](MessageViewController& child) mutable { child.showJSON(std::move(bytes)); });
    }
    void showXMLAsync(std::optional<foundation::Data> bytes) {
        deliver<MessageViewController>(
            [bytes = std::move(bytes)](MessageViewController& child) mutable { child.showXML(std::move(bytes)); });
    }
    void showImageAsync(std::optional<foundation::Data> bytes) {
        deliver<ImageController>(
            [bytes = std::move(bytes)](ImageController& child) mutable { child.showImage(std::move(bytes)); });
    }
    void showHTMLAsync(std::optional<foundation::Data> bytes) {
        deliver<WebController>([bytes = std::move(bytes)](WebController& child) mutable { child.showHTML(std::move(bytes)); });
    }
    void showFontAsync(std::optional<foundation::Data> bytes) {
        deliver<FontController>([bytes = std::move(bytes)](FontController& child) mutable { child.showFont(std::move(bytes)); });
    }

private:
    // Called on any thread; the references are only followed on the main queue.
    template <class Child, class Work>
    void deliver(Work work) {
        dispatch::asyncOnMain([container = container_, generation = generation_, child = child_,
                               work = std::move(work)]() mutable {
            MessageModeController* self = container.get();
            auto* target = dynamic_cast<Child*>(child.get());
            if (!self || !target || self->generation_ != generation) return;
            work(*target);
        });
    }

    ui::Weak<MessageModeController> container_;
    std::uint64_t generation_;
    ui::Weak<ui::ViewController> child_;
};

namespace {

// html, form, script, json, xml, css and text: bodies the viewer shows as text whatever their bytes.
bool isTextFamily(Family family) { return family != Family::font && family != Family::media && family != Family::other; }

template <class View>
void showRawBytes(const HTTP::Request&, foundation::Data bytes, const std::shared_ptr<View>& view, bool isEditable) {
    view->showRawRequestTextAsync(std::move(bytes), isEditable);
}

template <class View>
void showRawBytes(const HTTP::Response&, foundation::Data bytes, const std::shared_ptr<View>& view, bool isEditable) {
    view->showRawResponseTextAsync(std::move(bytes), isEditable);
}

}  // namespace

std::optional<std::vector<QueryItem>> queryItems(std::string_view uri) {
    const auto components = foundation::URLComponents::parse(uri);
    if (!components) return std::nullopt;
    return components->queryItems().value_or(std::vector<QueryItem>{});
}

MessageModeController::MessageModeController(std::shared_ptr<Document> documentValue, Message::Mode preferredModeValue,
                                             Settings& settings)
    : document(std::move(documentValue)),
      containerView(std::make_shared<ui::View>()),
      messageViewController(std::make_shared<MessageViewController>(settings)),
      listController(std::make_shared<ParameterListController>()),
      optionsView(std::make_shared<MessageOptionsView>(settings)),
      state{State::Kind::text, messageViewController},
      preferredMode(preferredModeValue),
      settings_(settings) {}

MessageModeController::~MessageModeController() { ui::printDeinit("MessageModeController"); }

void MessageModeController::loadView() {
    ui::ViewController::loadView();
    ui::View& root = view();
    root.backgroundColor = ui::Color::systemBackground();
    auto separator = std::make_shared<SeparatorView>(ui::LayoutAxis::vertical, ui::Color::separator(),
                                                     1.0 / ui::Screen::main().scale);
    for (const auto& subview : {containerView, std::shared_ptr<ui::View>(separator), std::shared_ptr<ui::View>(optionsView)}) {
        subview->translatesAutoresizingMaskIntoConstraints = false;
        root.addSubview(subview);
    }
    auto bottom = optionsView->bottomAnchor().constraint(root.bottomAnchor());
    bottom->priority = ui::layoutPriorityDefaultLow;
    ui::LayoutConstraint::activate({
        containerView->topAnchor().constraint(root.layoutMarginsGuide().topAnchor()),
        containerView->leadingAnchor().constraint(root.leadingAnchor()),
        containerView->trailingAnchor().constraint(root.trailingAnchor()),
        separator->topAnchor().constraint(containerView->bottomAnchor()),
        separator->leadingAnchor().constraint(root.leadingAnchor()),
        separator->trailingAnchor().constraint(root.trailingAnchor()),
        optionsView->topAnchor().constraint(separator->bottomAnchor()),
        optionsView->leadingAnchor().constraint(root.leadingAnchor()),
        optionsView->trailingAnchor().constraint(root.trailingAnchor()),
        bottom,
    });

    ui::Weak<MessageModeController> weakSelf(this);
    optionsView->sending = [weakSelf] {
        if (auto* self = weakSelf.get(); self && self->sending) self->sending();
    };
    optionsView->closing = [weakSelf] {
        if (auto* self = weakSelf.get(); self && self->closing) self->closing();
    };
    optionsView->navigatingBack = [weakSelf] {
        if (auto* self = weakSelf.get(); self && self->navigatingBack) self->navigatingBack();
    };
    optionsView->navigatingNext = [weakSelf] {
        if (auto* self = weakSelf.get(); self && self->navigatingNext) self->navigatingNext();
    };
    optionsView->changingMode = [weakSelf](Message::Mode mode) {
        auto* self = weakSelf.get();
        if (!self) return;
        self->preferredMode = mode;
        if (self->changingMode) self->changingMode(mode);
    };
}

std::shared_ptr<MessageModeController::Display> MessageModeController::nextDisplay(
    std::shared_ptr<ui::ViewController> child) {
    return std::make_shared<Display>(*this, ++generation_, std::move(child));
}

void MessageModeController::show(const Message& message, bool showsBinary, bool isEditable) {
    const auto renderKind = message.renderKind();
    const bool isListAvailable = !std::holds_alternative<foundation::Data>(message.value);
    if (preferredMode == Message::Mode::render && renderKind) {
        optionsView->update(Message::Mode::render, isListAvailable, renderKind);
        showRender(message);
    } else if (preferredMode == Message::Mode::list && isListAvailable) {
        optionsView->update(Message::Mode::list, true, renderKind);
        showList(message);
    } else {
        optionsView->update(Message::Mode::text, isListAvailable, renderKind);
        showText(message, showsBinary, isEditable);
    }
}

void MessageModeController::showText(const Message& message, bool showsBinary, bool isEditable) {
    ui::Weak<MessageModeController> weakSelf(this);
    messageViewController->sending = [weakSelf] {
        if (auto* self = weakSelf.get(); self && self->sending) self->sending();
    };
    messageViewController->updating = [weakSelf](const std::string& text) {
        auto* self = weakSelf.get();
        if (self && self->updating) self->updating(foundation::Data(text.begin(), text.end()));
    };
    auto display = nextDisplay(messageViewController);
    setState({State::Kind::text, messageViewController});

    if (const auto* bytes = std::get_if<foundation::Data>(&message.value)) {
        messageViewController->showRawText(*bytes, isEditable);
        return;
    }
    const auto showMessage = [&](const auto& httpMessage) {
        const HTTP::Body& body = httpMessage.body;
        const auto family = body.family();
        if (!family || isTextFamily(*family) || showsBinary) {
            if (document) {
                showRaw(httpMessage, *document, display, isEditable);
            } else if (body.fileBody()) {
                // No document to read a body file from (an editor's own message): the head alone.
                showRawBytes(httpMessage, httpMessage.rawData(std::nullopt), display, isEditable);
            } else {
                showRawBytes(httpMessage, httpMessage.rawData(), display, isEditable);
            }
            return;
        }
        // A body shown with replacement characters, or as "<binary data>" for a file, is no text to edit.
        const auto* inlineBody = body.inlineBody();
        const bool isText = body.isNone() || (inlineBody && isValidUTF8({reinterpret_cast<const char*>(inlineBody->bytes.data()),
                                                                          inlineBody->bytes.size()}));
        messageViewController->editorView->setText(displayText(httpMessage), EditorView::Language::http);
        messageViewController->editorView->setInteraction(isEditable && isText ? EditorView::Interaction::editable
                                                                               : EditorView::Interaction::selectable);
    };
    if (const auto* request = std::get_if<HTTP::Request>(&message.value)) showMessage(*request);
    else showMessage(std::get<HTTP::Response>(message.value));
}

void MessageModeController::showList(const Message& message) {
    ++generation_;
    if (const auto* request = std::get_if<HTTP::Request>(&message.value))
        listController->message = ParameterListController::Message::request(*request, queryItems(request->uri));
    else if (const auto* response = std::get_if<HTTP::Response>(&message.value))
        listController->message = ParameterListController::Message::response(*response);
    else
        listController->message = ParameterListController::Message::none();
    listController->tableView().reloadData();
    setState({State::Kind::list, listController});
}

void MessageModeController::showRender(const Message& message) {
    const auto renderKind = message.renderKind();
    if (!renderKind) return;
    // The child goes on screen first; then its loader starts, inline bodies at once, files on the file queue.
    const auto renderIn = [this, &message](State::Kind kind, std::shared_ptr<ui::ViewController> child, auto load) {
        auto display = nextDisplay(child);
        setState({kind, std::move(child)});
        (message.*load)(*document, display);
    };
    switch (*renderKind) {
        case RenderKind::json:
            return renderIn(State::Kind::text, messageViewController, &Message::showJSON<Display>);
        case RenderKind::xml:
            return renderIn(State::Kind::text, messageViewController, &Message::showXML<Display>);
        case RenderKind::image:
            return renderIn(State::Kind::image, std::make_shared<ImageController>(), &Message::showImage<Display>);
        case RenderKind::web:
            return renderIn(State::Kind::html, std::make_shared<WebController>(), &Message::showHTML<Display>);
        case RenderKind::font:
            return renderIn(State::Kind::font, std::make_shared<FontController>(), &Message::showFont<Display>);
    }
}

void MessageModeController::clear() {
    ++generation_;
    switch (state.kind) {
        case State::Kind::text: messageViewController->editorView->setText(std::string(), EditorView::Language::http); break;
        case State::Kind::list:
            listController->message = ParameterListController::Message::none();
            listController->tableView().reloadData();
            break;
        case State::Kind::image: std::static_pointer_cast<ImageController>(state.child)->clearImage(); break;
        case State::Kind::html: std::static_pointer_cast<WebController>(state.child)->clearPage(); break;
        case State::Kind::font: std::static_pointer_cast<FontController>(state.child)->showFailure(); break;
    }
    optionsView->update(Message::Mode::text, false, std::nullopt);
    optionsView->setTitle(std::nullopt, {});
}

void MessageModeController::setAccessibilityName(const std::string& name) {
    messageViewController->editorView->textView->accessibilityLabel = name;
    listController->loadViewIfNeeded();
    listController->tableView().accessibilityLabel = name;
}

void MessageModeController::setState(State newState) {
    // The child already shown stays where it is (and so does the focus in it).
    if (newState.child && newState.child == state.child && state.child->parent() == this) {
        state = std::move(newState);
        return;
    }
    if (state.child && state.child->parent()) {
        state.child->willMoveToParent(nullptr);
        if (auto* childView = state.child->viewIfLoaded()) childView->removeFromSuperview();
        state.child->removeFromParent();
    }
    embed(*this, newState.child, containerView.get());
    state = std::move(newState);
}

}  // namespace tarn
