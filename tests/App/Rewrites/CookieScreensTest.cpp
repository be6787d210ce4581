#include <gtest/gtest.h>

#include "App/Rewrites/CookieController.h"
#include "App/Rewrites/CookieJarController.h"
#include "App/Views/SharedCells.h"
#include "ScreenActions.h"
#include "support/ScreenFixture.h"

namespace tarn {
namespace {

using Rows = std::vector<std::vector<std::string>>;

HTTP::Request requestTo(const std::string& host, const std::string& uri = "/") {
    HTTP::Request request;
    request.uri = uri;
    request.method = "GET";
    request.headers = {{"Host", host}};
    return request;
}

Cookie parsed(const std::string& setCookie, const std::string& host) { return *CookieJar::parse(setCookie, host, "/"); }

// A cookie as the editor stores it: the domain exactly as typed.
Cookie typed(std::string name, std::string value, std::string domain, bool hostOnly) {
    Cookie cookie;
    cookie.name = std::move(name);
    cookie.value = std::move(value);
    cookie.domain = std::move(domain);
    cookie.path = "/";
    cookie.createdAt = foundation::Date::now();
    cookie.expiresAt = Cookie::distantFuture;
    cookie.hostOnly = hostOnly;
    return cookie;
}

class CookieScreensTest : public test::ScreenActions<test::ScreenFixture> {
protected:
    std::shared_ptr<CookieJarController> openJar() {
        auto screen = present(std::make_shared<CookieJarController>(document, capture->cookieJar(), settings));
        settle();
        notifications.take();
        return screen;
    }
    void store(std::vector<Cookie> cookies) {
        capture->cookieJar()->runAndWait([&](CookieJar& j) { j.store(cookies); });
    }
    std::vector<Cookie> jarCookies() {
        return capture->cookieJar()->runAndWait([](CookieJar& j) { return j.allCookies(); });
    }
    std::vector<std::string> sections(CookieJarController& screen) {
        std::vector<std::string> titles;
        for (int s = 0; s < screen.tableView().numberOfSections(); ++s) titles.push_back(screen.tableView().headerTitle(s).value_or(""));
        return titles;
    }
    CookieController* editor() { return dynamic_cast<CookieController*>(window->visibleViewController()); }
    ui::TextField& field(CookieController& form, ui::IndexPath indexPath) { return *cellAt<TextFieldCell>(form, indexPath).textField; }
    void chooseFromMenu(CookieJarController& screen, const std::string& title) {
        auto menu = screen.navigationItem().rightBarButtonItems->at(1)->userTap();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(ui::chooseMenuPath(*menu, {title}));
        drain();
    }
};

TEST_F(CookieScreensTest, CookiesShowByDomainInCodePointOrder) {
    auto screen = openJar();
    ui::TableView& table = screen->tableView();
    EXPECT_EQ(table.numberOfSections(), 0);
    ASSERT_NE(table.backgroundView(), nullptr);
    EXPECT_EQ(ui::visibleTexts(*table.backgroundView()),
              (std::vector<std::string>{"No Cookies", "Cookie jar stores cookies assigned by server responses."}));

    store({typed("b", "2", "a.example", true), typed("A", "1", "a.example", true), typed("a", "3", "a.example", false),
           typed("z", "", "B.example", false)});
    ui::NotificationCenter::defaultCenter().post(std::string(updatedCookieJar));
    settle();
    EXPECT_EQ(sections(*screen), (std::vector<std::string>{"B.example", "a.example"}));
    EXPECT_EQ(table.rowTexts(0), (Rows{{"z"}}));
    EXPECT_EQ(table.rowTexts(1), (Rows{{"A", "1"}, {"a", "3"}, {"b", "2"}}));
    EXPECT_EQ(table.backgroundView(), nullptr);
}

TEST_F(CookieScreensTest, AddedCookieIsValidatedThenStored) {
    auto screen = openJar();
    chooseFromMenu(*screen, "Add Cookie");
    CookieController* form = editor();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), "Cookie");
    EXPECT_TRUE(field(*form, {0, 0}).isFirstResponder()) << "a new cookie starts at its domain";

    ui::userType(field(*form, {0, 0}), " shop.test");
    ui::userType(field(*form, {1, 1}), "abc");
    form->navigationItem().rightBarButtonItem()->userTap();
    drain();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Invalid cookie");
    EXPECT_EQ(alert()->message, "Cookie must have a non empty domain, name and value.");
    answer({});
    EXPECT_EQ(field(*form, {0, 0}).text(), " shop.test") << "the form keeps what was typed";

    ui::userType(field(*form, {1, 0}), "ses\r\nsion");
    form->navigationItem().rightBarButtonItem()->userTap();
    settle();
    EXPECT_EQ(editor(), nullptr);
    const auto cookies = jarCookies();
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].domain, " shop.test") << "blanks are kept as typed";
    EXPECT_EQ(cookies[0].name, "session") << "a cookie field holds one line";
    EXPECT_EQ(cookies[0].path, "");
    EXPECT_FALSE(cookies[0].hostOnly);
    EXPECT_EQ(notifications.take(), (std::vector<std::string>{"updatedCookieJar"}));
    EXPECT_EQ(screen->tableView().rowTexts(0), (Rows{{"session", "abc"}}));
}

// Saving an edited cookie replaces the one it was opened from, also when its name, path, domain or host-only flag
// changed: the two never stand side by side.
TEST_F(CookieScreensTest, EditingACookieReplacesIt) {
    store({parsed("id=1; Path=/app", "shop.test"), parsed("other=x", "shop.test")});
    auto screen = openJar();
    ASSERT_EQ(screen->tableView().rowTexts(0), (Rows{{"id", "1"}, {"other", "x"}}));
    const auto original = jarCookies();

    screen->tableView().userTapRow({0, 0});
    drain();
    CookieController* form = editor();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(field(*form, {1, 1}).isFirstResponder()) << "a cookie with a domain starts at its value";
    dynamic_cast<ui::Switch&>(*cellAt(*form, {3, 0}).accessoryView()).userToggle();
    form->navigationItem().leftBarButtonItem()->userTap();
    settle();
    EXPECT_TRUE(notifications.take().empty());
    EXPECT_EQ(jarCookies().size(), 2u);
    // Escape, with the value field editing, cancels too.
    screen->tableView().userTapRow({0, 0});
    drain();
    ui::userType(field(*editor(), {1, 1}), "2");
    EXPECT_TRUE(window->pressKey(ui::KeyInput::escape));
    settle();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_TRUE(notifications.take().empty());
    EXPECT_EQ(screen->tableView().rowTexts(0), (Rows{{"id", "1"}, {"other", "x"}}));

    screen->tableView().userTapRow({0, 0});
    drain();
    form = editor();
    ui::TextField& name = field(*form, {1, 0});
    ui::userType(name, "");
    name.userClear();
    ui::userType(name, "token");
    form->navigationItem().rightBarButtonItem()->userTap();
    settle();
    EXPECT_EQ(notifications.take(), (std::vector<std::string>{"updatedCookieJar"}));
    EXPECT_EQ(screen->tableView().rowTexts(0), (Rows{{"other", "x"}, {"token", "1"}}));
    for (const Cookie& cookie : jarCookies()) {
        EXPECT_NE(cookie.name, "id");
        if (cookie.name == "token") {
            EXPECT_EQ(cookie.path, "/app");
        }
    }
}

TEST_F(CookieScreensTest, DeletingOneOrAllCookies) {
    store({parsed("a=1", "one.test"), parsed("b=2", "one.test")});
    auto screen = openJar();
    EXPECT_EQ(screen->tableView().userPerformSwipeAction({0, 0}, false, "Delete"), true);
    settle();
    EXPECT_EQ(screen->tableView().rowTexts(0), (Rows{{"b", "2"}}));
    EXPECT_EQ(notifications.take(), (std::vector<std::string>{"updatedCookieJar"}));

    chooseFromMenu(*screen, "Delete All");
    EXPECT_EQ(alert()->title(), "Delete All Cookies");
    answer({}, "Cancel");
    settle();
    EXPECT_TRUE(notifications.take().empty());
    EXPECT_EQ(jarCookies().size(), 1u);
    for (int round = 0; round < 2; ++round) {
        chooseFromMenu(*screen, "Delete All");
        answer({}, "Delete All");
        settle();
        EXPECT_EQ(notifications.take(), (std::vector<std::string>{"updatedCookieJar"})) << "also for an empty jar";
    }
    EXPECT_TRUE(jarCookies().empty());
    EXPECT_NE(screen->tableView().backgroundView(), nullptr);
}

// Where several recorded responses set one cookie, the one that ended last stands; responses without an end
// time count as the oldest. Cookies that no response sets stay.
TEST_F(CookieScreensTest, RestoreFromHistoryKeepsTheLatestAssignment) {
    auto record = [this](std::vector<std::string> setCookies, std::optional<double> endedAt, bool hasResponse = true) {
        Entry entry;
        entry.transaction.request = requestTo("shop.test", "/cart/view");
        if (hasResponse) {
            HTTP::Response response;
            response.status = 200;
            for (auto& line : setCookies) response.headers.push_back({"Set-Cookie", line});
            entry.transaction.response = response;
        }
        if (endedAt) entry.transaction.metrics.responseEndDate = foundation::Date::fromUnix(*endedAt);
        document->project->history.entries.insert_or_assign(entry.uuid, entry);
    };
    record({"s=newest; Path=/"}, 1'700'000'300);
    record({"s=undated; Path=/"}, std::nullopt);
    record({"s=older; Path=/", "cart=1"}, 1'700'000'100);
    record({"s=pending"}, 1'700'000'400, false);
    store({parsed("kept=yes", "other.test")});
    auto screen = openJar();

    chooseFromMenu(*screen, "Restore from History");
    EXPECT_EQ(alert()->message, "Cookie jar will be updated with cookies assigned by server responses that are currently "
                                "in message history.");
    answer({}, "Restore");
    settle();
    EXPECT_EQ(notifications.take(), (std::vector<std::string>{"updatedCookieJar"}));
    EXPECT_EQ(sections(*screen), (std::vector<std::string>{"other.test", "shop.test"}));
    EXPECT_EQ(screen->tableView().rowTexts(1), (Rows{{"cart", "1"}, {"s", "newest"}}));
    for (const Cookie& cookie : jarCookies()) {
        if (cookie.name == "cart") {
            EXPECT_EQ(cookie.path, "/cart");
        }
    }

    document->project->history.entries.clear();
    chooseFromMenu(*screen, "Restore from History");
    answer({}, "Restore");
    settle();
    EXPECT_EQ(notifications.take(), (std::vector<std::string>{"updatedCookieJar"}));
    EXPECT_EQ(jarCookies().size(), 3u);
}

// A second after the screen appears, the rating prompt asks for a review when the app is active and has been
// launched often enough, and not again within 360 days.
TEST_F(CookieScreensTest, TheScreenAsksForAReviewOnlyWhenDue) {
    ui::Application::shared().reset();
    auto scene = ui::Application::shared().connectScene(nullptr);
    for (int launch = 0; launch < 10; ++launch) settings.countLaunch();
    openJar();
    advance(1.0);
    EXPECT_EQ(ui::Application::shared().reviewRequests, 0) << "ten launches are not enough";

    root->dismiss(false);
    settings.countLaunch();
    openJar();
    advance(0.5);
    EXPECT_EQ(ui::Application::shared().reviewRequests, 0);
    advance(0.5);
    EXPECT_EQ(ui::Application::shared().reviewRequests, 1);
    EXPECT_TRUE(settings.lastPromptedReview().has_value());

    root->dismiss(false);
    openJar();
    advance(1.0);
    EXPECT_EQ(ui::Application::shared().reviewRequests, 1);
    ui::Application::shared().reset();
}

}  // namespace
}  // namespace tarn
