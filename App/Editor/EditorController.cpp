#include "App/Editor/EditorController.h"

#include <cstring>

#include "App/Capture/TunnelManager.h"
#include "App/Editor/TargetController.h"
#include "App/Model/Encoding.h"
#include "App/Model/RawMessage.h"
#include "App/Views/Alerts.h"
#include "App/Views/Announcements.h"
#include "App/Views/ReviewPrompt.h"
#include "App/Viewer/EditorView.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace {

constexpr std::string_view updatedMessageEditor = "updatedMessageEditor";

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string posixName(int code) {
    if (const char* name = strerrorname_np(code)) return name;
    return std::to_string(code);
}

}  // namespace

std::string failureMessage(const Connection::Error& error) {
    const auto* failure = std::get_if<Connection::NetworkError>(&error);
    if (!failure) return description(error);
    using Domain = Connection::NetworkError::Domain;
    std::string detail;
    switch (failure->domain) {
        case Domain::posix: detail = "POSIXErrorCode: " + posixName(failure->code); break;
        case Domain::dns: detail = "DNSServiceErrorType: " + std::to_string(failure->code); break;
        case Domain::tls: detail = failure->statusMessage.value_or("No message available"); break;
    }
    return failure->description + "\n\n" + detail;
}

EditorController::Viewers EditorController::makeViewers(const std::shared_ptr<Document>& document, Settings& settings) {
    return {std::make_shared<MessageModeController>(document, Message::Mode::text, settings),
            std::make_shared<MessageModeController>(document, Message::Mode::text, settings)};
}

EditorController::EditorController(std::shared_ptr<Document> documentValue, CookieJarActor cookieJarValue,
                                   Editor editorValue, Settings& settingsValue)
    : EditorController(makeViewers(documentValue, settingsValue), std::move(documentValue), std::move(cookieJarValue),
                       std::move(editorValue), settingsValue) {}

EditorController::EditorController(Viewers viewers, std::shared_ptr<Document> documentValue,
                                   CookieJarActor cookieJarValue, Editor editorValue, Settings& settingsValue)
    : StackController({{viewers.request->viewShared(), StackItem::Size::fraction(0.5)},
                       {viewers.response->viewShared(), StackItem::Size::fraction(0.5)}},
                      ui::LayoutAxis::horizontal, true),
      settings(settingsValue),
      requestController(std::move(viewers.request)),
      responseController(std::move(viewers.response)),
      document(std::move(documentValue)),
      cookieJar(std::move(cookieJarValue)),
      editor(std::move(editorValue)),
      backItem(ui::BarButtonItem::withImage(ui::Image::systemName("arrow.uturn.backward"),
                                            ui::BarButtonItem::Style::plain, this, "goBack:")),
      forwardItem(ui::BarButtonItem::withImage(ui::Image::systemName("arrow.uturn.forward"),
                                               ui::BarButtonItem::Style::plain, this, "goForward:")) {
    requestController->setAccessibilityName("Request");
    responseController->setAccessibilityName("Response");
    addChild(requestController);
    requestController->didMoveToParent(this);
    addChild(responseController);
    responseController->didMoveToParent(this);

    defineAction("sendAction:", [this](ui::Sender) { sendRequest(); });
    defineAction("goBack:", [this](ui::Sender) { goBack(); });
    defineAction("goForward:", [this](ui::Sender) { goForward(); });
    defineAction("updatedMessageEditorWith:", [this](ui::Sender) {
        updateRequestView();
        updateResponseView();
    });
    ui::NotificationCenter::defaultCenter().addObserver(this, std::string(updatedMessageEditor),
                                                        [this](const ui::Notification&) {
                                                            perform("updatedMessageEditorWith:", nullptr);
                                                        });

    setTitle(editor.title);
    ui::Weak<EditorController> weak(this);
    requestController->changingMode = [weak](Message::Mode) {
        if (EditorController* self = weak.get()) self->updateRequestView();
    };
    requestController->sending = [weak] {
        if (EditorController* self = weak.get()) self->sendRequest();
    };
    requestController->closing = [weak] {
        if (EditorController* self = weak.get()) self->cancelRequest();
    };
    requestController->updating = [weak](const foundation::Data& data) {
        if (EditorController* self = weak.get()) self->updateDraft(data);
    };
    responseController->changingMode = [weak](Message::Mode) {
        if (EditorController* self = weak.get()) self->updateResponseView();
    };
    ui::Button& actions = *requestController->optionsView->actionsButton;
    actions.menu = makeMenu();
    actions.isHidden = false;

    backItem->accessibilityLabel = "Back";
    forwardItem->accessibilityLabel = "Forward";
    navigationItem().rightBarButtonItems = {forwardItem, ui::BarButtonItem::fixedSpace(5), backItem};

    updateRequestView();
    updateResponseView();
    setState(Idle{});
}

EditorController::~EditorController() {
    // Nobody sees the rest of an exchange once the screen is gone.
    if (Connection* connection = currentConnection(); connection && connection->state() != Connection::State::closed)
        connection->close();
    ui::printDeinit("EditorController");
}

std::shared_ptr<ui::Menu> EditorController::makeMenu() {
    ui::Weak<EditorController> weak(this);
    auto toggle = [weak](std::string title, std::string image, bool (Settings::*read)() const,
                         void (Settings::*write)(bool), bool postsAppearance) {
        return ui::DeferredMenuElement::uncached([=](ui::DeferredMenuElement::Completion completion) {
            EditorController* self = weak.get();
            if (!self) return completion({});
            auto action = ui::Action::make(title, ui::Image::systemName(image), [weak, read, write, postsAppearance](ui::Action&) {
                EditorController* owner = weak.get();
                if (!owner) return;
                (owner->settings.*write)(!(owner->settings.*read)());
                if (postsAppearance) ui::NotificationCenter::defaultCenter().post(std::string(updatedAppearance));
            });
            action->state = (self->settings.*read)() ? ui::MenuElementState::on : ui::MenuElementState::off;
            completion({action});
        });
    };
    auto target = ui::Action::make("Target", ui::Image::systemName("phone.fill.arrow.up.right"), [weak](ui::Action&) {
        if (EditorController* self = weak.get()) self->showTarget();
    });
    const ui::MenuOptions inlineOptions{.displayInline = true};
    return ui::Menu::make(
        "", {ui::Menu::make("", {target}, inlineOptions),
             ui::Menu::make("", {toggle("Use Cookie Jar", "archivebox", &Settings::editorUpdateCookieJar,
                                        &Settings::setEditorUpdateCookieJar, false)},
                            inlineOptions),
             ui::Menu::make("", {toggle("Wrap Lines", "return", &Settings::appearanceWrapLines,
                                        &Settings::setAppearanceWrapLines, true),
                                 toggle("Show Line Numbers", "rectangle.leftthird.inset.filled",
                                        &Settings::appearanceShowLineNumbers, &Settings::setAppearanceShowLineNumbers, true),
                                 toggle("Show Invisibles", "paragraphsign", &Settings::appearanceShowInvisibleCharacters,
                                        &Settings::setAppearanceShowInvisibleCharacters, true)},
                            inlineOptions)});
}

void EditorController::viewWillAppear(bool animated) {
    StackController::viewWillAppear(animated);
    navigationItem().scrollEdgeAppearance = ui::NavigationBarAppearance{ui::NavigationBarAppearance::Background::opaque};
}

void EditorController::viewDidAppear(bool animated) {
    StackController::viewDidAppear(animated);
    ui::MainQueue::shared().asyncAfter(1.0, [weak = ui::Weak<EditorController>(this)] {
        if (!weak) return;
        if (ui::WindowScene* scene = ui::Application::shared().foregroundActiveWindowScene())
            requestReviewIfNeeded(weak->settings, *scene);
    });
}

Connection* EditorController::currentConnection() const {
    if (const auto* opening = std::get_if<Opening>(&state)) return opening->connection.get();
    if (const auto* waiting = std::get_if<WaitingResponse>(&state)) return waiting->connection.get();
    return nullptr;
}

void EditorController::notifyUpdating() {
    if (updating) updating(editor);
}

// Sending.

void EditorController::sendRequest() {
    prepareAndSend(currentMessage().data, settings.editorUpdateCookieJar(), settings.editorContentLength());
}

void EditorController::prepareAndSend(const foundation::Data& data, bool useCookieJar, bool updateContentLength) {
    auto request = HTTP::parseRequest(data);
    if (!request) return send(data, std::nullopt);

    ui::Weak<EditorController> weak(this);
    auto finish = [weak, data, useCookieJar, updateContentLength](HTTP::Request prepared, bool mergedForTLS) {
        EditorController* self = weak.get();
        if (!self) return;
        // The target lost TLS while the jar was asked: its Secure cookies must not go out in the clear.
        if (mergedForTLS && !(self->editor.target && self->editor.target->isSSL))
            return self->prepareAndSend(data, useCookieJar, updateContentLength);
        if (updateContentLength && prepared.needsContentLength())
            setValue(prepared.headers, std::to_string(prepared.body.size().value_or(0)), "content-length");
        self->send(prepared.rawData(), prepared);
    };
    ui::mainActorTask([weak, request = std::move(*request), useCookieJar, finish]() mutable {
        EditorController* self = weak.get();
        if (!self) return;
        if (!useCookieJar) return finish(std::move(request), false);
        const bool isSecure = self->editor.target && self->editor.target->isSSL;
        self->cookieJar->run([request, isSecure](CookieJar& jar) { return jar.apply(request, isSecure); },
                             [finish, isSecure](HTTP::Request merged) { finish(std::move(merged), isSecure); });
    });
}

// The bytes are taken by value: they may be the draft or a recorded message that sending replaces.
void EditorController::send(foundation::Data data, const std::optional<HTTP::Request>& request) {
    if (!isIdle()) return;
    if (!editor.target) {
        showAlert(*this, "No target", "Set target host and port");
        return;
    }
    editor.messages.resize(static_cast<std::size_t>(editor.messageIndex) + 1);
    editor.messages.push_back(Editor::Message{data});
    editor.messageIndex += 1;
    editor.draft.reset();
    editor.timestamp = currentTimestamp();
    updateRequestView();
    updateResponseView();
    notifyUpdating();

    Connection::Options options;
    options.verifyCertificate = settings.editorVerifyCertificate();
    if (settings.editorConnectionTimeoutEnabled()) options.timeoutInterval = settings.editorConnectionTimeout();
    options.maximumResponseLength = maximumResponseLength;
    auto connection = Connection::make(options);
    std::weak_ptr<Connection> weakConnection = connection;
    ui::Weak<EditorController> weak(this);
    // Each event goes to the main queue first, so the handlers run after the connection's own call, in order.
    connection->onOpen = [weak, weakConnection, data](const Connection::Path&) {
        ui::MainQueue::shared().async([weak, weakConnection, data] {
            EditorController* self = weak.get();
            auto opened = weakConnection.lock();
            if (self && opened) self->connectionDidOpen(opened, data);
        });
    };
    connection->onResponse = [weak, weakConnection, request](const HTTP::Response& response) {
        ui::MainQueue::shared().async([weak, weakConnection, request, response] {
            EditorController* self = weak.get();
            auto current = weakConnection.lock();
            if (self && current) self->didReceive(*current, response, request);
        });
    };
    connection->onClose = [weak, weakConnection, request](const foundation::Data& received) {
        ui::MainQueue::shared().async([weak, weakConnection, request, received] {
            EditorController* self = weak.get();
            auto current = weakConnection.lock();
            if (self && current) self->didClose(*current, received, request);
        });
    };
    connection->onError = [weak, weakConnection](const Connection::Error& error) {
        ui::MainQueue::shared().async([weak, weakConnection, error] {
            EditorController* self = weak.get();
            auto current = weakConnection.lock();
            if (self && current) self->didFail(*current, error);
        });
    };
    try {
        connection->open(editor.target->host, editor.target->port, editor.target->isSSL);
    } catch (const Connection::Failure& failure) {
        // Still idle, now with the recorded entry to move back from.
        setState(Idle{});
        showAlert(*this, "Error", std::string(failure.what()));
        return;
    }
    setState(Opening{std::move(connection)});
}

void EditorController::connectionDidOpen(const std::shared_ptr<Connection>& connection, const foundation::Data& data) {
    if (currentConnection() != connection.get()) return;
    if (!std::holds_alternative<Opening>(state)) return setState(Idle{});
    try {
        connection->send(data);
    } catch (const Connection::Failure& failure) {
        showAlert(*this, "Error", std::string(failure.what()));
        return;
    }
    setState(WaitingResponse{connection, data, Clock::now()});
}

void EditorController::takeCookies(const std::optional<HTTP::Request>& request, const HTTP::Response& response) {
    if (!request || !settings.editorUpdateCookieJar()) return;
    auto cookies = CookieJar::cookies(*request, response);
    if (cookies.empty()) return;
    ui::Weak<EditorController> weak(this);
    ui::mainActorTask([weak, cookies = std::move(cookies)]() mutable {
        if (EditorController* self = weak.get()) self->storeCookies(std::move(cookies));
    });
}

void EditorController::storeCookies(std::vector<Cookie> cookies) {
    cookieJar->run([cookies = std::move(cookies)](CookieJar& jar) { jar.store(cookies); },
                   [] { ui::NotificationCenter::defaultCenter().post(std::string(updatedCookieJar)); });
}

void EditorController::storeResponse(const foundation::Data& sent, foundation::Data responseData, double duration) {
    Editor::Message& entry = shownEntry();
    entry = Editor::Message{sent, std::move(responseData), duration};
    // Text typed while waiting stays; it shows the response of the entry it was begun from, as any draft does.
    if (editor.draft) {
        editor.draft->responseData = entry.responseData;
        editor.draft->duration = entry.duration;
    }
    editor.timestamp = currentTimestamp();
    // The request view already shows a draft as it is being typed; showing it again would move the caret.
    if (!editor.draft) updateRequestView();
    updateResponseView();
}

void EditorController::didReceive(const Connection& connection, const HTTP::Response& response,
                                  const std::optional<HTTP::Request>& request) {
    if (currentConnection() != &connection) return;
    const auto* waiting = std::get_if<WaitingResponse>(&state);
    if (!waiting) return setState(Idle{});
    const double duration = secondsSince(waiting->startDate);
    const HTTP::Response stored = settings.editorDecompress()
                                      ? Encoding::decode(response, Encoding::allKinds, maximumResponseLength)
                                      : response;
    takeCookies(request, stored);
    storeResponse(waiting->data, stored.rawData(), duration);
    notifyUpdating();
    announce("Response " + std::to_string(stored.status) + " " + std::string(stored.reasonPhrase()));
}

void EditorController::didClose(const Connection& connection, const foundation::Data& data,
                                const std::optional<HTTP::Request>& request) {
    if (currentConnection() != &connection) return;
    const auto* waiting = std::get_if<WaitingResponse>(&state);
    if (!waiting) return setState(Idle{});
    const double duration = secondsSince(waiting->startDate);
    std::optional<HTTP::Response> response;
    if (settings.editorDecompress()) {
        if (auto parsed = HTTP::parseResponse(data))
            response = Encoding::decode(std::move(*parsed), Encoding::allKinds, maximumResponseLength);
    }
    if (response) takeCookies(request, *response);
    const foundation::Data sent = waiting->data;
    storeResponse(sent, response ? response->rawData() : data, duration);
    setState(Idle{});
    notifyUpdating();
    // A response was said as it arrived; a close without one is said here.
    if (!response && !HTTP::parseResponse(data))
        announce("The connection closed without a response (" + countText(data.size(), "byte", "bytes") + " received)");
}

void EditorController::didFail(const Connection& connection, const Connection::Error& error) {
    if (currentConnection() != &connection) return;
    setState(Idle{});
    if (const auto* own = std::get_if<Connection::ConnectionError>(&error); own && *own == Connection::ConnectionError::closed)
        return;
    showAlert(*this, "Error", failureMessage(error));
}

void EditorController::cancelRequest() {
    Connection* connection = currentConnection();
    if (!connection) return setState(Idle{});
    try {
        connection->cancel();
    } catch (const Connection::Failure& failure) {
        showAlert(*this, "Error", std::string(failure.what()));
    }
}

void EditorController::setState(State newState) {
    state = std::move(newState);
    const bool idle = isIdle();
    const auto last = static_cast<std::int64_t>(editor.messages.size()) - 1;
    backItem->isEnabled = idle && editor.messageIndex > 0;
    forwardItem->isEnabled = idle && editor.messageIndex < last;
    using Buttons = MessageOptionsView::Buttons;
    requestController->optionsView->setTitle(std::nullopt, idle ? Buttons::send : Buttons::close);
    responseController->optionsView->setTitle(idle ? std::optional(editor.shownMessage().summaryText()) : std::nullopt,
                                              Buttons{});
}

// The screen.

void EditorController::updateRequestView() {
    const foundation::Data& data = currentMessage().data;
    auto request = HTTP::parseRequest(data);
    requestController->show(request ? Message{std::move(*request)} : Message{data}, settings.messageShowBinary(), true);
}

void EditorController::updateResponseView() {
    const auto& responseData = currentMessage().responseData;
    Message message{foundation::Data{}};
    if (responseData) {
        if (auto response = HTTP::parseResponse(*responseData)) message = Message{std::move(*response)};
        else message = Message{*responseData};
    }
    responseController->show(message, settings.messageShowBinary(), false);
}

void EditorController::updateDraft(const foundation::Data& data) {
    if (editor.draft) {
        editor.draft->data = data;
    } else {
        const Editor::Message& shown = editor.shownMessage();
        editor.draft = Editor::Message{data, shown.responseData, shown.duration};
    }
    editor.timestamp = currentTimestamp();
    notifyUpdating();
}

void EditorController::goBack() { moveInHistory(-1); }

void EditorController::goForward() { moveInHistory(1); }

void EditorController::moveInHistory(std::int64_t step) {
    const std::int64_t index = editor.messageIndex + step;
    if (!isIdle() || index < 0 || index >= static_cast<std::int64_t>(editor.messages.size())) return;
    editor.messageIndex = index;
    editor.draft.reset();
    setState(state);
    updateRequestView();
    updateResponseView();
    notifyUpdating();
}

void EditorController::showTarget() {
    auto target = std::make_shared<TargetController>(editor.target);
    ui::Weak<EditorController> weak(this);
    target->updating = [weak](const HTTP::Target& chosen) {
        EditorController* self = weak.get();
        if (!self) return;
        self->editor.target = chosen;
        self->editor.timestamp = currentTimestamp();
        self->notifyUpdating();
    };
    presentReplacing(*this, std::make_shared<ui::NavigationController>(target), true);
}

}  // namespace tarn
