#include "App/Settings/AdvancedOptionsController.h"

#include <array>
#include <cmath>

#include "App/Capture/TunnelManager.h"
#include "App/Rewrites/RowLooks.h"
#include "App/Views/Announcements.h"
#include "App/Views/NotificationNames.h"

namespace tarn {

namespace {

constexpr std::int64_t kDefaultChannelLimit = 100;
constexpr double kDefaultIdleTimeout = 5;
constexpr std::int64_t kDefaultTextSizeLimit = 1000000;
constexpr std::int64_t kBytesPerKilobyte = 1000;
// The engine counts the idle timeout in milliseconds, as a 64-bit number.
constexpr double kLargestIdleTimeout = 9223372036854775.0;

struct SwitchRow {
    const char* title;
    const char* action;
    bool (Settings::*isOn)() const;
    void (Settings::*setOn)(bool);
    std::string_view notification = updatedProxyOptions;
};

enum class Field { channelLimit, idleTimeout, textSizeLimit };

// Each section: a switch, then a second switch, or a field shown while the first switch is on.
struct Section {
    SwitchRow first;
    std::optional<SwitchRow> second;
    std::optional<Field> field;
    const char* footer;
};

const std::array<Section, 6> kSections{{
    {{"Show Binary Message Data", "messageShowBinary:", &Settings::messageShowBinary, &Settings::setMessageShowBinary,
      updatedMessageEditor},
     std::nullopt, std::nullopt,
     "Show non-textual format body data in message viewer. This can slow down navigation in message history."},
    {{"Require Uncached Response", "removeCacheHeaders:", &Settings::removeCacheHeaders, &Settings::setRemoveCacheHeaders},
     SwitchRow{"'Connection: close' in Requests", "setConnectionClose:", &Settings::setConnectionClose,
               &Settings::setSetConnectionClose},
     std::nullopt,
     "Request uncached data by removing If-Modified-Since and If-None-Match headers.\n\nSetting 'Connection: close' "
     "in request headers disables persistent connections and can resolve problems with some services."},
    {{"Limit Channel Count", "channelLimitEnabled:", &Settings::limitChannels, &Settings::setLimitChannels},
     std::nullopt, Field::channelLimit,
     "Increase maximum channel count to prevent network loads having to wait for an available connection. Limit "
     "channel count to ensure proxy memory usage does not grow over 50MB limit."},
    {{"Close Idle Channels", "closeIdleChannels:", &Settings::closeIdleChannels, &Settings::setCloseIdleChannels},
     std::nullopt, Field::idleTimeout,
     "Automatically close channels that have no traffic to reduce average proxy memory usage. Establishing new "
     "connections is slower than reusing connections that are already open."},
    {{"Limit text body size", "textSizeLimitEnabled:", &Settings::textSizeLimitEnabled, &Settings::setTextSizeLimitEnabled},
     std::nullopt, Field::textSizeLimit,
     "Text based message data is searchable. Allowing large text body data may slow down message rendering and saving "
     "of project file."},
    {{"TLS Certificate Verification", "certificateVerification:", &Settings::certificateVerification,
      &Settings::setCertificateVerification},
     SwitchRow{"TLS Renegotiation Support", "renegotiationSupport:", &Settings::renegotiationSupport,
               &Settings::setRenegotiationSupport},
     std::nullopt,
     "Validate TLS certificates against trust store and hostname of remote server. Enable TLS renegotiation support "
     "only when necessary."},
}};

const Section* sectionAt(int section) {
    if (section < 0 || section >= static_cast<int>(kSections.size())) return nullptr;
    return &kSections[static_cast<std::size_t>(section)];
}

}  // namespace

AdvancedOptionsController::AdvancedOptionsController(Settings& settings) : SettingsTableController(settings) {
    defineAction("tapped:", [this](ui::Sender) { view().endEditing(false); });
    for (std::size_t index = 0; index < kSections.size(); ++index) {
        const Section& section = kSections[index];
        for (const SwitchRow* row : {&section.first, section.second ? &*section.second : nullptr}) {
            if (!row) continue;
            defineAction(row->action, [this, row, index](ui::Sender sender) {
                if (!sendingSwitch(sender)) return;
                writeFailures.commitSwitch(
                    sender, [this, row](bool on) { (this->settings.*row->setOn)(on); },
                    [this, row] { return (this->settings.*row->isOn)(); });
                post(row->notification);
                if (kSections[index].field && isViewLoaded()) updateOptionalRows(tableView(), static_cast<int>(index), 1, 1);
            });
        }
    }
}

AdvancedOptionsController::~AdvancedOptionsController() { ui::printDeinit("AdvancedOptionsController"); }

void AdvancedOptionsController::viewDidLoad() {
    SettingsTableController::viewDidLoad();
    showTitleAndClose("Advanced");
    addEndEditingTap(*this);
    tableView().registerClass<ui::TableViewCell>(defaultCell);
    tableView().registerClass<DetailCell>(detailCell);
    tableView().registerClass<TextFieldCell>(textFieldCell);
}

int AdvancedOptionsController::numberOfRowsInSection(ui::TableView&, int index) {
    const Section* section = sectionAt(index);
    if (!section) return 0;
    if (section->second) return 2;
    return section->field && (settings.*section->first.isOn)() ? 2 : 1;
}

std::optional<std::string> AdvancedOptionsController::titleForFooterInSection(ui::TableView&, int index) {
    const Section* section = sectionAt(index);
    return section ? std::optional<std::string>(section->footer) : std::nullopt;
}

std::shared_ptr<ui::TableViewCell> AdvancedOptionsController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    const Section& section = *sectionAt(indexPath.section);
    if (indexPath.row == 0 || section.second) {
        const SwitchRow& row = indexPath.row == 0 ? section.first : *section.second;
        auto cell = table.dequeueReusableCell(defaultCell, indexPath);
        configureSwitchRow(*cell, row.title, (settings.*row.isOn)(), this, row.action);
        return cell;
    }
    auto cell = table.dequeueReusableCell<TextFieldCell>(textFieldCell, indexPath);
    const auto keyboard = ui::KeyboardType::numbersAndPunctuation;
    ui::Weak<AdvancedOptionsController> weak(this);
    switch (*section.field) {
        case Field::channelLimit:
            configureFieldRow(*cell, "Maximum Count", "100", keyboard, std::to_string(settings.channelLimit()));
            commitWhenChanged(*cell, [weak](TextFieldCell& field, const std::string& text) {
                if (weak) weak->commitChannelLimit(field, text);
            });
            break;
        case Field::idleTimeout:
            configureFieldRow(*cell, "Timeout (seconds)", "5.0", keyboard, shortestDecimalText(settings.idleChannelTimeout()));
            commitWhenChanged(*cell, [weak](TextFieldCell& field, const std::string& text) {
                if (weak) weak->commitIdleTimeout(field, text);
            });
            break;
        case Field::textSizeLimit:
            configureFieldRow(*cell, "Size limit (kB)", "1000", keyboard,
                              std::to_string(settings.textSizeLimit() / kBytesPerKilobyte));
            commitWhenChanged(*cell, [weak](TextFieldCell& field, const std::string& text) {
                if (weak) weak->commitTextSizeLimit(field, text);
            });
            break;
    }
    return cell;
}

namespace {
// The field shows the replacement; a screen reader is told why it changed.
void announceReplaced(const std::string& typed, const std::string& wanted, const std::string& used) {
    announce("\"" + typed + "\" is not " + wanted + ": " + used + " is used");
}
}  // namespace

// A count below 1 would let no connection in: refused like an unreadable one.
void AdvancedOptionsController::commitChannelLimit(TextFieldCell& cell, const std::string& text) {
    if (const auto limit = parseWholeNumber(text); limit && *limit >= 1) {
        settings.setChannelLimit(*limit);
    } else {
        settings.setChannelLimit(kDefaultChannelLimit);
        cell.textField->setText(std::to_string(kDefaultChannelLimit));
        announceReplaced(text, "a count of 1 or more", std::to_string(kDefaultChannelLimit));
    }
    post(updatedProxyOptions);
}

void AdvancedOptionsController::commitIdleTimeout(TextFieldCell& cell, const std::string& text) {
    auto seconds = parseFiniteNumber(text);
    if (seconds && std::fabs(*seconds) > kLargestIdleTimeout) seconds.reset();
    settings.setIdleChannelTimeout(seconds.value_or(kDefaultIdleTimeout));
    cell.textField->setText(shortestDecimalText(seconds.value_or(kDefaultIdleTimeout)));
    if (!seconds) announceReplaced(text, "a number of seconds", shortestDecimalText(kDefaultIdleTimeout));
    post(updatedProxyOptions);
}

void AdvancedOptionsController::commitTextSizeLimit(TextFieldCell& cell, const std::string& text) {
    const auto kilobytes = parseWholeNumber(text);
    const auto bytes = kilobytes ? checkedProduct(*kilobytes, kBytesPerKilobyte) : std::nullopt;
    settings.setTextSizeLimit(bytes.value_or(kDefaultTextSizeLimit));
    cell.textField->setText(std::to_string(bytes ? *kilobytes : kDefaultTextSizeLimit / kBytesPerKilobyte));
    if (!bytes) announceReplaced(text, "a size in kilobytes", std::to_string(kDefaultTextSizeLimit / kBytesPerKilobyte));
    post(updatedProxyOptions);
}

}  // namespace tarn
