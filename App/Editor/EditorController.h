#pragma once
// The request editor: one editor's request text beside its response, its history of sent requests, its target
// and the switches that govern sending and display. The screen works on its own copy of the editor and hands
// the whole changed editor to `updating` after every change; the presenter writes it into the document.
//
// Sending parses the text as a request (text that does not parse goes out as typed), merges the document's
// cookies for the target (Secure ones only over TLS), corrects Content-Length, records the bytes as a new
// history entry and sends them over a new connection on the main loop. Each complete response is decoded,
// timed and stored in that entry, and its cookies go into the jar; the exchange ends when the connection
// closes or fails. One exchange runs at a time. Text typed while it runs stays as the editor's draft; the
// response is attached to it when it comes.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "App/Capture/Actor.h"
#include "App/Capture/Document.h"
#include "App/Requests/Connection.h"
#include "App/Requests/Editor.h"
#include "App/Cookies/CookieJar.h"
#include "App/Rules/Settings.h"
#include "App/Views/StackController.h"
#include "App/Viewer/MessageModeController.h"

namespace tarn {

using CookieJarActor = std::shared_ptr<Actor<CookieJar>>;

class EditorController : public StackController {
public:
    // The exchange in progress.
    struct Idle {};
    struct Opening {
        std::shared_ptr<Connection> connection;
    };
    struct WaitingResponse {
        std::shared_ptr<Connection> connection;
        foundation::Data data;                            // the bytes sent
        std::chrono::steady_clock::time_point startDate;  // when the send call returned
    };
    using State = std::variant<Idle, Opening, WaitingResponse>;

    EditorController(std::shared_ptr<Document> document, CookieJarActor cookieJar, Editor editor,
                     Settings& settings = Settings::shared());
    ~EditorController() override;
    std::string kind() const override { return "EditorController"; }

    Settings& settings;
    const std::shared_ptr<MessageModeController> requestController;
    const std::shared_ptr<MessageModeController> responseController;
    const std::shared_ptr<Document> document;
    const CookieJarActor cookieJar;
    Editor editor;
    std::function<void(const Editor&)> updating;
    State state = Idle{};
    // The most bytes one exchange may receive; also the most a response's body may grow to when decoded.
    std::size_t maximumResponseLength = Connection::defaultMaximumResponseLength;

    const std::shared_ptr<ui::BarButtonItem> backItem;
    const std::shared_ptr<ui::BarButtonItem> forwardItem;

    void viewWillAppear(bool animated) override;
    // A second after, the rating prompt, which decides by itself whether to ask.
    void viewDidAppear(bool animated) override;

    // Sending and receiving.
    void sendRequest();
    void prepareAndSend(const foundation::Data& data, bool useCookieJar, bool updateContentLength);
    void send(foundation::Data data, const std::optional<HTTP::Request>& request);
    void connectionDidOpen(const std::shared_ptr<Connection>& connection, const foundation::Data& data);
    void didReceive(const Connection& connection, const HTTP::Response& response,
                    const std::optional<HTTP::Request>& request);
    void didClose(const Connection& connection, const foundation::Data& data, const std::optional<HTTP::Request>& request);
    void didFail(const Connection& connection, const Connection::Error& error);
    void cancelRequest();
    void setState(State newState);
    void storeCookies(std::vector<Cookie> cookies);

    // The screen.
    void updateRequestView();
    void updateResponseView();
    void updateDraft(const foundation::Data& data);
    void goBack();
    void goForward();
    void showTarget();

    bool isIdle() const { return std::holds_alternative<Idle>(state); }

private:
    struct Viewers {
        std::shared_ptr<MessageModeController> request, response;
    };
    EditorController(Viewers viewers, std::shared_ptr<Document> document, CookieJarActor cookieJar, Editor editor,
                     Settings& settings);
    static Viewers makeViewers(const std::shared_ptr<Document>& document, Settings& settings);
    std::shared_ptr<ui::Menu> makeMenu();
    // Shows the entry `step` places away, dropping the draft; only while idle.
    void moveInHistory(std::int64_t step);
    const Editor::Message& currentMessage() const { return editor.draft ? *editor.draft : editor.shownMessage(); }
    Editor::Message& shownEntry() { return editor.messages[static_cast<std::size_t>(editor.messageIndex)]; }
    // The connection of the exchange in progress; none while idle.
    Connection* currentConnection() const;
    // Stores a response (or what arrived) in the shown entry, and in the draft typed meanwhile.
    void storeResponse(const foundation::Data& sent, foundation::Data responseData, double duration);
    void takeCookies(const std::optional<HTTP::Request>& request, const HTTP::Response& response);
    void notifyUpdating();
};

// The message of the failure alert: the error's description, and for a failure of the network below the
// connection, a blank line and the system's code for it.
std::string failureMessage(const Connection::Error& error);

}  // namespace tarn
