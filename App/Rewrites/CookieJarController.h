#pragma once
// The cookies of a document's jar, one section per domain: add, edit and delete single cookies, empty the jar,
// and refill it from the responses recorded in the document. Every change goes to the jar and is then announced
// with "updatedCookieJar"; the screen reloads on that notification from anyone.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Capture/Actor.h"
#include "App/Capture/Document.h"
#include "App/Cookies/CookieJar.h"
#include "App/Rules/Settings.h"
#include "Platform/UI/DiffableDataSource.h"

namespace tarn {

// Sections are domains (as stored in the cookies) and head their section; items are cookies by identity.
class CookieJarTableViewDiffableDataSource : public ui::TableViewDiffableDataSource<std::string, Cookie> {
public:
    using ui::TableViewDiffableDataSource<std::string, Cookie>::TableViewDiffableDataSource;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
};

class CookieJarController : public ui::TableViewController {
public:
    CookieJarController(std::shared_ptr<Document> document, std::shared_ptr<Actor<CookieJar>> cookieJar,
                        Settings& settings = Settings::shared());
    ~CookieJarController() override;
    std::string kind() const override { return "CookieJarController"; }

    const std::shared_ptr<Document> document;
    const std::shared_ptr<Actor<CookieJar>> cookieJar;
    Settings& settings;
    const std::string subtitleCell = "subtitle";
    CookieJarTableViewDiffableDataSource& dataSource();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;

    // Rebuilds the list from the jar; `completion` runs once the snapshot is applied.
    void reload(bool animated, std::function<void()> completion = {});
    void addCookie();
    void editCookie(const Cookie& cookie);
    void deleteCookie(const Cookie& cookie);
    void confirmDeleteAll();
    void confirmRestore();
    // The cookies that the recorded responses set, in the order they are stored: responses that ended earlier
    // first, so that where several set one cookie the latest stands; responses without an end time first of all.
    static std::vector<Cookie> cookiesFromHistory(const Project& project);

    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<ui::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                           const ui::IndexPath&) override;

private:
    // Runs a change on the jar, then reloads, then announces it.
    void change(std::function<void(CookieJar&)> operation);
    void openEditor(Cookie cookie, std::optional<foundation::UUID> replacing);
    void updateBackgroundView();
    std::shared_ptr<CookieJarTableViewDiffableDataSource> dataSource_;
};

}  // namespace tarn
