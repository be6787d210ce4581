// The request editor against real peers on loopback: Python's http.server, plain and over TLS with a
// certificate authority of the test's own, and a scripted server for slow and oversized answers. Requests are
// typed into the request view and sent with Command-Return; results are read from the screen.

#include "App/Editor/EditorController.h"

#include <cerrno>
#include <cstdlib>

#include "App/Editor/TargetController.h"
#include "App/Views/SharedCells.h"
#include "EditorScreenTesting.h"
#include "App/Requests/Peers.h"
#include "Platform/Foundation/TrustStore.h"

namespace tarn {
namespace {

using namespace std::chrono_literals;
using test::bytes;
using test::text;
using Server = test::ScriptedServer;

bool contains(const std::string& haystack, const std::string& needle) { return haystack.find(needle) != std::string::npos; }

class EditorControllerTest : public test::EditorScreenFixture {
protected:
    static void SetUpTestSuite() { trusted = new test::TrustedCertificates; }
    static void TearDownTestSuite() { delete trusted; }

    // Python's http.server, plain or over TLS with the named certificate; its port.
    std::uint16_t serve(std::optional<std::string> certificate = std::nullopt) {
        std::uint16_t port = 0;
        peers.push_back(test::servePython(trusted->certificates, std::move(certificate), port));
        return port;
    }

    ui::TextView& requestText(EditorController& screen) {
        return *screen.requestController->messageViewController->editorView->textView;
    }

    // Replaces the request text by typing, then presses Command-Return.
    void typeAndSend(EditorController& screen, const std::string& request) {
        ui::TextView& view = requestText(screen);
        view.becomeFirstResponder();
        view.selectAll();
        ui::userType(view, request);
        ASSERT_TRUE(window->pressKey(ui::KeyInput::enter, ui::KeyModifier::command));
    }

    // Sends and waits for the exchange to end (an answer, a failure or a close).
    void sendAndWait(EditorController& screen, const std::string& request) {
        const std::size_t before = screen.editor.messages.size();
        typeAndSend(screen, request);
        ASSERT_TRUE(runUntil([&] { return screen.editor.messages.size() > before && screen.isIdle(); }))
            << "the exchange did not end";
    }

    std::vector<std::unique_ptr<test::ChildProcess>> peers;
    static inline test::TrustedCertificates* trusted = nullptr;
};

// What the screen shows of the exchange: the entry, the response view, the summary, the arrows and the bars.
TEST_F(EditorControllerTest, ARequestTypedAndSentWithCommandReturnShowsItsResponse) {
    for (const bool useTLS : {false, true}) {
        SCOPED_TRACE(useTLS ? "TLS" : "plain");
        const auto port = serve(useTLS ? std::optional<std::string>("localhost") : std::nullopt);
        auto screen = showEditor(makeEditor(HTTP::Target{"localhost", port, useTLS}, "GET / HTTP/1.1\nHost: localhost\n"));
        EXPECT_FALSE(screen->backItem->isEnabled);
        EXPECT_FALSE(screen->forwardItem->isEnabled);
        EXPECT_EQ(screen->responseController->optionsView->label->text().value_or(""), "");

        sendAndWait(*screen, "GET /sni HTTP/1.1\nHost: localhost\n\n");
        ASSERT_EQ(screen->editor.messages.size(), 2u);
        EXPECT_EQ(screen->editor.messageIndex, 1);
        const Editor::Message& sent = screen->editor.messages[1];
        EXPECT_EQ(text(sent.data), "GET /sni HTTP/1.1\r\nHost: localhost\r\n\r\n");
        ASSERT_TRUE(sent.responseData);
        // The TLS peer answers with the server name it was given.
        EXPECT_TRUE(contains(text(*sent.responseData), useTLS ? "\r\n\r\nlocalhost" : "\r\n\r\n-"));
        EXPECT_TRUE(contains(shownText(*screen->responseController), "HTTP/1.0 200 OK"));
        EXPECT_EQ(screen->responseController->optionsView->label->text(), sent.summaryText());
        EXPECT_TRUE(contains(sent.summaryText(), " bytes \u2022 "));
        EXPECT_TRUE(screen->backItem->isEnabled);
        EXPECT_FALSE(screen->forwardItem->isEnabled);
        EXPECT_FALSE(screen->requestController->optionsView->sendButton->isHidden);
        EXPECT_TRUE(screen->requestController->optionsView->closeButton->isHidden);
        EXPECT_FALSE(alert());
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back(), screen->editor);
    }
}

// Cookies set over TLS, one of them Secure: both go back over TLS; only the other to a plain target of the
// same host, reached by changing the target in the form.
TEST_F(EditorControllerTest, SecureCookiesGoOnlyToTLSTargets) {
    const auto tlsPort = serve("localhost");
    const auto plainPort = serve();
    auto screen = showEditor(makeEditor(HTTP::Target{"localhost", tlsPort, true}, "GET / HTTP/1.1\nHost: localhost\n"));
    sendAndWait(*screen, "GET /set-cookies HTTP/1.1\nHost: localhost\n\n");
    sendAndWait(*screen, "GET /cookies HTTP/1.1\nHost: localhost\n\n");
    EXPECT_TRUE(contains(text(screen->editor.messages.back().data), "cookie: plain=1; secret=2\r\n"));
    EXPECT_TRUE(contains(text(*screen->editor.messages.back().responseData), "\r\n\r\nplain=1; secret=2"));

    ASSERT_TRUE(ui::chooseMenuPath(*screen->requestController->optionsView->actionsButton->menu.get(), {"Target"}));
    settle();
    auto* navigation = dynamic_cast<ui::NavigationController*>(window->rootViewController()->presentedViewController());
    ASSERT_TRUE(navigation);
    auto* form = dynamic_cast<TargetController*>(navigation->topViewController());
    ASSERT_TRUE(form);
    auto* tls = dynamic_cast<ui::Switch*>(form->tableView().cellForRowAt({0, 2})->accessoryView().get());
    ASSERT_TRUE(tls);
    tls->userToggle();
    auto* portCell = dynamic_cast<TextFieldCell*>(form->tableView().cellForRowAt({0, 1}));
    ASSERT_TRUE(portCell);
    portCell->textField->becomeFirstResponder();
    portCell->textField->selectAll();
    ui::userType(*portCell->textField, std::to_string(plainPort));
    form->navigationItem().rightBarButtonItem()->userTap();
    settle();
    EXPECT_EQ(screen->editor.target, (HTTP::Target{"localhost", plainPort, false}));
    EXPECT_EQ(reported.back().target, screen->editor.target);

    sendAndWait(*screen, "GET /cookies HTTP/1.1\nHost: localhost\n\n");
    EXPECT_TRUE(contains(text(screen->editor.messages.back().data), "cookie: plain=1\r\n"));
    EXPECT_FALSE(contains(text(screen->editor.messages.back().data), "secret"));
    EXPECT_TRUE(contains(text(*screen->editor.messages.back().responseData), "\r\n\r\nplain=1"));
}

// Text typed while the answer is on its way stays the draft and the request view's text; the answer is stored
// in the sent entry and shown beside the draft.
TEST_F(EditorControllerTest, TextTypedWhileWaitingSurvivesTheResponse) {
    auto server = Server::start(dispatch::mainContext(),
                                {Server::Pause{400ms}, Server::Write{"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nlate"},
                                 Server::Close{}});
    auto screen = showEditor(makeEditor(HTTP::Target{"127.0.0.1", server->port(), false}, "GET / HTTP/1.1\n"));
    typeAndSend(*screen, "GET /slow HTTP/1.1\nHost: a\n\n");
    ASSERT_TRUE(runUntil([&] { return std::holds_alternative<EditorController::WaitingResponse>(screen->state); }));
    EXPECT_FALSE(screen->backItem->isEnabled);
    EXPECT_TRUE(screen->requestController->optionsView->sendButton->isHidden);
    EXPECT_FALSE(screen->requestController->optionsView->closeButton->isHidden);

    ui::TextView& view = requestText(*screen);
    view.selectAll();
    ui::userType(view, "GET /next HTTP/1.1\nHost: a\n\n");
    ASSERT_TRUE(runUntil([&] { return screen->isIdle(); }));

    ASSERT_TRUE(screen->editor.draft);
    EXPECT_EQ(text(screen->editor.draft->data), "GET /next HTTP/1.1\nHost: a\n\n");
    EXPECT_EQ(view.text, "GET /next HTTP/1.1\nHost: a\n\n");
    ASSERT_TRUE(screen->editor.messages[1].responseData);
    EXPECT_EQ(text(*screen->editor.messages[1].responseData), "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nlate");
    EXPECT_EQ(screen->editor.draft->responseData, screen->editor.messages[1].responseData);
    EXPECT_TRUE(contains(shownText(*screen->responseController), "late"));
    EXPECT_EQ(reported.back().draft, screen->editor.draft);

    // The draft is what the next Send takes.
    server->stop();
    auto next = Server::start(dispatch::mainContext(), {Server::Write{"HTTP/1.1 204 No Content\r\n\r\n"}, Server::Close{}});
    screen->editor.target->port = next->port();
    ASSERT_TRUE(window->pressKey(ui::KeyInput::enter, ui::KeyModifier::command));
    ASSERT_TRUE(runUntil([&] { return screen->editor.messages.size() == 3 && screen->isIdle(); }));
    EXPECT_EQ(text(screen->editor.messages[2].data), "GET /next HTTP/1.1\r\nHost: a\r\n\r\n");
    EXPECT_FALSE(screen->editor.draft);
}

// Each failure ends with its alert; the sent entry stays without a response and the next request goes out.
TEST_F(EditorControllerTest, FailuresEndWithTheirAlertAndLeaveTheEditorUsable) {
    const auto pythonPort = serve();
    const auto otherNamePort = serve("other");
    auto silent = Server::start(dispatch::mainContext(), {});
    auto oversized = Server::start(dispatch::mainContext(),
                                   {Server::Write{"HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + std::string(5000, 'x')}});
    settings.preferences().setDouble("editorConnectionTimeout", 0.3);
    struct Case {
        std::string name;
        HTTP::Target target;
        std::string path;
        std::string title;
        std::string message;
    };
    const Case cases[] = {
        {"peer never answers", {"127.0.0.1", silent->port(), false}, "/", "Error", "Connection timed out."},
        {"reset", {"localhost", pythonPort, false}, "/reset", "Error",
         "Connection reset by peer\n\nPOSIXErrorCode: ECONNRESET"},
        {"past the bound", {"127.0.0.1", oversized->port(), false}, "/", "Error", "Response is too large."},
        {"certificate for another name", {"localhost", otherNamePort, true}, "/", "Error",
         "The certificate of localhost was not trusted. An authority of your own (a PEM file) goes in " +
             foundation::trustedFolder().string() + "; Settings › Advanced › TLS Certificate Verification turns the "
             "check off.\n\nhostname mismatch"},
        {"port refused before connecting", {"localhost", 0, false}, "/", "Error", "Invalid port number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = showEditor(makeEditor(c.target, "GET / HTTP/1.1\n"));
        screen->maximumResponseLength = 1000;
        typeAndSend(*screen, "GET " + c.path + " HTTP/1.1\nHost: localhost\n\n");
        ASSERT_TRUE(runUntil([&] { return alert() != nullptr && screen->isIdle(); }));
        EXPECT_EQ(alert()->title(), c.title);
        EXPECT_EQ(alert()->message, c.message);
        ASSERT_EQ(screen->editor.messages.size(), 2u);
        EXPECT_FALSE(screen->editor.messages[1].responseData);
        EXPECT_FALSE(screen->requestController->optionsView->sendButton->isHidden);
        EXPECT_TRUE(screen->backItem->isEnabled);
        ASSERT_TRUE(alert()->userTapAction("OK"));
        settle();

        screen->editor.target = HTTP::Target{"localhost", pythonPort, false};
        sendAndWait(*screen, "GET / HTTP/1.1\nHost: localhost\n\n");
        ASSERT_TRUE(screen->editor.messages.back().responseData);
        EXPECT_TRUE(contains(text(*screen->editor.messages.back().responseData), "hello from python"));
        EXPECT_FALSE(alert());
    }
}

// An origin whose authority is a person's own, not the system's: refused, the alert names the host and gives the
// TLS layer's verdict as its detail; once the authority is in the app's folder of trusted certificates, the
// same request is answered.
TEST_F(EditorControllerTest, AnAuthorityInTheTrustedFolderIsTrustedByTheEditor) {
    const auto port = serve("localhost");
    test::ScratchFolder data;
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> previousData = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    // The system's store without the test's authority.
    ::setenv("SSL_CERT_FILE", trusted->certificates.pem("self").c_str(), 1);
    const auto folder = data.path() / "tarnwick/trusted";

    auto screen = showEditor(makeEditor(HTTP::Target{"localhost", port, true}, "GET / HTTP/1.1\n"));
    typeAndSend(*screen, "GET / HTTP/1.1\nHost: localhost\n\n");
    EXPECT_TRUE(runUntil([&] { return alert() != nullptr && screen->isIdle(); }));
    if (alert()) {
        EXPECT_EQ(alert()->title(), "Error");
        EXPECT_EQ(alert()->message, "The certificate of localhost was not trusted. An authority of your own (a PEM file) goes in " +
                                        folder.string() + "; Settings › Advanced › TLS Certificate Verification turns the "
                                        "check off.\n\nunable to get local issuer certificate");
        EXPECT_TRUE(alert()->userTapAction("OK"));
        settle();
    }

    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(trusted->certificates.pem("ca"), folder / "my-ca.pem");
    sendAndWait(*screen, "GET / HTTP/1.1\nHost: localhost\n\n");
    EXPECT_FALSE(alert());
    ASSERT_TRUE(screen->editor.messages.back().responseData);
    EXPECT_TRUE(contains(text(*screen->editor.messages.back().responseData), "HTTP/1.0 200 OK"));

    ::setenv("SSL_CERT_FILE", trusted->certificates.pem("ca").c_str(), 1);
    if (previousData) ::setenv("XDG_DATA_HOME", previousData->c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

TEST_F(EditorControllerTest, AnEditorWithoutTargetRecordsNothing) {
    auto screen = showEditor(makeEditor(std::nullopt, "GET / HTTP/1.1\n"));
    typeAndSend(*screen, "GET / HTTP/1.1\n\n");
    settle();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "No target");
    EXPECT_EQ(alert()->message, "Set target host and port");
    EXPECT_EQ(screen->editor.messages.size(), 1u);
}

// What is recorded and sent: the parsed request with Content-Length corrected for POST and PUT, or text that
// does not parse exactly as typed. The peer refuses the connection; the bytes are recorded before it does.
TEST_F(EditorControllerTest, TheRecordedRequestIsWhatGoesOut) {
    const auto closedPort = test::freePort("127.0.0.1");
    struct Case {
        std::string name;
        std::string typed;
        std::string recorded;
    };
    const Case cases[] = {
        {"POST without body", "POST /a HTTP/1.1\nHost: h\n\n", "POST /a HTTP/1.1\r\nHost: h\r\ncontent-length: 0\r\n\r\n"},
        {"wrong length keeps its place", "PUT /a HTTP/1.1\nContent-Length: 9\nHost: h\n\nabc",
         "PUT /a HTTP/1.1\r\nContent-Length: 3\r\nHost: h\r\n\r\nabc"},
        {"GET keeps its body", "GET /a HTTP/1.1\nHost: h\n\nabc", "GET /a HTTP/1.1\r\nHost: h\r\n\r\nabc"},
        {"chunked POST keeps its length", "POST /a HTTP/1.1\nTransfer-Encoding: chunked\nContent-Length: 9\n\n",
         "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 9\r\n\r\n"},
        {"not a request", "HELLO there\nx", "HELLO there\nx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = showEditor(makeEditor(HTTP::Target{"127.0.0.1", closedPort, false}, "GET / HTTP/1.1\n"));
        typeAndSend(*screen, c.typed);
        ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
        ASSERT_EQ(screen->editor.messages.size(), 2u);
        EXPECT_EQ(text(screen->editor.messages[1].data), c.recorded);
        EXPECT_EQ(alert()->message, "Connection refused\n\nPOSIXErrorCode: ECONNREFUSED");
        alert()->userTapAction("OK");
        settle();
    }
}

// Moving through the history drops the draft; sending from an earlier entry drops the later ones.
TEST_F(EditorControllerTest, HistoryArrowsAndDrafts) {
    Editor editor = makeEditor(HTTP::Target{"127.0.0.1", test::freePort("127.0.0.1"), false}, "GET /0 HTTP/1.1\n");
    editor.messages.push_back({bytes("GET /1 HTTP/1.1\n"), bytes("HTTP/1.1 200 OK\r\n\r\none"), 0.25});
    editor.messages.push_back({bytes("GET /2 HTTP/1.1\n"), bytes("HTTP/1.1 404 Not Found\r\n\r\ntwo"), 0.5});
    editor.messageIndex = 2;
    auto screen = showEditor(editor);
    EXPECT_TRUE(screen->backItem->isEnabled);
    EXPECT_FALSE(screen->forwardItem->isEnabled);
    EXPECT_EQ(screen->responseController->optionsView->label->text(), "29 bytes \u2022 500 ms");

    screen->backItem->userTap();
    settle();
    EXPECT_EQ(screen->editor.messageIndex, 1);
    EXPECT_TRUE(screen->backItem->isEnabled);
    EXPECT_TRUE(screen->forwardItem->isEnabled);
    EXPECT_TRUE(contains(shownText(*screen->responseController), "one"));

    ui::userType(requestText(*screen), "X");
    ASSERT_TRUE(screen->editor.draft);
    EXPECT_EQ(screen->editor.draft->responseData, screen->editor.messages[1].responseData);
    screen->backItem->userTap();
    settle();
    EXPECT_FALSE(screen->editor.draft);
    EXPECT_EQ(screen->editor.messageIndex, 0);
    EXPECT_TRUE(contains(requestText(*screen).text, "GET /0"));
    EXPECT_EQ(reported.back(), screen->editor);

    screen->forwardItem->userTap();
    settle();
    typeAndSend(*screen, "GET /new HTTP/1.1\nHost: h\n\n");
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    ASSERT_EQ(screen->editor.messages.size(), 3u);
    EXPECT_EQ(text(screen->editor.messages[2].data), "GET /new HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(screen->editor.messageIndex, 2);
}

TEST_F(EditorControllerTest, MenuTogglesReadTheSettingsWhenOpened) {
    auto screen = showEditor(makeEditor(std::nullopt, "GET / HTTP/1.1\n"));
    const auto& menu = *screen->requestController->optionsView->actionsButton->menu.get();
    EXPECT_FALSE(screen->requestController->optionsView->actionsButton->isHidden);
    int appearancePosts = 0;
    const auto observer = std::make_shared<ui::View>();
    ui::NotificationCenter::defaultCenter().addObserver(observer.get(), "updatedAppearance",
                                                        [&](const ui::Notification&) { ++appearancePosts; });
    using ui::MenuElementState;
    const auto states = [&] {
        std::vector<MenuElementState> result;
        for (const auto& entry : ui::menuEntries(menu)) result.push_back(entry.state);
        return result;
    };
    EXPECT_EQ(ui::menuTitles(menu),
              (std::vector<std::string>{"Target", "Use Cookie Jar", "Wrap Lines", "Show Line Numbers", "Show Invisibles"}));
    EXPECT_EQ(states(), (std::vector{MenuElementState::off, MenuElementState::on, MenuElementState::on,
                                     MenuElementState::on, MenuElementState::off}));
    ASSERT_TRUE(ui::chooseMenuPath(menu, {"Use Cookie Jar"}));
    ASSERT_TRUE(ui::chooseMenuPath(menu, {"Show Invisibles"}));
    EXPECT_FALSE(settings.editorUpdateCookieJar());
    EXPECT_TRUE(settings.appearanceShowInvisibleCharacters());
    EXPECT_EQ(appearancePosts, 1);
    EXPECT_EQ(states(), (std::vector{MenuElementState::off, MenuElementState::off, MenuElementState::on,
                                     MenuElementState::on, MenuElementState::on}));
}

}  // namespace
}  // namespace tarn
