#include "App/Rewrites/CookieJarController.h"

#include <algorithm>
#include <map>

#include "App/Capture/TunnelManager.h"
#include "App/Rewrites/CookieController.h"
#include "App/Rewrites/RowLooks.h"
#include "App/Views/Alerts.h"
#include "App/Views/ReviewPrompt.h"
#include "App/Views/SharedCells.h"
#include "App/Views/SharedViews.h"
#include "Platform/UI/Containers.h"

namespace tarn {

std::optional<std::string> CookieJarTableViewDiffableDataSource::titleForHeaderInSection(ui::TableView&, int section) {
    const auto sections = snapshot().sectionIdentifiers();
    if (section < 0 || static_cast<std::size_t>(section) >= sections.size()) return std::nullopt;
    return sections[static_cast<std::size_t>(section)];
}

CookieJarController::CookieJarController(std::shared_ptr<Document> documentValue, std::shared_ptr<Actor<CookieJar>> jar,
                                         Settings& settingsValue)
    : ui::TableViewController(ui::TableViewStyle::plain),
      document(std::move(documentValue)),
      cookieJar(std::move(jar)),
      settings(settingsValue) {
    ui::NotificationCenter::defaultCenter().addObserver(
        this, std::string(updatedCookieJar), [weak = ui::Weak<CookieJarController>(this)](const ui::Notification&) {
            ui::mainActorTask([weak] {
                if (weak) weak->reload(true);
            });
        });
    defineAction("done:", [this](ui::Sender) { dismiss(true); });
}

CookieJarController::~CookieJarController() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    ui::printDeinit("CookieJarController");
}

void CookieJarController::loadView() {
    ui::TableViewController::loadView();
    dataSource();
}

CookieJarTableViewDiffableDataSource& CookieJarController::dataSource() {
    if (!dataSource_) {
        ui::TableView& table = tableView();
        table.registerClass<SubtitleCell>(subtitleCell);
        dataSource_ = std::make_shared<CookieJarTableViewDiffableDataSource>(
            table, [cellIdentifier = subtitleCell](ui::TableView& tableView, const ui::IndexPath& indexPath, const Cookie& cookie) {
                auto cell = tableView.dequeueReusableCell(cellIdentifier, indexPath);
                cell->textLabel()->setText(cookie.name);
                cell->textLabel()->font = ui::Font::preferredFont(ui::TextStyle::body);
                cell->textLabel()->textColor = ui::Color::label();
                cell->detailTextLabel()->setText(cookie.value);
                cell->detailTextLabel()->textColor = ui::Color::secondaryLabel();
                cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
                return cell;
            });
        dataSource_->defaultRowAnimation = ui::TableViewRowAnimation::fade;
    }
    return *dataSource_;
}

void CookieJarController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle("Cookie Jar");
    preferredContentSize = {360, 800};
    ui::Weak<CookieJarController> weak(this);
    auto add = ui::Action::make("Add Cookie", ui::Image::systemName("plus"), [weak](ui::Action&) {
        if (weak) weak->addCookie();
    });
    auto restore = ui::Action::make("Restore from History", ui::Image::systemName("arrow.counterclockwise"), [weak](ui::Action&) {
        if (weak) weak->confirmRestore();
    });
    auto deleteAll = ui::Action::make("Delete All", ui::Image::systemName("trash"), [weak](ui::Action&) {
        if (weak) weak->confirmDeleteAll();
    });
    deleteAll->attributes = ui::MenuElementAttributes{.destructive = true};
    const ui::MenuOptions inlined{.displayInline = true};
    auto menu = ui::Menu::make("", {ui::Menu::make("", {add}, inlined), ui::Menu::make("", {restore}, inlined),
                                    ui::Menu::make("", {deleteAll}, inlined)});
    auto more = ui::BarButtonItem::withMenu(std::nullopt, ui::Image::systemName("ellipsis.circle"), menu);
    more->accessibilityLabel = "More";
    navigationItem().rightBarButtonItems = {ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "done:"),
                                            more};
    ui::mainActorTask([weak] {
        if (weak) weak->reload(false);
    });
}

void CookieJarController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    ui::MainQueue::shared().asyncAfter(1.0, [weak = ui::Weak<CookieJarController>(this)] {
        if (!weak) return;
        if (ui::WindowScene* scene = ui::Application::shared().foregroundActiveWindowScene())
            requestReviewIfNeeded(weak->settings, *scene);
    });
}

std::vector<std::shared_ptr<ui::KeyCommand>> CookieJarController::keyCommands() const { return closeKeyCommands(); }

void CookieJarController::reload(bool animated, std::function<void()> completion) {
    cookieJar->run([](CookieJar& jar) { return jar.allCookies(); },
                   [weak = ui::Weak<CookieJarController>(this), animated, completion = std::move(completion)](std::vector<Cookie> cookies) {
                       if (!weak) return;
                       std::map<std::string, std::vector<Cookie>> byDomain;
                       for (Cookie& cookie : cookies) byDomain[cookie.domain].push_back(std::move(cookie));
                       CookieJarTableViewDiffableDataSource::Snapshot snapshot;
                       for (auto& [domain, domainCookies] : byDomain) {
                           std::stable_sort(domainCookies.begin(), domainCookies.end(),
                                            [](const Cookie& a, const Cookie& b) { return a.name < b.name; });
                           snapshot.appendSections({domain});
                           snapshot.appendItems(domainCookies, domain);
                       }
                       weak->dataSource().apply(std::move(snapshot), animated);
                       weak->updateBackgroundView();
                       if (completion) completion();
                   });
}

void CookieJarController::updateBackgroundView() {
    if (dataSource().snapshot().numberOfSections() == 0) {
        tableView().setBackgroundView(std::make_shared<TableBackgroundView>(
            std::nullopt, "No Cookies", "Cookie jar stores cookies assigned by server responses.", false));
    } else {
        tableView().setBackgroundView(nullptr);
    }
}

void CookieJarController::change(std::function<void(CookieJar&)> operation) {
    cookieJar->run(std::move(operation), [weak = ui::Weak<CookieJarController>(this)] {
        if (!weak) return;
        weak->reload(true, [] { ui::NotificationCenter::defaultCenter().post(std::string(updatedCookieJar)); });
    });
}

void CookieJarController::openEditor(Cookie cookie, std::optional<foundation::UUID> replacing) {
    auto editor = std::make_shared<CookieController>(std::move(cookie));
    // Saving an edited cookie replaces the one it was opened from, whatever its key has become.
    editor->updating = [weak = ui::Weak<CookieJarController>(this), replacing](const Cookie& saved) {
        if (!weak) return;
        weak->change([replacing, saved](CookieJar& jar) {
            if (replacing) jar.remove(*replacing);
            jar.store({saved});
        });
    };
    present(std::make_shared<ui::NavigationController>(editor), true);
}

void CookieJarController::addCookie() {
    Cookie cookie;
    cookie.createdAt = foundation::Date::now();
    cookie.expiresAt = Cookie::distantFuture;
    cookie.hostOnly = false;
    openEditor(std::move(cookie), std::nullopt);
}

void CookieJarController::editCookie(const Cookie& cookie) { openEditor(cookie, cookie.uuid); }

void CookieJarController::deleteCookie(const Cookie& cookie) {
    change([uuid = cookie.uuid](CookieJar& jar) { jar.remove(uuid); });
}

void CookieJarController::confirmDeleteAll() {
    showConfirmation(*this, "Delete All Cookies", "All cookies in cookie jar will be deleted.", "Delete All",
                     ui::AlertAction::Style::destructive, ui::AlertController::Style::alert, std::nullopt,
                     [weak = ui::Weak<CookieJarController>(this)](ui::AlertAction&) {
                         if (weak) weak->change([](CookieJar& jar) { jar.removeAll(); });
                     });
}

void CookieJarController::confirmRestore() {
    showConfirmation(*this, "Restore from History",
                     "Cookie jar will be updated with cookies assigned by server responses that are currently in message "
                     "history.",
                     "Restore", ui::AlertAction::Style::standard, ui::AlertController::Style::alert, std::nullopt,
                     [weak = ui::Weak<CookieJarController>(this)](ui::AlertAction&) {
                         if (!weak) return;
                         std::vector<Cookie> cookies;
                         if (weak->document && weak->document->project) cookies = cookiesFromHistory(*weak->document->project);
                         weak->change([cookies = std::move(cookies)](CookieJar& jar) { jar.store(cookies); });
                     });
}

std::vector<Cookie> CookieJarController::cookiesFromHistory(const Project& project) {
    std::vector<const HTTP::Transaction*> transactions;
    for (const auto& [uuid, entry] : project.history.entries)
        if (entry.transaction.response) transactions.push_back(&entry.transaction);
    std::stable_sort(transactions.begin(), transactions.end(), [](const HTTP::Transaction* a, const HTTP::Transaction* b) {
        const auto& endA = a->metrics.responseEndDate;
        const auto& endB = b->metrics.responseEndDate;
        if (!endA || !endB) return !endA && endB;
        return endA->timeIntervalSinceReferenceDate < endB->timeIntervalSinceReferenceDate;
    });
    std::vector<Cookie> cookies;
    for (const HTTP::Transaction* transaction : transactions) {
        auto set = CookieJar::cookies(transaction->request, *transaction->response);
        cookies.insert(cookies.end(), std::make_move_iterator(set.begin()), std::make_move_iterator(set.end()));
    }
    return cookies;
}

void CookieJarController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (auto cookie = dataSource().itemIdentifierFor(indexPath)) editCookie(*cookie);
}

std::optional<ui::SwipeActionsConfiguration> CookieJarController::trailingSwipeActionsConfigurationForRowAt(
    ui::TableView&, const ui::IndexPath& indexPath) {
    auto cookie = dataSource().itemIdentifierFor(indexPath);
    if (!cookie) return std::nullopt;
    auto remove = swipeAction(ui::ContextualActionStyle::destructive, "Delete", "trash", ui::Color::systemRed(),
                              [weak = ui::Weak<CookieJarController>(this), cookie = *cookie] {
                                  if (weak) weak->deleteCookie(cookie);
                              });
    return ui::SwipeActionsConfiguration{{remove}, true};
}

}  // namespace tarn
