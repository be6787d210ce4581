// The in-app browser against a proxy of Python's http.server (proxy_peer.py) and a TLS origin on loopback: what
// came through the proxy is shown as a page, offered as a file (a certificate in DER and PEM, with how to trust
// it), or told as what went wrong; saving goes to whoever receives files, and says when nobody can.
#include "Platform/SafariServices/BrowserStores.h"
#include "Platform/SafariServices/SafariViewController.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/FileExport.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Serialization.h"
#include "Platform/UI/WindowFixture.h"
#include "Platform/WebKit/WebView.h"
#include "support/CommandPeers.h"
#include "support/Nginx.h"
#include "support/Processes.h"
#include "support/TestPaths.h"

namespace safari {
namespace {

using Content = SafariViewController::Content;

class Presenter : public ui::ViewController, public SafariViewControllerDelegate {
public:
    void safariViewControllerDidFinish(SafariViewController&) override {
        finishedWhilePresenting.push_back(presentedViewController() != nullptr);
    }
    std::vector<bool> finishedWhilePresenting;
};

class SafariViewControllerTest : public WindowFixture {
protected:
    void TearDown() override {
        SafariViewController::fetchOptions() = FetchOptions{};
        ui::FileExport::shared().setReceiver(nullptr);
        ::unsetenv("SSL_CERT_FILE");
        ::unsetenv("SSL_CERT_DIR");
        if (home) ::setenv("HOME", home->c_str(), 1);
        if (configHome) ::setenv("XDG_CONFIG_HOME", configHome->c_str(), 1);
        SafariViewController::appTrustFolder().clear();
        WindowFixture::TearDown();
    }

    std::string path(const char* name) const { return (directory.path() / name).string(); }

    // A certificate and key made by openssl: `name`.pem, `name`.key and `name`.der.
    void makeCertificate(const std::string& name, const std::string& subject, const std::string& extensions) {
        tarn::test::runCommandChecked("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj '" +
                                      subject + "' " + extensions + " -keyout " + path((name + ".key").c_str()) + " -out " +
                                      path((name + ".pem").c_str()) + " 2>&1");
        tarn::test::runCommandChecked("openssl x509 -in " + path((name + ".pem").c_str()) + " -outform DER -out " +
                                      path((name + ".der").c_str()) + " 2>&1");
    }

    // The proxy peer, and the TLS origin it tunnels origin.test to.
    void startPeers() {
        makeCertificate("authority", "/CN=Test CA", "-addext basicConstraints=critical,CA:TRUE");
        makeCertificate("evil", "/CN=Evil\"; rm -rf ~; echo \"", "");
        makeCertificate("origin", "/CN=origin.test", "-addext subjectAltName=DNS:origin.test");
        originContext.reset(SSL_CTX_new(TLS_server_method()));
        ASSERT_EQ(SSL_CTX_use_certificate_file(originContext.get(), path("origin.pem").c_str(), SSL_FILETYPE_PEM), 1);
        ASSERT_EQ(SSL_CTX_use_PrivateKey_file(originContext.get(), path("origin.key").c_str(), SSL_FILETYPE_PEM), 1);
        origin = std::make_unique<tarn::test::LoopbackTLSServer>(originContext.get(), "127.0.0.1");
        proxy = std::make_unique<tarn::test::ChildProcess>(std::vector<std::string>{
            tarn::test::python(), (tarn::test::testDataDir() / "proxy_peer.py").string(), directory.path().string(),
            std::to_string(origin->port())});
        ASSERT_TRUE(dispatch::runMainUntil([&] { return std::filesystem::exists(directory.path() / "port"); }, std::chrono::seconds(10)));
        SafariViewController::fetchOptions().proxy.port = static_cast<std::uint16_t>(std::stoi(tarn::test::readFile(directory.path() / "port")));
        // A trust store of the test's own: OpenSSL reads these instead of the system's.
        std::filesystem::create_directories(directory.path() / "no-certificates");
        ::setenv("SSL_CERT_FILE", path("authority.pem").c_str(), 1);
        ::setenv("SSL_CERT_DIR", path("no-certificates").c_str(), 1);
    }

    // The browser presented on an address, once it shows what came back.
    std::shared_ptr<SafariViewController> open(const std::string& address) {
        auto browser = std::make_shared<SafariViewController>(*foundation::URL::parse(address));
        presenter->present(browser, false);
        drain();
        EXPECT_TRUE(dispatch::runMainUntil([&] { return browser->content() != Content::loading; }, std::chrono::seconds(10)))
            << address;
        window->layoutIfNeeded();
        return browser;
    }

    std::string shownHTML(const SafariViewController& browser) {
        const auto& page = browser.webView()->page();
        return page && page->html ? *page->html : std::string();
    }

    void close(SafariViewController& browser) {
        browser.userTapDone();
        drain();
    }

    // A home folder as a fresh system's: nothing but what the test puts in it.
    std::filesystem::path freshHome() {
        if (!home) home = std::getenv("HOME") ? std::getenv("HOME") : "";
        const auto fresh = directory.path() / "home";
        std::filesystem::create_directories(fresh / "Downloads");
        ::setenv("HOME", fresh.c_str(), 1);
        // Firefox's newer folder is found from this variable, else from the home folder.
        if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && !configHome) configHome = config;
        ::unsetenv("XDG_CONFIG_HOME");
        return fresh;
    }

    tarn::test::ScratchDirectory directory;
    std::optional<std::string> home;
    std::optional<std::string> configHome;
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> originContext{nullptr, SSL_CTX_free};
    std::unique_ptr<tarn::test::LoopbackTLSServer> origin;
    std::unique_ptr<tarn::test::ChildProcess> proxy;
    std::shared_ptr<Presenter> presenter = show(std::make_shared<Presenter>());
};

TEST_F(SafariViewControllerTest, ShowsItsAddressWhileLoadingAndTellsItsDelegateOnceDoneHasDismissedIt) {
    // Nothing listens on this port: the browser says the proxy is not running.
    SafariViewController::fetchOptions().proxy.port = tarn::test::freeLoopbackPort();
    auto browser = std::make_shared<SafariViewController>(*foundation::URL::parse("http://wirepath.internal/ca.der"));
    browser->delegate = presenter.get();
    presenter->present(browser, true);
    drain();
    EXPECT_EQ(window->visibleViewController(), browser.get());
    EXPECT_EQ(browser->title(), "wirepath.internal");
    EXPECT_EQ(browser->content(), Content::loading);
    const std::string proxy = "127.0.0.1:" + std::to_string(SafariViewController::fetchOptions().proxy.port);
    EXPECT_EQ(ui::visibleTexts(browser->view()),
              (std::vector<std::string>{"Done", "http://wirepath.internal/ca.der", "Loading through the proxy at " + proxy + "…", "Reload"}));

    const std::string json = ui::serializeToJSON(*window);
    EXPECT_NE(json.find("\"kind\":\"SafariViewController\""), std::string::npos);
    EXPECT_NE(json.find("\"url\":\"http://wirepath.internal/ca.der\""), std::string::npos);

    ASSERT_TRUE(dispatch::runMainUntil([&] { return browser->content() != Content::loading; }, std::chrono::seconds(10)));
    EXPECT_EQ(browser->content(), Content::failure);
    EXPECT_EQ(browser->failure()->kind, FetchFailure::Kind::proxyNotRunning);
    EXPECT_EQ(ui::visibleTexts(browser->view()),
              (std::vector<std::string>{"Done", "http://wirepath.internal/ca.der", "Cannot Open the Page",
                                        "Nothing answers at " + proxy + ": the proxy is not running. Start it, then reload.",
                                        "Reload"}));
    // The bar's parts and the message lie side by side, within the view.
    window->layoutIfNeeded();
    const ui::View& view = browser->view();
    for (const auto& part : view.subviews()) {
        if (part->isHidden) continue;
        EXPECT_LE(part->frame.maxX(), view.frame.size.width);
        EXPECT_LE(part->frame.maxY(), view.frame.size.height);
    }

    // Escape closes it as Done does.
    EXPECT_TRUE(window->pressKey(ui::KeyInput::escape));
    EXPECT_TRUE(presenter->finishedWhilePresenting.empty());
    drain();
    EXPECT_EQ(presenter->finishedWhilePresenting, std::vector{false});
    EXPECT_EQ(window->visibleViewController(), presenter.get());
}

TEST_F(SafariViewControllerTest, OpensOnlyWebAddresses) {
    EXPECT_NO_THROW(SafariViewController(*foundation::URL::parse("HTTPS://example.com/")));
    for (std::string_view text : {"file:///etc/passwd", "mailto:a@b.c", "/relative", "javascript:alert(1)"}) {
        SCOPED_TRACE(std::string(text));
        EXPECT_THROW(SafariViewController(*foundation::URL::parse(text)), std::invalid_argument);
    }
}

TEST_F(SafariViewControllerTest, ShowsPagesTextFilesAndFailuresAsTheyCameThroughTheProxy) {
    startPeers();
    struct Case {
        std::string address;
        Content content;
        std::string shown;  // in the page's HTML, the file's name or the failure's description
    } cases[] = {
        {"http://site.test/page", Content::page, "<h1>Hello from site.test</h1>"},
        {"http://site.test/moved", Content::page, "<h1>Hello from site.test</h1>"},
        {"http://site.test/notes.txt", Content::page, "plain &lt;text&gt; &amp; more"},
        {"https://origin.test/", Content::failure, "The certificate of origin.test is not trusted: "},
        {"http://site.test/missing", Content::failure, "The server answered 404 Not Found.\nno such page\n"},
        {"https://offline.test/licence", Content::failure, "The proxy could not connect to offline.test: 502 Bad Gateway."},
        {"http://site.test/data.bin", Content::file, "data.bin"},
        {"http://site.test/report", Content::file, "etc_report 1.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        auto browser = open(c.address);
        EXPECT_EQ(browser->content(), c.content);
        switch (c.content) {
            case Content::page: EXPECT_NE(shownHTML(*browser).find(c.shown), std::string::npos) << shownHTML(*browser); break;
            case Content::failure:
                ASSERT_TRUE(browser->failure());
                EXPECT_TRUE(browser->failure()->description.starts_with(c.shown)) << browser->failure()->description;
                EXPECT_TRUE(browser->webView()->isHidden);
                break;
            case Content::file:
                ASSERT_TRUE(browser->download());
                EXPECT_EQ(browser->download()->name, c.shown);
                EXPECT_FALSE(browser->download()->isCertificate);
                EXPECT_EQ(ui::visibleTexts(browser->view())[2], "Save " + c.shown) << "read before Reload, which comes last";
                break;
            case Content::loading: break;
        }
        close(*browser);
    }
    auto binary = open("http://site.test/data.bin");
    ASSERT_TRUE(binary->download());
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(binary->download()->bytes, all);
    close(*binary);

    // Once the origin's certificate is trusted, its page shows.
    ::setenv("SSL_CERT_FILE", path("origin.pem").c_str(), 1);
    auto secure = open("https://origin.test/");
    EXPECT_EQ(secure->content(), Content::page);
    EXPECT_NE(shownHTML(*secure).find("<pre style=\"background:none;padding:0\">ok</pre>"), std::string::npos) << shownHTML(*secure);
    close(*secure);
}

TEST_F(SafariViewControllerTest, ACertificateIsOfferedInDERAndPEMWithHowToTrustItAndSavingSaysWhatBecameOfIt) {
    startPeers();
    auto browser = open("http://wirepath.internal/ca.der");
    ASSERT_EQ(browser->content(), Content::file) << (browser->failure() ? browser->failure()->description : "");
    const auto& file = *browser->download();
    EXPECT_TRUE(file.isCertificate);
    EXPECT_EQ(file.name, "ca.der");
    EXPECT_EQ(file.pemName, "ca.pem");
    EXPECT_EQ(file.certificateName, "Test CA");
    EXPECT_EQ(file.bytes, tarn::test::readBytes(directory.path() / "authority.der"));
    EXPECT_EQ(file.pem, tarn::test::readFile(directory.path() / "authority.pem"));
    const std::string page = shownHTML(*browser);
    for (const char* step : {"sudo cp ~/Downloads/ca.pem /usr/local/share/ca-certificates/test-ca.crt\nsudo update-ca-certificates",
                             "certutil -d sql:$HOME/.pki/nssdb -A -t \"C,,\" -n \"Test CA\" -i ~/Downloads/ca.pem",
                             "Trust this CA to identify websites", "<dt>Issued to</dt><dd>Test CA</dd>"}) {
        EXPECT_NE(page.find(step), std::string::npos) << step << "\n" << page;
    }
    const auto texts = ui::visibleTexts(browser->view());
    EXPECT_EQ(std::vector(texts.begin() + 2, texts.end()), (std::vector<std::string>{"Save ca.der", "Save ca.pem", "Reload"}));

    // Nobody receives files: the save says so, and nothing is reported as saved.
    browser->userSave();
    EXPECT_EQ(browser->saveOutcome(), "ca.der was not saved. " + std::string(ui::FileExport::noReceiver));

    std::vector<ui::FileExport::File> received;
    ui::FileExport::Completion pending;
    ui::FileExport::shared().setReceiver([&](ui::FileExport::File f, ui::FileExport::Completion completion) {
        received.push_back(std::move(f));
        pending = std::move(completion);
    });
    browser->userSave(true);
    EXPECT_EQ(browser->saveOutcome(), "Saving ca.pem…") << "not saved until the receiver took it";
    pending(std::nullopt);
    EXPECT_EQ(browser->saveOutcome(), "Saved ca.pem to your downloads.");
    browser->userSave(false);
    pending("the disk is full");
    EXPECT_EQ(browser->saveOutcome(), "ca.der was not saved. the disk is full");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].name, "ca.pem");
    EXPECT_EQ(std::string(received[0].bytes.begin(), received[0].bytes.end()), file.pem);
    EXPECT_EQ(received[1].name, "ca.der");
    EXPECT_EQ(received[1].bytes, file.bytes);
    // The page with what it is lies below the bar, the buttons and the outcome, down to the bottom of the view.
    window->layoutIfNeeded();
    EXPECT_GT(browser->webView()->frame.minY(), 50 + 44);
    EXPECT_EQ(browser->webView()->frame.maxY(), browser->view().frame.size.height);

    // A reload shows the page afresh; an answer to a save made before it is not shown.
    browser->userSave(false);
    browser->userTapReload();
    ASSERT_TRUE(dispatch::runMainUntil([&] { return browser->content() == Content::file; }, std::chrono::seconds(10)));
    pending(std::nullopt);
    EXPECT_EQ(browser->saveOutcome(), "");
    close(*browser);
}

// Each command of a certificate's page, pasted line by line into a shell on a fresh home: Chromium's store is
// made before the certificate goes in, each Firefox profile found gets its line, and the app's own folder takes
// the file. Afterwards every store holds the authority, trusted for identifying servers.
TEST_F(SafariViewControllerTest, ACertificatesCommandsWorkAsPastedOnAFreshHome) {
    startPeers();
    const auto fresh = freshHome();
    const auto trusted = fresh / ".local/share/tarnwick/trusted";
    SafariViewController::appTrustFolder() = trusted;

    // No Firefox has run here: the page says so, naming where it looked, instead of giving a command for a folder
    // to find.
    auto none = open("http://wirepath.internal/ca.der");
    EXPECT_NE(shownHTML(*none).find("No Firefox profile was found in $HOME/.mozilla/firefox, $HOME/.mozilla/firefox-esr or "
                                    "$HOME/.config/mozilla/firefox"),
              std::string::npos) << shownHTML(*none);
    close(*none);

    // Three profiles, as Firefox leaves them: one in each of the older folders, and one where a newer Firefox ESR
    // keeps them, which its profiles.ini names; and a folder that is none.
    const auto release = fresh / ".mozilla/firefox/k3x9.default-release";
    const auto esr = fresh / ".mozilla/firefox-esr/p0q1.default-esr";
    const auto config = fresh / ".config/mozilla/firefox/w7t2.default-esr";
    for (const auto& profile : {release, esr, config}) {
        std::filesystem::create_directories(profile);
        tarn::test::runCommandChecked("certutil -d sql:" + profile.string() + " -N --empty-password 2>&1");
        tarn::test::writeFile(profile / "prefs.js", "// prefs\n");
    }
    tarn::test::writeFile(fresh / ".config/mozilla/firefox/profiles.ini",
                          "[Profile0]\nName=default-esr\nIsRelative=1\nPath=w7t2.default-esr\n\n[General]\nStartWithLastProfile=1\n");
    std::filesystem::create_directories(fresh / ".mozilla/firefox/Crash Reports");
    auto browser = open("http://wirepath.internal/ca.der");
    ASSERT_EQ(browser->content(), Content::file);
    tarn::test::writeFile(fresh / "Downloads/ca.pem", browser->download()->pem);
    const std::string page = shownHTML(*browser);
    close(*browser);

    std::vector<std::string> lines;
    for (std::size_t at = page.find("<pre>"); at != std::string::npos; at = page.find("<pre>", at + 1)) {
        std::string block = page.substr(at + 5, page.find("</pre>", at) - at - 5);
        for (auto [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
            for (auto p = block.find(entity); p != std::string::npos; p = block.find(entity, p + 1)) block.replace(p, std::strlen(entity), c);
        for (std::size_t start = 0; start <= block.size();) {
            const auto end = std::min(block.find('\n', start), block.size());
            lines.push_back(block.substr(start, end - start));
            start = end + 1;
        }
    }
    const auto with = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(with("certutil -d sql:$HOME/.mozilla/firefox/k3x9.default-release -A"), 1) << page;
    EXPECT_EQ(with("certutil -d sql:$HOME/.mozilla/firefox-esr/p0q1.default-esr -A"), 1) << page;
    EXPECT_EQ(with("certutil -d sql:$HOME/.config/mozilla/firefox/w7t2.default-esr -A"), 1) << page;
    EXPECT_EQ(with("Crash Reports"), 0) << page;
    EXPECT_EQ(with("curl --cacert ~/Downloads/ca.pem --proxy http://127.0.0.1:"), 1) << page;
    EXPECT_NE(page.find("$HOME/.local/share/tarnwick/trusted"), std::string::npos) << page;
    for (const std::string& line : lines) {
        // The system's store needs root, and curl a site: the rest runs here.
        if (line.starts_with("sudo ") || line.starts_with("curl ")) continue;
        const auto ran = tarn::test::runCommand("HOME=" + fresh.string() + " bash -c '" + line + "' 2>&1");
        EXPECT_EQ(ran.exitStatus, 0) << line << "\n" << ran.output;
    }
    for (const auto& store : {fresh / ".pki/nssdb", release, esr, config}) {
        const auto listed = tarn::test::runCommand("certutil -L -d sql:" + store.string() + " 2>&1").output;
        EXPECT_NE(listed.find("Test CA"), std::string::npos) << store << "\n" << listed;
        EXPECT_NE(listed.find("C,,"), std::string::npos) << store << "\n" << listed;
    }
    EXPECT_EQ(tarn::test::readFile(trusted / "ca.pem"), tarn::test::readFile(directory.path() / "authority.pem"));
}

// A certificate's name reaches the commands a person pastes into a shell only in letters, digits and a few
// harmless marks; in the page it is escaped.
TEST_F(SafariViewControllerTest, ANameInACertificateCannotBecomeACommand) {
    startPeers();
    auto browser = open("http://site.test/evil.crt");
    ASSERT_EQ(browser->content(), Content::file) << (browser->failure() ? browser->failure()->description : "");
    EXPECT_EQ(browser->download()->certificateName, "Evil__ rm -rf __ echo");
    EXPECT_EQ(browser->download()->name, "evil.der");
    const std::string page = shownHTML(*browser);
    EXPECT_NE(page.find("<dd>Evil&quot;; rm -rf ~; echo &quot;</dd>"), std::string::npos) << page;
    EXPECT_NE(page.find("-n \"Evil__ rm -rf __ echo\" -i ~/Downloads/evil.pem"), std::string::npos) << page;
    EXPECT_NE(page.find("/usr/local/share/ca-certificates/evil-rm-rf-echo.crt"), std::string::npos) << page;
    // No command holds a quote, a semicolon or a substitution of the certificate's.
    for (std::size_t at = page.find("<pre>"); at != std::string::npos; at = page.find("<pre>", at + 1)) {
        const std::string command = page.substr(at, page.find("</pre>", at) - at);
        EXPECT_EQ(command.find(';'), std::string::npos) << command;
        EXPECT_EQ(command.find('`'), std::string::npos) << command;
        EXPECT_EQ(command.find("rm -rf ~"), std::string::npos) << command;
    }
    close(*browser);
}

// Firefox's profiles where it keeps them: what profiles.ini names (relative to its folder or not, each once, only
// those that exist), beside the profile folders found in each place; the newer place follows XDG_CONFIG_HOME.
TEST(BrowserStoresTest, FirefoxProfilesAreReadFromProfilesIniWhereFirefoxKeepsThem) {
    tarn::test::ScratchDirectory directory;
    const auto home = directory.path() / "home";
    const auto folder = home / ".config/mozilla/firefox";
    const std::optional<std::string> config =
        std::getenv("XDG_CONFIG_HOME") ? std::optional<std::string>(std::getenv("XDG_CONFIG_HOME")) : std::nullopt;
    ::unsetenv("XDG_CONFIG_HOME");
    for (const auto& made : {folder / "Profiles/a1.default", directory.path() / "elsewhere/b2.work", folder / "c3.default-esr"})
        std::filesystem::create_directories(made);
    tarn::test::writeFile(folder / "c3.default-esr/prefs.js", "// prefs\n");
    tarn::test::writeFile(folder / "profiles.ini",
                          "[Install4F96D1932A9F858E]\nDefault=Profiles/not-a-profile\n\n"
                          "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/a1.default\r\n\n"
                          "[Profile1]\nName=work\nIsRelative=0\nPath=" + (directory.path() / "elsewhere/b2.work").string() + "\n\n"
                          "[Profile2]\nPath=gone.default\n\n"
                          "[Profile3]\nPath=c3.default-esr\nIsRelative=1\n\n[General]\nVersion=2\n");
    EXPECT_EQ(firefoxProfiles(home), (std::vector<std::filesystem::path>{directory.path() / "elsewhere/b2.work",
                                                                          folder / "Profiles/a1.default", folder / "c3.default-esr"}));

    const auto elsewhere = directory.path() / "config";
    std::filesystem::create_directories(elsewhere / "mozilla/firefox/d4.default-esr");
    tarn::test::writeFile(elsewhere / "mozilla/firefox/profiles.ini", "[Profile0]\nPath=d4.default-esr\n");
    ::setenv("XDG_CONFIG_HOME", elsewhere.c_str(), 1);
    EXPECT_EQ(firefoxProfiles(home), std::vector<std::filesystem::path>{elsewhere / "mozilla/firefox/d4.default-esr"});
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(firefoxProfiles(home).size(), 3u) << "a relative XDG_CONFIG_HOME is ignored";
    if (config) ::setenv("XDG_CONFIG_HOME", config->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace safari
