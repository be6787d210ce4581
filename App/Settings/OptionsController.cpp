#include "App/Settings/OptionsController.h"

#include <algorithm>

#include "App/Capture/TunnelManager.h"
#include "App/Rewrites/CookieJarController.h"
#include "App/Rewrites/RewritesController.h"
#include "App/Views/ReviewPrompt.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace {

std::string counted(std::size_t count, const std::string& singular, const std::string& plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

}  // namespace

OptionsController::OptionsController(std::shared_ptr<Document> documentValue, std::shared_ptr<Actor<CookieJar>> jar,
                                     Settings& settings)
    : SettingsTableController(settings), document(std::move(documentValue)), cookieJar(std::move(jar)) {}

OptionsController::~OptionsController() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    ui::printDeinit("OptionsController");
}

void OptionsController::viewDidLoad() {
    SettingsTableController::viewDidLoad();
    ui::Weak<OptionsController> weak(this);
    auto& center = ui::NotificationCenter::defaultCenter();
    center.addObserver(this, std::string(updatedRewrites), [weak](const ui::Notification&) {
        if (weak) weak->tableView().reloadData();
    });
    center.addObserver(this, std::string(updatedCookieJar), [weak](const ui::Notification&) {
        if (weak) weak->refreshCounts();
    });
    setTitle("Options");
    preferredContentSize = {360, 800};
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "done:"));
    ui::TableView& table = tableView();
    table.registerClass<ui::TableViewCell>(defaultCell);
    table.registerClass<DetailCell>(detailCell);
    table.registerClass<SubtitleCell>(subtitleCell);
    table.setEditing(true, false);
    table.allowsSelectionDuringEditing = true;
    refreshCounts();
}

void OptionsController::viewDidAppear(bool animated) {
    SettingsTableController::viewDidAppear(animated);
    ui::MainQueue::shared().asyncAfter(1.0, [weak = ui::Weak<OptionsController>(this)] {
        if (!weak) return;
        if (ui::WindowScene* scene = ui::Application::shared().foregroundActiveWindowScene())
            requestReviewIfNeeded(weak->settings, *scene);
    });
}

void OptionsController::viewWillDisappear(bool animated) {
    SettingsTableController::viewWillDisappear(animated);
    if (dismissing) dismissing();
}

std::string OptionsController::ruleSummary() const {
    std::vector<Rewrite> rules;
    if (settings.rewritesUseProject()) {
        if (document && document->project) rules = document->project->rewrites();
    } else {
        rules = settings.rewrites();
    }
    if (rules.empty()) return "No rules";
    const auto enabled = std::count_if(rules.begin(), rules.end(), [](const Rewrite& rule) { return rule.isEnabled; });
    return (enabled == 0 ? std::string("None") : std::to_string(enabled)) + " enabled of " + counted(rules.size(), "rule", "rules");
}

std::string OptionsController::cookieSummary() const {
    if (cookieCount == 0) return "No cookies";
    return counted(cookieCount, "cookie", "cookies") + " for " + counted(domainCount, "domain", "domains");
}

void OptionsController::refreshCounts() {
    cookieJar->run([](CookieJar& jar) { return std::pair(jar.domainCount(), jar.count()); },
                   [weak = ui::Weak<OptionsController>(this)](std::pair<std::size_t, std::size_t> counts) {
                       if (!weak) return;
                       weak->domainCount = counts.first;
                       weak->cookieCount = counts.second;
                       weak->tableView().reloadRows({{1, 0}}, ui::TableViewRowAnimation::automatic);
                   });
}

std::optional<std::string> OptionsController::titleForFooterInSection(ui::TableView&, int section) {
    if (section == 0) return "Edit proxied traffic matching to a URI by modifying or dropping the message.";
    return "Cookie jar stores cookies assigned by server responses. It can update cookies to editor requests before sending.";
}

std::shared_ptr<ui::TableViewCell> OptionsController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(subtitleCell, indexPath);
    const bool rules = indexPath.section == 0;
    cell->textLabel()->setText(rules ? "Match and Replace" : "Cookie Jar");
    cell->textLabel()->font = ui::Font::preferredFont(ui::TextStyle::body);
    cell->textLabel()->textColor = ui::Color::label();
    cell->detailTextLabel()->setText(rules ? ruleSummary() : cookieSummary());
    cell->detailTextLabel()->textColor = ui::Color::secondaryLabel();
    cell->imageView()->image = ui::Image::systemName(rules ? "wrench.adjustable" : "archivebox");
    cell->selectionStyle = ui::TableViewCellSelectionStyle::standard;
    cell->accessoryType = ui::TableViewCellAccessoryType::disclosureIndicator;
    return cell;
}

void OptionsController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.section == 0) show(std::make_shared<RewritesController>(document, settings));
    else show(std::make_shared<CookieJarController>(document, cookieJar, settings));
}

}  // namespace tarn
