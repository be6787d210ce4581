// The loopback server against peers nobody here wrote: curl for HTTP, Python's websockets for the WebSocket.
// A request without the token, from another Origin or to another Host is refused; the page, its files and the
// socket are served only under the token, with a strict policy and never cached.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <sstream>

#include "DemoWindow.h"
#include "Platform/Graphics/FontCatalog.h"
#include "Platform/UI/FileExport.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/TextLayout.h"
#include "Platform/UI/Window.h"
#include "Platform/WebUI/Host.h"
#include "support/CommandPeers.h"
#include "support/TestPaths.h"

namespace {

using tarn::test::runCommand;
using Verdict = webui::Server::Verdict;

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MainQueue::shared().reset();
        demo = demo::makeDemo({.rows = 20});
        host.setWindow(demo.window);
        host.start();
        base = "http://127.0.0.1:" + std::to_string(host.port());
    }
    void TearDown() override {
        host.stop();
        demo.window->setRootViewController(nullptr);
        ui::MainQueue::shared().reset();
    }

    // The status line and headers curl saw for a GET of `path` with extra headers.
    std::string get(const std::string& path, const std::string& headers = "") {
        return runCommand("curl -s -D - -o /dev/null --max-time 5 " + headers + " '" + base + path + "'").output;
    }
    static int status(const std::string& head) { return head.size() > 12 ? std::stoi(head.substr(9, 3)) : 0; }

    // Opens the WebSocket with Python's client (its Origin given, or none) while the main loop runs; prints
    // the first message's type, or the refusal. With a depth, a message of arrays nested that deep goes first.
    std::string openSocket(const std::string& path, const std::string& origin, int depth = 0) {
        const std::string script = "import asyncio, json, sys, websockets\n"
                                   "async def main():\n"
                                   "    try:\n"
                                   "        async with websockets.connect(sys.argv[1], origin=sys.argv[2] or None, open_timeout=5,\n"
                                   "                                      max_size=None) as ws:\n"
                                   "            depth = int(sys.argv[3])\n"
                                   "            if depth: await ws.send('[' * depth + ']' * depth)\n"
                                   "            await ws.send(json.dumps({'type': 'hello', 'width': 900, 'height': 600, 'dark': False}))\n"
                                   "            print(json.loads(await asyncio.wait_for(ws.recv(), 5))['type'])\n"
                                   "    except websockets.exceptions.InvalidStatusCode as refused:\n"
                                   "        print('refused', refused.status_code)\n"
                                   "asyncio.run(main())\n";
        const std::string url = "ws://127.0.0.1:" + std::to_string(host.port()) + path;
        // The script is in the environment before the command that reads it starts.
        ::setenv("SCRIPT", script.c_str(), 1);
        auto result = std::async(std::launch::async, [&] {
            return runCommand(tarn::test::python() + " -c \"$SCRIPT\" '" + url + "' '" + origin + "' " + std::to_string(depth));
        });
        host.runMainLoop([&] { return result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
        return result.get().output;
    }

    // Something on screen changes, as on every turn of a capture (once the page has its first tree).
    void captureRow() {
        if (host.statistics().resets == 0) return;
        demo.appendRows(1);
        host.setNeedsFrame();
    }

    // A page of Python's websockets that says hello, then runs `steps` (with `ws`, `base` and `json` at hand)
    // while the main loop runs and `eachTurn` is called; what the steps print.
    std::string runPage(const std::string& steps, const std::function<void()>& eachTurn = {}) {
        std::string script = "import asyncio, json, sys, urllib.request, urllib.error, hashlib, websockets\n"
                             "async def main():\n"
                             "    base = sys.argv[2]\n"
                             "    async with websockets.connect(sys.argv[1], origin=base, open_timeout=5, max_size=None) as ws:\n"
                             "        await ws.send(json.dumps({'type': 'hello', 'width': 900, 'height': 600, 'dark': False}))\n"
                             "        async def receive(kind):\n"
                             "            while True:\n"
                             "                message = json.loads(await asyncio.wait_for(ws.recv(), 10))\n"
                             "                if message['type'] == 'reset' or message['type'] == 'patch':\n"
                             "                    await ws.send(json.dumps({'type': 'ack'}))\n"
                             "                if message['type'] == kind: return message\n";
        std::istringstream lines(steps);
        for (std::string line; std::getline(lines, line);) script += "        " + line + "\n";
        script += "asyncio.run(main())\n";
        ::setenv("SCRIPT", script.c_str(), 1);
        const std::string url = "ws://127.0.0.1:" + std::to_string(host.port()) + "/" + host.token() + "/ws";
        auto result = std::async(std::launch::async, [&] { return runCommand(tarn::test::python() + " -c \"$SCRIPT\" '" + url + "' '" + base + "'"); });
        host.runMainLoop([&] {
            if (eachTurn) eachTurn();
            return result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        });
        return result.get().output;
    }

    demo::Demo demo;
    webui::Host host;
    std::string base;
};

TEST(ServerVerdictTest, OnlyOurHostOriginAndTokenAreServed) {
    const std::string token(64, 'a');
    const std::string host = "127.0.0.1:8000", own = "http://127.0.0.1:8000";
    struct Case {
        std::string method, target, host, origin, fetchSite;
        bool upgrade;
        Verdict verdict;
    } cases[] = {
        {"GET", "/", host, "", "none", false, Verdict::loader},
        {"GET", "/" + token + "/app.js", host, "", "same-origin", false, Verdict::file},
        {"GET", "/" + token + "/frame/12?v=3", host, "", "", false, Verdict::page},
        {"GET", "/" + token + "/download/0f3a", host, "", "same-origin", false, Verdict::download},
        {"GET", "/download/0f3a", host, "", "same-origin", false, Verdict::refused},
        {"GET", "/" + token + "/missing.js", host, "", "", false, Verdict::notFound},
        {"GET", "/" + token + "/fonts.css", host, "", "same-origin", false, Verdict::font},
        {"GET", "/" + token + "/fonts/boxes.ttf", host, "", "same-origin", false, Verdict::font},
        {"GET", "/fonts/boxes.ttf", host, "", "same-origin", false, Verdict::refused},
        {"GET", "/" + token + "/ws", host, own, "", true, Verdict::socket},
        {"GET", "/app.js", host, "", "", false, Verdict::refused},
        {"GET", "/" + token.substr(1) + "b/app.js", host, "", "", false, Verdict::refused},
        {"GET", "/" + token.substr(0, 63) + "/app.js", host, "", "", false, Verdict::refused},
        {"GET", "/" + token + "/app.js", "localhost:8000", "", "", false, Verdict::refused},
        {"GET", "/", "127.0.0.1:8001", "", "", false, Verdict::refused},
        {"GET", "/" + token + "/app.js", host, "http://evil.test", "", false, Verdict::refused},
        {"GET", "/" + token + "/app.js", host, "", "cross-site", false, Verdict::refused},
        {"GET", "/" + token + "/ws", host, "", "", true, Verdict::refused},
        {"GET", "/" + token + "/ws", host, "http://127.0.0.1:8001", "", true, Verdict::refused},
        {"POST", "/" + token + "/app.js", host, own, "", false, Verdict::badMethod},
    };
    for (const Case& c : cases) {
        const webui::Server::Request request{c.method, c.target, c.host, c.origin, c.fetchSite, c.upgrade};
        EXPECT_EQ(webui::Server::judge(request, 8000, token), c.verdict) << c.target << " " << c.host << " " << c.origin;
    }
}

TEST_F(ServerTest, ARequestWithoutTheTokenIsRefused) {
    EXPECT_EQ(status(get("/app.js")), 403);
    EXPECT_EQ(status(get("/" + std::string(64, '0') + "/app.js")), 403);
    EXPECT_EQ(status(get("/" + host.token().substr(0, 32) + "/app.js")), 403);
    EXPECT_EQ(openSocket("/ws", base), "refused 403\n");
    // With it, the file is served, never cached, under the strict policy.
    const std::string head = get("/" + host.token() + "/app.js");
    EXPECT_EQ(status(head), 200) << head;
    EXPECT_NE(head.find("Cache-Control: no-store"), std::string::npos);
    EXPECT_NE(head.find("default-src 'none'"), std::string::npos);
    EXPECT_NE(head.find("X-Content-Type-Options: nosniff"), std::string::npos);
}

TEST_F(ServerTest, ARequestFromAnotherOriginIsRefused) {
    const std::string app = "/" + host.token() + "/app.js";
    EXPECT_EQ(status(get(app, "-H 'Origin: http://evil.test'")), 403);
    EXPECT_EQ(status(get(app, "-H 'Sec-Fetch-Site: cross-site'")), 403);
    EXPECT_EQ(openSocket("/" + host.token() + "/ws", "http://evil.test"), "refused 403\n");
    EXPECT_EQ(openSocket("/" + host.token() + "/ws", ""), "refused 403\n");
    EXPECT_EQ(openSocket("/" + host.token() + "/ws", base), "reset\n");
}

TEST_F(ServerTest, ARequestToAnotherHostIsRefused) {
    const std::string port = std::to_string(host.port());
    EXPECT_EQ(status(get("/" + host.token() + "/app.js", "-H 'Host: localhost:" + port + "'")), 403);
    EXPECT_EQ(status(get("/", "-H 'Host: attacker.test:" + port + "'")), 403);
    EXPECT_EQ(status(get("/", "-H 'Host: 127.0.0.1'")), 403);
    EXPECT_EQ(status(get("/")), 200);
}

// A file handed to the person goes to the page that holds the window, which downloads it once from the address it
// was sent, under the file's name; the export completes when the browser fetched it, and fails when the page says
// the browser would not, or when the page closes having only said it passed the file on.
TEST_F(ServerTest, AFileHandedToThePersonIsDownloadedOnceFromThePage) {
    std::vector<std::optional<std::string>> outcomes;
    bool offered = false;
    const std::string output = runPage(
        "offer = await receive('download')\n"
        "print(offer['name'])\n"
        "request = urllib.request.Request(base + offer['url'])\n"
        "with urllib.request.urlopen(request, timeout=5) as answer:\n"
        "    print(answer.status, answer.headers['Content-Disposition'], answer.read().hex())\n"
        "await ws.send(json.dumps({'type': 'downloaded', 'id': offer['id']}))\n"
        "try:\n"
        "    urllib.request.urlopen(urllib.request.Request(base + offer['url']), timeout=5)\n"
        "except urllib.error.HTTPError as refused:\n"
        "    print('again', refused.code)\n"
        "offer = await receive('download')\n"
        "await ws.send(json.dumps({'type': 'downloaded', 'id': offer['id'], 'failure': 'blocked by the browser'}))\n"
        "offer = await receive('download')\n"
        "await ws.send(json.dumps({'type': 'downloaded', 'id': offer['id']}))\n"
        "await asyncio.sleep(0.3)\n",
        [&] {
            // Once the page holds the window (its first tree went out), three files are handed over.
            if (offered || host.statistics().resets == 0) return;
            offered = true;
            for (const char* name : {"../body 1.json", "second.bin", "third.bin"}) {
                ui::FileExport::shared().exportFile({name, "application/json", {0x7b, 0x7d, 0x00, 0xff}},
                                                    [&](std::optional<std::string> failure) { outcomes.push_back(failure); });
            }
        });
    EXPECT_EQ(output, "body 1.json\n200 attachment; filename=\"body 1.json\"; filename*=UTF-8''body%201.json 7b7d00ff\nagain 404\n");
    // The third was never fetched: it fails when the page closes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    host.runMainLoop([&] { return outcomes.size() == 3 || std::chrono::steady_clock::now() > end; });
    EXPECT_EQ(outcomes, (std::vector<std::optional<std::string>>{std::nullopt, "The browser did not save it: blocked by the browser.",
                                                                 "The page closed before it received the file."}));

    // Without a page, nobody can take a file.
    std::optional<std::string> alone;
    ui::FileExport::shared().exportFile({"x", "", {}}, [&](std::optional<std::string> failure) { alone = failure; });
    EXPECT_EQ(alone, "No page of the app is open in a browser to receive the file.");
}

// The page acknowledges each tree it drew, and the app sends the next once it has: while the app changes on its
// own, a page that has not acknowledged is sent nothing more. What the page sent is answered even so, at once,
// whatever trees are on their way (the page is still drawing one): only a page three trees behind, not yet
// having taken in the answers it was sent, waits for one of them to be acknowledged.
TEST_F(ServerTest, WhatThePageSentIsAnsweredWhileTreesAreOnTheirWayAndNoMoreTreesQueueUp) {
    const std::string output = runPage(
        "async def tree(wait=10):\n"
        "    while True:\n"
        "        message = json.loads(await asyncio.wait_for(ws.recv(), wait))\n"
        "        if message['type'] in ('reset', 'patch'): return message\n"
        "async def more(wait=0.5):\n"
        "    try:\n"
        "        return 'more %s' % (await tree(wait))['type']\n"
        "    except asyncio.TimeoutError:\n"
        "        return 'held'\n"
        "first = await tree()\n"
        "print(first['type'])\n"
        "for seq in (1, 2, 3):\n"
        "    await ws.send(json.dumps({'type': 'action', 'seq': seq, 'node': 0, 'do': 'tap'}))\n"
        "    answer = await tree()\n"
        "    print(answer['type'], answer['ack'])\n"
        "print(await more())\n"
        "await ws.send(json.dumps({'type': 'action', 'seq': 4, 'node': 0, 'do': 'tap'}))\n"
        "print(await more())\n"
        "await ws.send(json.dumps({'type': 'ack'}))\n"
        "print((await tree())['ack'])\n"
        "print(await more())\n"
        "for _ in range(4): await ws.send(json.dumps({'type': 'ack'}))\n"
        "print((await tree())['type'])\n",
        [&] { captureRow(); });
    EXPECT_EQ(output, "reset\npatch 1\npatch 2\npatch 3\nheld\nheld\n4\nheld\npatch\n");
}

// What the app changes on its own (rows captured every turn) reaches a page that acknowledges each patch at once a
// few times a second, not at the page's frame rate: a page kept drawing is busy when the person clicks. The answer
// to what the page sent goes at once, still, and what follows it soon after.
TEST_F(ServerTest, ChangesTheAppMakesOnItsOwnArePacedAndAnAnswerIsNot) {
    const std::string output = runPage(
        "import time\n"
        "async def tree():\n"
        "    while True:\n"
        "        message = json.loads(await asyncio.wait_for(ws.recv(), 10))\n"
        "        if message['type'] in ('reset', 'patch'):\n"
        "            await ws.send(json.dumps({'type': 'ack'}))\n"
        "            return message, time.monotonic()\n"
        "await tree()\n"
        "times = [(await tree())[1] for _ in range(8)]\n"
        "gaps = [round((b - a) * 1000) for a, b in zip(times, times[1:])]\n"
        "print('paced' if sum(gaps) >= 45 * len(gaps) else 'not paced: %s' % gaps)\n"
        "await ws.send(json.dumps({'type': 'action', 'seq': 1, 'node': 0, 'do': 'tap'}))\n"
        "while True:\n"
        "    answer, _ = await tree()\n"
        "    if answer.get('ack') == 1: break\n"
        "print('answered')\n",
        [&] { captureRow(); });
    EXPECT_EQ(output, "paced\nanswered\n");
}

// A press in the page holds what the app changes on its own until the action it leads to is answered: the answer
// is the next tree, not one the page would have to draw first. A press that leads to no action holds them a
// moment only.
TEST_F(ServerTest, APressHoldsTheChangesTheAppMakesOnItsOwnUntilItsActionIsAnswered) {
    const std::string output = runPage(
        "async def tree(wait=10, then=None):\n"
        "    while True:\n"
        "        message = json.loads(await asyncio.wait_for(ws.recv(), wait))\n"
        "        if message['type'] in ('reset', 'patch'):\n"
        "            if then: await ws.send(json.dumps(then))\n"
        "            await ws.send(json.dumps({'type': 'ack'}))\n"
        "            return message\n"
        "await tree()\n"
        "await tree()\n"
        "await tree(then={'type': 'press'})\n"
        "try:\n"
        "    print('more', (await tree(0.15))['type'])\n"
        "except asyncio.TimeoutError:\n"
        "    print('held')\n"
        "await ws.send(json.dumps({'type': 'action', 'seq': 1, 'node': 0, 'do': 'tap'}))\n"
        "answer = await tree()\n"
        "print(answer['type'], answer.get('ack'))\n"
        "await tree(then={'type': 'press'})\n"
        "print((await tree())['type'])\n",
        [&] { captureRow(); });
    EXPECT_EQ(output, "held\npatch 1\npatch\n");
}

// The page says when the person comes back to it (focus, visible) and when it is hidden: the app becomes active
// and goes to the background.
TEST_F(ServerTest, ThePagesFocusAndVisibilityMakeTheAppActiveOrSendItToTheBackground) {
    auto observer = std::make_shared<ui::View>();
    std::vector<std::string> posted;
    for (const auto& name : {ui::SystemNotification::applicationDidBecomeActive, ui::SystemNotification::applicationDidEnterBackground}) {
        ui::NotificationCenter::defaultCenter().addObserver(observer.get(), name, [&](const ui::Notification& n) { posted.push_back(n.name); });
    }
    auto scene = ui::Application::shared().connectScene(nullptr);
    runPage("await receive('reset')\n"
            "for kind in ['background', 'active', 'background', 'active']:\n"
            "    await ws.send(json.dumps({'type': kind}))\n"
            "await asyncio.sleep(0.3)\n");
    EXPECT_EQ(posted, (std::vector<std::string>{ui::SystemNotification::applicationDidEnterBackground, ui::SystemNotification::applicationDidBecomeActive,
                                                ui::SystemNotification::applicationDidEnterBackground, ui::SystemNotification::applicationDidBecomeActive}));
    EXPECT_EQ(ui::Application::shared().foregroundActiveWindowScene(), scene.get());
    ui::NotificationCenter::defaultCenter().removeObserver(observer.get());
    ui::Application::shared().disconnectScene(*scene);
}

// A page's message nested 100,000 deep is dropped like any unreadable message: the app goes on and the same
// socket is answered.
TEST_F(ServerTest, AMessageNestedTooDeeplyIsDroppedAndTheSocketIsServed) {
    EXPECT_EQ(openSocket("/" + host.token() + "/ws", base, 100000), "reset\n");
    EXPECT_EQ(status(get("/")), 200);
}

// A connection that never sends a request is closed after the request timeout; the server serves on.
TEST(ServerTimeoutTest, AConnectionWithoutARequestIsClosed) {
    webui::ServerOptions options;
    options.requestTimeout = std::chrono::milliseconds(200);
    webui::Server server(options, {});
    server.start();
    const int idle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(idle, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Half a request, then nothing: a receive ends when the server closes (or after the safety limit).
    ASSERT_EQ(::send(idle, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL), 16);
    const timeval limit{20, 0};
    ::setsockopt(idle, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char byte = 0;
    EXPECT_EQ(::recv(idle, &byte, 1, 0), 0) << "the server did not close the idle connection";
    ::close(idle);
    const std::string loader = runCommand("curl -s -o /dev/null -w '%{http_code}' --max-time 5 -H 'Host: 127.0.0.1:" +
                                          std::to_string(server.port()) + "' http://127.0.0.1:" +
                                          std::to_string(server.port()) + "/").output;
    EXPECT_EQ(loader, "200");
    server.stop();
}

// The page draws in the files the app measures with, served under the token: the sheet declares them, each is the
// installed file itself, and the box font draws the controls six tenths of an em wide, as the app measures them.
TEST_F(ServerTest, TheFontsTextsAreMeasuredInAreServedUnderTheToken) {
    const std::string prefix = base + "/" + host.token() + "/";
    const std::string sheet = runCommand("curl -s --max-time 5 '" + prefix + "fonts.css'").output;
    EXPECT_NE(sheet.find("@font-face{font-family:\"DejaVu Sans\";src:url(fonts/sans-400-normal.ttf)"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("@font-face{font-family:\"DejaVu Sans Mono\";src:url(fonts/mono-400-normal.ttf)"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("font-family:\"Tarnwick Boxes\";src:url(fonts/boxes.ttf)"), std::string::npos) << sheet;
    const auto regular = graphics::matchFont({ui::systemFontFamily, false, false, ui::systemFontFamily});
    tarn::test::ScratchDirectory scratch;
    const std::string served = (scratch.path() / "served.ttf").string(), boxes = (scratch.path() / "boxes.ttf").string();
    const std::string head = runCommand("curl -s -D - --max-time 5 -o " + served + " '" + prefix + "fonts/sans-400-normal.ttf'").output;
    EXPECT_EQ(status(head), 200) << head;
    EXPECT_NE(head.find("Content-Type: font/ttf"), std::string::npos) << head;
    EXPECT_EQ(runCommand("cmp " + served + " '" + regular.file.string() + "'").exitStatus, 0);
    EXPECT_EQ(status(get("/" + host.token() + "/fonts/other.ttf")), 404);
    EXPECT_EQ(status(get("/fonts.css")), 403);
    runCommand("curl -s --max-time 5 -o " + boxes + " '" + prefix + "fonts/boxes.ttf'");
    // Read by FreeType (through Pillow): each drawn control a box of 600 thousandths of an em, tab not a box.
    const auto advances = runCommand(tarn::test::python() + " -c \"import sys; from PIL import ImageFont; f = ImageFont.truetype(sys.argv[1], 1000); "
                                     "print(f.getlength('\\x01'), f.getlength('\\x1b'), f.getlength('\\x85'), f.getmask('\\x01').getbbox() is not None)\" " + boxes + " 2>&1");
    EXPECT_EQ(advances.output, "600.0 600.0 600.0 True\n");
}

TEST_F(ServerTest, TheLoaderHoldsNoDataAndAllowsOnlyItsOwnScript) {
    const std::string page = runCommand("curl -s --max-time 5 '" + base + "/'").output;
    EXPECT_EQ(page.find(host.token()), std::string::npos);
    EXPECT_EQ(page.find("Row 1"), std::string::npos);
    const std::string head = get("/");
    EXPECT_NE(head.find("script-src 'self' 'sha256-"), std::string::npos) << head;
    EXPECT_NE(head.find("frame-ancestors 'none'"), std::string::npos);
    // The server listens on loopback only.
    const std::string listening = runCommand("ss -Hltn 'sport = :" + std::to_string(host.port()) + "'").output;
    EXPECT_NE(listening.find("127.0.0.1:" + std::to_string(host.port())), std::string::npos) << listening;
    for (const char* any : {"0.0.0.0:", "*:", "[::]:"}) EXPECT_EQ(listening.find(any + std::to_string(host.port())), std::string::npos);
}

}  // namespace
