#include "App/Rules/Settings.h"

#include <chrono>
#include <limits>
#include <map>
#include <mutex>

#include "App/Rules/PropertyListItems.h"

namespace tarn {

using foundation::Array;
using foundation::Data;
using foundation::Object;
using foundation::Value;

namespace {

// Keys, once each, so that reader, writer and catalogue cannot drift apart.
namespace key {
constexpr std::string_view upstreamProxyHTTP = "upstreamProxyHTTP";
constexpr std::string_view upstreamProxyHTTPS = "upstreamProxyHTTPS";
constexpr std::string_view upstreamProxySOCKS = "upstreamProxySOCKS";
constexpr std::string_view hostResolutions = "hostResolutions";
constexpr std::string_view connectionTimeoutEnabled = "connectionTimeoutEnabled";
constexpr std::string_view connectionTimeout = "connectionTimeout";
constexpr std::string_view setConnectionClose = "setConnectionClose";
constexpr std::string_view removeCacheHeaders = "removeCacheHeaders";
constexpr std::string_view tlsProxyEnabled = "tlsProxyEnabled";
constexpr std::string_view tlsHostsInclude = "tlsHostsInclude";
constexpr std::string_view tlsHostsExclude = "tlsHostsExclude";
constexpr std::string_view writeContentTypesLimited = "writeContentTypesLimited";
constexpr std::string_view writeContentTypes = "writeContentTypes";
constexpr std::string_view rewritesUseProject = "rewritesUseProject";
constexpr std::string_view rewrites = "rewrites";
constexpr std::string_view limitChannels = "limitChannels";
constexpr std::string_view channelLimit = "channelLimit";
constexpr std::string_view closeIdleChannels = "closeIdleChannels";
constexpr std::string_view idleChannelTimeout = "idleChannelTimeout";
constexpr std::string_view certificateVerification = "certificateVerification";
constexpr std::string_view renegotiationSupport = "renegotiationSupport";
constexpr std::string_view recordedCacheSize = "recordedCacheSize";
constexpr std::string_view deviceUUID = "deviceUUID";
constexpr std::string_view pairedReceiver = "pairedReceiver";
constexpr std::string_view notificationReceiverStatus = "notificationReceiverStatus";
constexpr std::string_view notificationProxyStatus = "notificationProxyStatus";
constexpr std::string_view notificationMatchReplace = "notificationMatchReplace";
constexpr std::string_view notificationChannelLimit = "notificationChannelLimit";
constexpr std::string_view notificationErrors = "notificationErrors";
constexpr std::string_view textSizeLimitEnabled = "textSizeLimitEnabled";
constexpr std::string_view textSizeLimit = "textSizeLimit";
constexpr std::string_view appearanceWrapLines = "appearanceWrapLines";
constexpr std::string_view appearanceShowLineNumbers = "appearanceShowLineNumbers";
constexpr std::string_view appearanceShowInvisibleCharacters = "appearanceShowInvisibleCharacters";
constexpr std::string_view messageShowBinary = "messageShowBinary";
constexpr std::string_view appearanceEditorTheme = "appearanceEditorTheme";
constexpr std::string_view appearanceSystemFont = "appearanceSystemFont";
constexpr std::string_view appearanceFontSize = "appearanceFontSize";
constexpr std::string_view appearanceFont = "appearanceFont";
constexpr std::string_view appearanceHistoryStyle = "appearanceHistoryStyle";
constexpr std::string_view columns = "columns";
constexpr std::string_view sortOrders = "sortOrders";
constexpr std::string_view filter = "filter";
constexpr std::string_view messagesIsCollapsed = "messagesIsCollapsed";
constexpr std::string_view messagesSplitFraction = "messagesSplitFraction";
constexpr std::string_view websocketColumns = "websocketColumns";
constexpr std::string_view websocketSortOrders = "websocketSortOrders";
constexpr std::string_view websocketFilter = "websocketFilter";
constexpr std::string_view websocketMessagesIsCollapsed = "websocketMessagesIsCollapsed";
constexpr std::string_view consoleError = "consoleError";
constexpr std::string_view consoleInfo = "consoleInfo";
constexpr std::string_view consoleDebug = "consoleDebug";
constexpr std::string_view editorSorting = "editorSorting";
constexpr std::string_view editorConnectionClose = "editorConnectionClose";
constexpr std::string_view editorDecompress = "editorDecompress";
constexpr std::string_view editorContentLength = "editorContentLength";
constexpr std::string_view editorVerifyCertificate = "editorVerifyCertificate";
constexpr std::string_view editorConnectionTimeoutEnabled = "editorConnectionTimeoutEnabled";
constexpr std::string_view editorConnectionTimeout = "editorConnectionTimeout";
constexpr std::string_view editorUpdateCookieJar = "editorUpdateCookieJar";
constexpr std::string_view testVerifyCertificate = "testVerifyCertificate";
constexpr std::string_view testConnectionTimeoutEnabled = "testConnectionTimeoutEnabled";
constexpr std::string_view testConnectionTimeout = "testConnectionTimeout";
constexpr std::string_view testConnectionReuse = "testConnectionReuse";
constexpr std::string_view testSetCookies = "testSetCookies";
constexpr std::string_view testWorkerCount = "testWorkerCount";
constexpr std::string_view testThrottleEnabled = "testThrottleEnabled";
constexpr std::string_view testThrottleInterval = "testThrottleInterval";
constexpr std::string_view testUpdateCookieJar = "testUpdateCookieJar";
constexpr std::string_view launchCount = "launchCount";
constexpr std::string_view lastPromptedReview = "lastPromptedReview";
}  // namespace key

const std::vector<Column::SortOrder>& defaultSortOrders() {
    static const std::vector<Column::SortOrder> orders{{Column::Kind::id, Column::SortOrder::Order::descending}};
    return orders;
}

Value hidingPassword(const HTTPProxyOptions& options) {
    Value encoded = foundation::encode(options);
    if (Object* object = encoded.get<Object>(); object && object->contains("password"))
        object->set("password", Value("<hidden>"));
    return encoded;
}

Value strings(const std::vector<std::string>& list) { return Array(list.begin(), list.end()); }

template <class E> Value rawText(E value) { return Value(std::string(foundation::caseName(value))); }

template <class T> Value orNull(const std::optional<T>& value) {
    return value ? foundation::encode(*value) : Value(foundation::Null{});
}

}  // namespace

struct Settings::FailureObservers {
    std::mutex mutex;
    std::map<std::uint64_t, std::function<void(const WriteFailure&)>> observers;
    std::uint64_t next = 0;

    void tell(const WriteFailure& failure) {
        std::vector<std::function<void(const WriteFailure&)>> current;
        {
            std::lock_guard lock(mutex);
            for (const auto& [id, observer] : observers) current.push_back(observer);
        }
        for (const auto& observer : current) observer(failure);
    }
};

Settings::Settings(std::shared_ptr<foundation::UserDefaults> preferences)
    : preferences_(std::move(preferences)), failureObservers_(std::make_shared<FailureObservers>()) {
    preferences_->setWriteFailureHandler([weak = std::weak_ptr<FailureObservers>(failureObservers_)](const WriteFailure& failure) {
        if (const auto observers = weak.lock()) observers->tell(failure);
    });
}

std::shared_ptr<void> Settings::observeWriteFailures(std::function<void(const WriteFailure&)> observer) {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(failureObservers_->mutex);
        id = failureObservers_->next++;
        failureObservers_->observers.emplace(id, std::move(observer));
    }
    return std::shared_ptr<void>(nullptr, [weak = std::weak_ptr<FailureObservers>(failureObservers_), id](void*) {
        if (const auto observers = weak.lock()) {
            std::lock_guard lock(observers->mutex);
            observers->observers.erase(id);
        }
    });
}

std::string Settings::describe(const WriteFailure& failure) {
    return "The setting was not saved: " + failure.reason + ". It stays as it was.";
}

Settings& Settings::shared() {
    static Settings settings(
        std::make_shared<foundation::UserDefaults>(foundation::UserDefaults::suiteFile(suiteName)));
    return settings;
}

// ---- storage forms ----

template <class T> T Settings::record(std::string_view k, const T& fallback) const {
    if (const auto data = preferences_->data(k))
        if (auto value = plist::decodeItem<T>(*data)) return std::move(*value);
    return fallback;
}

template <class T> void Settings::setRecord(std::string_view k, const T& value) {
    // A record that cannot be written leaves the stored one in place.
    if (auto data = plist::encodeItem(value)) preferences_->setData(k, std::move(*data));
}

template <class T> std::vector<T> Settings::recordList(std::string_view k, const std::vector<T>& fallback) const {
    const auto object = preferences_->object(k);
    const Array* items = object ? object->get<Array>() : nullptr;
    if (!items) return fallback;
    for (const Value& item : *items)
        if (!item.get<Data>()) return fallback;  // only an array of data items is this form
    return plist::decodeEach<T>(*items);
}

template <class T> void Settings::setRecordList(std::string_view k, const std::vector<T>& value) {
    preferences_->setObject(k, plist::encodeEach(value));
}

std::vector<Column> Settings::mergedColumns(std::string_view k, const std::vector<Column>& defaults) const {
    std::map<Column::Kind, Column> stored;
    for (const Column& column : recordList<Column>(k, {})) stored[column.kind] = column;  // the later one wins
    std::vector<Column> merged;
    merged.reserve(defaults.size());
    for (const Column& column : defaults) {
        const auto it = stored.find(column.kind);
        merged.push_back(it != stored.end() ? it->second : column);
    }
    return merged;
}

std::vector<Column::SortOrder> Settings::wholeSortOrders(std::string_view k) const {
    return record<std::vector<Column::SortOrder>>(k, defaultSortOrders());
}

void Settings::setWholeSortOrders(std::string_view k, const std::vector<Column::SortOrder>& value) {
    // Unlike the other records, a list that cannot be written removes the key: the next read gives the default.
    if (auto data = plist::encodeItem(value)) preferences_->setData(k, std::move(*data));
    else preferences_->removeObject(k);
}

template <class E> E Settings::rawValueEnum(std::string_view k, E fallback) const {
    const auto text = preferences_->string(k);
    if (!text) return fallback;
    return foundation::caseNamed<E>(*text).value_or(fallback);
}

// ---- defaults ----

const std::vector<Column>& Settings::defaultHTTPColumns() {
    using K = Column::Kind;
    static const std::vector<Column> columns{
        {K::id, 90, false},           {K::flag, 65, false},         {K::host, 140, false},
        {K::httpMethod, 90, false},   {K::url, 200, false},         {K::statusCode, 80, false},
        {K::contentLength, 85, false}, {K::family, 90, false},      {K::hasParameters, 115, false},
        {K::requestStartDate, 180, false}, {K::remoteAddress, 120, false}, {K::remotePort, 80, false},
        {K::isTLS, 65, false},        {K::responseInterval, 95, false}, {K::httpVersion, 80, false},
        {K::notes, 300, false},
    };
    return columns;
}

const std::vector<Column>& Settings::defaultWebSocketColumns() {
    using K = Column::Kind;
    static const std::vector<Column> columns{
        {K::id, 90, false},        {K::flag, 65, false},          {K::host, 140, false},
        {K::url, 200, true},       {K::direction, 90, false},     {K::message, 200, false},
        {K::contentLength, 85, false}, {K::requestStartDate, 180, false}, {K::remoteAddress, 120, false},
        {K::remotePort, 80, false}, {K::isTLS, 65, false},        {K::notes, 300, false},
    };
    return columns;
}

const std::vector<EnabledItem>& Settings::defaultWriteContentTypes() {
    static const std::vector<EnabledItem> types{
        {"application/json", true}, {"application/rtf", true}, {"application/xhtml+xml", true},
        {"application/xml", true},  {"text/css", true},        {"text/csv", true},
        {"text/html", true},        {"text/javascript", true}, {"text/plain", true},
    };
    return types;
}

const std::vector<std::string>& Settings::defaultTLSHostsExclude() {
    // The platform vendor's main, cloud, cloud-content and store static-content domains.
    static const std::vector<std::string> hosts{"*.apple.com", "*.icloud.com", "*.icloud-content.com",
                                                "*.mzstatic.com"};
    return hosts;
}

Array Settings::encode(const std::vector<Column>& columns) { return plist::encodeEach(columns); }

// ---- proxy options ----

HTTPProxyOptions Settings::upstreamProxyHTTP() const { return record(key::upstreamProxyHTTP, HTTPProxyOptions{}); }
void Settings::setUpstreamProxyHTTP(const HTTPProxyOptions& value) { setRecord(key::upstreamProxyHTTP, value); }
HTTPProxyOptions Settings::upstreamProxyHTTPS() const { return record(key::upstreamProxyHTTPS, HTTPProxyOptions{}); }
void Settings::setUpstreamProxyHTTPS(const HTTPProxyOptions& value) { setRecord(key::upstreamProxyHTTPS, value); }
SOCKSProxyOptions Settings::upstreamProxySOCKS() const { return record(key::upstreamProxySOCKS, SOCKSProxyOptions{}); }
void Settings::setUpstreamProxySOCKS(const SOCKSProxyOptions& value) { setRecord(key::upstreamProxySOCKS, value); }
std::vector<HostResolution> Settings::hostResolutions() const {
    return recordList<HostResolution>(key::hostResolutions, {});
}
void Settings::setHostResolutions(const std::vector<HostResolution>& value) {
    setRecordList(key::hostResolutions, value);
}
bool Settings::connectionTimeoutEnabled() const { return preferences_->boolValue(key::connectionTimeoutEnabled, true); }
double Settings::connectionTimeout() const { return preferences_->doubleValue(key::connectionTimeout, 30); }
bool Settings::setConnectionClose() const { return preferences_->boolValue(key::setConnectionClose, false); }
void Settings::setSetConnectionClose(bool value) { preferences_->setBool(key::setConnectionClose, value); }
bool Settings::removeCacheHeaders() const { return preferences_->boolValue(key::removeCacheHeaders, false); }
void Settings::setRemoveCacheHeaders(bool value) { preferences_->setBool(key::removeCacheHeaders, value); }
bool Settings::tlsProxyEnabled() const { return preferences_->boolValue(key::tlsProxyEnabled, true); }
void Settings::setTLSProxyEnabled(bool value) { preferences_->setBool(key::tlsProxyEnabled, value); }
std::vector<std::string> Settings::tlsHostsInclude() const {
    return preferences_->stringArray(key::tlsHostsInclude).value_or(std::vector<std::string>{"*"});
}
void Settings::setTLSHostsInclude(const std::vector<std::string>& value) {
    preferences_->setStringArray(key::tlsHostsInclude, value);
}
std::vector<std::string> Settings::tlsHostsExclude() const {
    return preferences_->stringArray(key::tlsHostsExclude).value_or(defaultTLSHostsExclude());
}
void Settings::setTLSHostsExclude(const std::vector<std::string>& value) {
    preferences_->setStringArray(key::tlsHostsExclude, value);
}
bool Settings::writeContentTypesLimited() const {
    return preferences_->boolValue(key::writeContentTypesLimited, false);
}
void Settings::setWriteContentTypesLimited(bool value) { preferences_->setBool(key::writeContentTypesLimited, value); }
std::vector<EnabledItem> Settings::writeContentTypes() const {
    return recordList(key::writeContentTypes, defaultWriteContentTypes());
}
void Settings::setWriteContentTypes(const std::vector<EnabledItem>& value) {
    setRecordList(key::writeContentTypes, value);
}
bool Settings::rewritesUseProject() const { return preferences_->boolValue(key::rewritesUseProject, false); }
void Settings::setRewritesUseProject(bool value) { preferences_->setBool(key::rewritesUseProject, value); }
std::vector<Rewrite> Settings::rewrites() const { return recordList<Rewrite>(key::rewrites, {}); }
void Settings::setRewrites(const std::vector<Rewrite>& value) { setRecordList(key::rewrites, value); }
bool Settings::limitChannels() const { return preferences_->boolValue(key::limitChannels, false); }
void Settings::setLimitChannels(bool value) { preferences_->setBool(key::limitChannels, value); }
std::int64_t Settings::channelLimit() const { return preferences_->integer(key::channelLimit, 100); }
void Settings::setChannelLimit(std::int64_t value) { preferences_->setInteger(key::channelLimit, value); }
bool Settings::closeIdleChannels() const { return preferences_->boolValue(key::closeIdleChannels, false); }
void Settings::setCloseIdleChannels(bool value) { preferences_->setBool(key::closeIdleChannels, value); }
double Settings::idleChannelTimeout() const { return preferences_->doubleValue(key::idleChannelTimeout, 5); }
void Settings::setIdleChannelTimeout(double value) { preferences_->setDouble(key::idleChannelTimeout, value); }
bool Settings::certificateVerification() const { return preferences_->boolValue(key::certificateVerification, true); }
void Settings::setCertificateVerification(bool value) { preferences_->setBool(key::certificateVerification, value); }
bool Settings::renegotiationSupport() const { return preferences_->boolValue(key::renegotiationSupport, false); }
void Settings::setRenegotiationSupport(bool value) { preferences_->setBool(key::renegotiationSupport, value); }
std::int64_t Settings::recordedCacheSize() const {
    // The size limit is at least one gigabyte: a stored 0 or negative count would switch recording off at once.
    return std::max<std::int64_t>(1, preferences_->integer(key::recordedCacheSize, 1));
}
void Settings::setRecordedCacheSize(std::int64_t gigabytes) {
    preferences_->setInteger(key::recordedCacheSize, gigabytes);
}

// ---- tunnel options ----

foundation::UUID Settings::deviceUUID() const {
    if (const auto text = preferences_->string(key::deviceUUID))
        if (auto uuid = foundation::UUID::fromString(*text)) return *uuid;
    // One that could not be stored stays this process's identifier all the same.
    if (deviceUUIDNotStored_) return *deviceUUIDNotStored_;
    const foundation::UUID uuid;
    if (!preferences_->setString(key::deviceUUID, uuid.uuidString())) deviceUUIDNotStored_ = uuid;
    return uuid;
}
std::optional<Receiver> Settings::pairedReceiver() const {
    if (const auto data = preferences_->data(key::pairedReceiver)) return plist::decodeItem<Receiver>(*data);
    return std::nullopt;
}
void Settings::setPairedReceiver(const std::optional<Receiver>& value) {
    std::optional<Data> data = value ? plist::encodeItem(*value) : std::nullopt;
    if (data) preferences_->setData(key::pairedReceiver, std::move(*data));
    else preferences_->removeObject(key::pairedReceiver);
}
bool Settings::notificationReceiverStatus() const {
    return preferences_->boolValue(key::notificationReceiverStatus, false);
}
void Settings::setNotificationReceiverStatus(bool value) {
    preferences_->setBool(key::notificationReceiverStatus, value);
}
bool Settings::notificationProxyStatus() const { return preferences_->boolValue(key::notificationProxyStatus, false); }
void Settings::setNotificationProxyStatus(bool value) { preferences_->setBool(key::notificationProxyStatus, value); }
bool Settings::notificationMatchReplace() const {
    return preferences_->boolValue(key::notificationMatchReplace, false);
}
void Settings::setNotificationMatchReplace(bool value) { preferences_->setBool(key::notificationMatchReplace, value); }
bool Settings::notificationChannelLimit() const {
    return preferences_->boolValue(key::notificationChannelLimit, false);
}
void Settings::setNotificationChannelLimit(bool value) { preferences_->setBool(key::notificationChannelLimit, value); }
bool Settings::notificationErrors() const { return preferences_->boolValue(key::notificationErrors, false); }
void Settings::setNotificationErrors(bool value) { preferences_->setBool(key::notificationErrors, value); }

// ---- capture ----

bool Settings::textSizeLimitEnabled() const { return preferences_->boolValue(key::textSizeLimitEnabled, true); }
void Settings::setTextSizeLimitEnabled(bool value) { preferences_->setBool(key::textSizeLimitEnabled, value); }
std::int64_t Settings::textSizeLimit() const { return preferences_->integer(key::textSizeLimit, 1000000); }
void Settings::setTextSizeLimit(std::int64_t value) { preferences_->setInteger(key::textSizeLimit, value); }

// ---- appearance ----

bool Settings::appearanceWrapLines() const { return preferences_->boolValue(key::appearanceWrapLines, true); }
void Settings::setAppearanceWrapLines(bool value) { preferences_->setBool(key::appearanceWrapLines, value); }
bool Settings::appearanceShowLineNumbers() const {
    return preferences_->boolValue(key::appearanceShowLineNumbers, true);
}
void Settings::setAppearanceShowLineNumbers(bool value) {
    preferences_->setBool(key::appearanceShowLineNumbers, value);
}
bool Settings::appearanceShowInvisibleCharacters() const {
    return preferences_->boolValue(key::appearanceShowInvisibleCharacters, false);
}
void Settings::setAppearanceShowInvisibleCharacters(bool value) {
    preferences_->setBool(key::appearanceShowInvisibleCharacters, value);
}
bool Settings::messageShowBinary() const { return preferences_->boolValue(key::messageShowBinary, false); }
void Settings::setMessageShowBinary(bool value) { preferences_->setBool(key::messageShowBinary, value); }
EditorThemeKind Settings::appearanceEditorTheme() const {
    return rawValueEnum(key::appearanceEditorTheme, EditorThemeKind::xcode);
}
void Settings::setAppearanceEditorTheme(EditorThemeKind value) {
    preferences_->setString(key::appearanceEditorTheme, std::string(foundation::caseName(value)));
}
bool Settings::appearanceSystemFont() const { return preferences_->boolValue(key::appearanceSystemFont, true); }
void Settings::setAppearanceSystemFont(bool value) { preferences_->setBool(key::appearanceSystemFont, value); }
std::int64_t Settings::appearanceFontSize() const { return preferences_->integer(key::appearanceFontSize, 14); }
void Settings::setAppearanceFontSize(std::int64_t value) { preferences_->setInteger(key::appearanceFontSize, value); }
EditorFont Settings::appearanceFont() const { return rawValueEnum(key::appearanceFont, EditorFont::menlo); }
void Settings::setAppearanceFont(EditorFont value) {
    preferences_->setString(key::appearanceFont, std::string(foundation::caseName(value)));
}
HistoryStyle Settings::appearanceHistoryStyle() const {
    // Only the exact text "compact" chooses the compact rows.
    const bool isCompact = preferences_->string(key::appearanceHistoryStyle) == "compact";
    return isCompact ? HistoryStyle::compact : HistoryStyle::terminal;
}
void Settings::setAppearanceHistoryStyle(HistoryStyle value) {
    preferences_->setString(key::appearanceHistoryStyle, std::string(foundation::caseName(value)));
}

// ---- history tables ----

std::vector<Column> Settings::columns() const { return mergedColumns(key::columns, defaultHTTPColumns()); }
void Settings::setColumns(const std::vector<Column>& value) { setRecordList(key::columns, value); }
std::vector<Column::SortOrder> Settings::sortOrders() const { return wholeSortOrders(key::sortOrders); }
void Settings::setSortOrders(const std::vector<Column::SortOrder>& value) {
    setWholeSortOrders(key::sortOrders, value);
}
Filter Settings::filter() const { return record(key::filter, Filter::defaultFilter()); }
void Settings::setFilter(const Filter& value) { setRecord(key::filter, value); }
bool Settings::messagesIsCollapsed() const { return preferences_->boolValue(key::messagesIsCollapsed, false); }
void Settings::setMessagesIsCollapsed(bool value) { preferences_->setBool(key::messagesIsCollapsed, value); }
double Settings::messagesSplitFraction() const { return preferences_->doubleValue(key::messagesSplitFraction, 0.4); }
std::vector<Column> Settings::websocketColumns() const {
    return mergedColumns(key::websocketColumns, defaultWebSocketColumns());
}
void Settings::setWebsocketColumns(const std::vector<Column>& value) { setRecordList(key::websocketColumns, value); }
std::vector<Column::SortOrder> Settings::websocketSortOrders() const {
    return wholeSortOrders(key::websocketSortOrders);
}
void Settings::setWebsocketSortOrders(const std::vector<Column::SortOrder>& value) {
    setWholeSortOrders(key::websocketSortOrders, value);
}
Filter Settings::websocketFilter() const { return record(key::websocketFilter, Filter::defaultFilter()); }
void Settings::setWebsocketFilter(const Filter& value) { setRecord(key::websocketFilter, value); }
bool Settings::websocketMessagesIsCollapsed() const {
    return preferences_->boolValue(key::websocketMessagesIsCollapsed, false);
}

// ---- log console ----

bool Settings::consoleError() const { return preferences_->boolValue(key::consoleError, true); }
void Settings::setConsoleError(bool value) { preferences_->setBool(key::consoleError, value); }
bool Settings::consoleInfo() const { return preferences_->boolValue(key::consoleInfo, true); }
void Settings::setConsoleInfo(bool value) { preferences_->setBool(key::consoleInfo, value); }
bool Settings::consoleDebug() const { return preferences_->boolValue(key::consoleDebug, false); }
void Settings::setConsoleDebug(bool value) { preferences_->setBool(key::consoleDebug, value); }

// ---- request editor and test runner ----

EditorSorting Settings::editorSorting() const { return record(key::editorSorting, EditorSorting{}); }
void Settings::setEditorSorting(const EditorSorting& value) { setRecord(key::editorSorting, value); }
bool Settings::editorConnectionClose() const { return preferences_->boolValue(key::editorConnectionClose, true); }
bool Settings::editorDecompress() const { return preferences_->boolValue(key::editorDecompress, true); }
bool Settings::editorContentLength() const { return preferences_->boolValue(key::editorContentLength, true); }
bool Settings::editorVerifyCertificate() const { return preferences_->boolValue(key::editorVerifyCertificate, true); }
bool Settings::editorConnectionTimeoutEnabled() const {
    return preferences_->boolValue(key::editorConnectionTimeoutEnabled, true);
}
double Settings::editorConnectionTimeout() const { return preferences_->doubleValue(key::editorConnectionTimeout, 10); }
bool Settings::editorUpdateCookieJar() const { return preferences_->boolValue(key::editorUpdateCookieJar, true); }
void Settings::setEditorUpdateCookieJar(bool value) { preferences_->setBool(key::editorUpdateCookieJar, value); }
bool Settings::testVerifyCertificate() const { return preferences_->boolValue(key::testVerifyCertificate, true); }
bool Settings::testConnectionTimeoutEnabled() const {
    return preferences_->boolValue(key::testConnectionTimeoutEnabled, true);
}
double Settings::testConnectionTimeout() const { return preferences_->doubleValue(key::testConnectionTimeout, 10); }
bool Settings::testConnectionReuse() const { return preferences_->boolValue(key::testConnectionReuse, true); }
bool Settings::testSetCookies() const { return preferences_->boolValue(key::testSetCookies, true); }
std::int64_t Settings::testWorkerCount() const { return preferences_->integer(key::testWorkerCount, 1); }
bool Settings::testThrottleEnabled() const { return preferences_->boolValue(key::testThrottleEnabled, false); }
double Settings::testThrottleInterval() const { return preferences_->doubleValue(key::testThrottleInterval, 0.1); }
bool Settings::testUpdateCookieJar() const { return preferences_->boolValue(key::testUpdateCookieJar, true); }

// ---- bookkeeping ----

std::int64_t Settings::launchCount() const { return preferences_->integer(key::launchCount, 0); }
void Settings::countLaunch() {
    const std::int64_t count = launchCount();
    preferences_->setInteger(key::launchCount,
                             count == std::numeric_limits<std::int64_t>::max() ? count : count + 1);
}
std::optional<std::int64_t> Settings::lastPromptedReview() const {
    const auto value = preferences_->object(key::lastPromptedReview);
    const std::int64_t* seconds = value ? value->get<std::int64_t>() : nullptr;
    return seconds ? std::optional(*seconds) : std::nullopt;
}
void Settings::setLastPromptedReviewNow() {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    preferences_->setInteger(key::lastPromptedReview, now.count());
}

// ---- catalogue ----

const std::vector<Settings::Key>& Settings::keys() {
    using F = StorageForm;
    using S = const Settings&;
    static const std::vector<Key> all{
        {key::upstreamProxyHTTP, F::record, false, [](S s) { return hidingPassword(s.upstreamProxyHTTP()); }},
        {key::upstreamProxyHTTPS, F::record, false, [](S s) { return hidingPassword(s.upstreamProxyHTTPS()); }},
        {key::upstreamProxySOCKS, F::record, false, [](S s) { return foundation::encode(s.upstreamProxySOCKS()); }},
        {key::hostResolutions, F::recordList, false, [](S s) { return foundation::encode(s.hostResolutions()); }},
        {key::connectionTimeoutEnabled, F::boolean, true, [](S s) { return Value(s.connectionTimeoutEnabled()); }},
        {key::connectionTimeout, F::real, true, [](S s) { return Value(s.connectionTimeout()); }},
        {key::setConnectionClose, F::boolean, false, [](S s) { return Value(s.setConnectionClose()); }},
        {key::removeCacheHeaders, F::boolean, false, [](S s) { return Value(s.removeCacheHeaders()); }},
        {key::tlsProxyEnabled, F::boolean, false, [](S s) { return Value(s.tlsProxyEnabled()); }},
        {key::tlsHostsInclude, F::textList, false, [](S s) { return strings(s.tlsHostsInclude()); }},
        {key::tlsHostsExclude, F::textList, false, [](S s) { return strings(s.tlsHostsExclude()); }},
        {key::writeContentTypesLimited, F::boolean, false, [](S s) { return Value(s.writeContentTypesLimited()); }},
        {key::writeContentTypes, F::recordList, false, [](S s) { return foundation::encode(s.writeContentTypes()); }},
        {key::rewritesUseProject, F::boolean, false, [](S s) { return Value(s.rewritesUseProject()); }},
        {key::rewrites, F::recordList, false, [](S s) { return foundation::encode(s.rewrites()); }},
        {key::limitChannels, F::boolean, false, [](S s) { return Value(s.limitChannels()); }},
        {key::channelLimit, F::integer, false, [](S s) { return Value(s.channelLimit()); }},
        {key::closeIdleChannels, F::boolean, false, [](S s) { return Value(s.closeIdleChannels()); }},
        {key::idleChannelTimeout, F::real, false, [](S s) { return Value(s.idleChannelTimeout()); }},
        {key::certificateVerification, F::boolean, false, [](S s) { return Value(s.certificateVerification()); }},
        {key::renegotiationSupport, F::boolean, false, [](S s) { return Value(s.renegotiationSupport()); }},
        {key::recordedCacheSize, F::integer, false, [](S s) { return Value(s.recordedCacheSize()); }},
        {key::deviceUUID, F::text, false, [](S s) { return Value(s.deviceUUID().uuidString()); }},
        {key::pairedReceiver, F::record, false, [](S s) { return orNull(s.pairedReceiver()); }},
        {key::notificationReceiverStatus, F::boolean, false, [](S s) { return Value(s.notificationReceiverStatus()); }},
        {key::notificationProxyStatus, F::boolean, false, [](S s) { return Value(s.notificationProxyStatus()); }},
        {key::notificationMatchReplace, F::boolean, false, [](S s) { return Value(s.notificationMatchReplace()); }},
        {key::notificationChannelLimit, F::boolean, false, [](S s) { return Value(s.notificationChannelLimit()); }},
        {key::notificationErrors, F::boolean, false, [](S s) { return Value(s.notificationErrors()); }},
        {key::textSizeLimitEnabled, F::boolean, false, [](S s) { return Value(s.textSizeLimitEnabled()); }},
        {key::textSizeLimit, F::integer, false, [](S s) { return Value(s.textSizeLimit()); }},
        {key::appearanceWrapLines, F::boolean, false, [](S s) { return Value(s.appearanceWrapLines()); }},
        {key::appearanceShowLineNumbers, F::boolean, false, [](S s) { return Value(s.appearanceShowLineNumbers()); }},
        {key::appearanceShowInvisibleCharacters, F::boolean, false,
         [](S s) { return Value(s.appearanceShowInvisibleCharacters()); }},
        {key::messageShowBinary, F::boolean, false, [](S s) { return Value(s.messageShowBinary()); }},
        {key::appearanceEditorTheme, F::text, false, [](S s) { return rawText(s.appearanceEditorTheme()); }},
        {key::appearanceSystemFont, F::boolean, false, [](S s) { return Value(s.appearanceSystemFont()); }},
        {key::appearanceFontSize, F::integer, false, [](S s) { return Value(s.appearanceFontSize()); }},
        {key::appearanceFont, F::text, false, [](S s) { return rawText(s.appearanceFont()); }},
        {key::appearanceHistoryStyle, F::text, false, [](S s) { return rawText(s.appearanceHistoryStyle()); }},
        {key::columns, F::recordList, false, [](S s) { return foundation::encode(s.columns()); }},
        {key::sortOrders, F::wholeRecordList, false, [](S s) { return foundation::encode(s.sortOrders()); }},
        {key::filter, F::record, false, [](S s) { return foundation::encode(s.filter()); }},
        {key::messagesIsCollapsed, F::boolean, false, [](S s) { return Value(s.messagesIsCollapsed()); }},
        {key::messagesSplitFraction, F::real, true, [](S s) { return Value(s.messagesSplitFraction()); }},
        {key::websocketColumns, F::recordList, false, [](S s) { return foundation::encode(s.websocketColumns()); }},
        {key::websocketSortOrders, F::wholeRecordList, false,
         [](S s) { return foundation::encode(s.websocketSortOrders()); }},
        {key::websocketFilter, F::record, false, [](S s) { return foundation::encode(s.websocketFilter()); }},
        {key::websocketMessagesIsCollapsed, F::boolean, true,
         [](S s) { return Value(s.websocketMessagesIsCollapsed()); }},
        {key::consoleError, F::boolean, false, [](S s) { return Value(s.consoleError()); }},
        {key::consoleInfo, F::boolean, false, [](S s) { return Value(s.consoleInfo()); }},
        {key::consoleDebug, F::boolean, false, [](S s) { return Value(s.consoleDebug()); }},
        {key::editorSorting, F::record, false, [](S s) { return foundation::encode(s.editorSorting()); }},
        {key::editorConnectionClose, F::boolean, true, [](S s) { return Value(s.editorConnectionClose()); }},
        {key::editorDecompress, F::boolean, true, [](S s) { return Value(s.editorDecompress()); }},
        {key::editorContentLength, F::boolean, true, [](S s) { return Value(s.editorContentLength()); }},
        {key::editorVerifyCertificate, F::boolean, true, [](S s) { return Value(s.editorVerifyCertificate()); }},
        {key::editorConnectionTimeoutEnabled, F::boolean, true,
         [](S s) { return Value(s.editorConnectionTimeoutEnabled()); }},
        {key::editorConnectionTimeout, F::real, true, [](S s) { return Value(s.editorConnectionTimeout()); }},
        {key::editorUpdateCookieJar, F::boolean, false, [](S s) { return Value(s.editorUpdateCookieJar()); }},
        {key::testVerifyCertificate, F::boolean, true, [](S s) { return Value(s.testVerifyCertificate()); }},
        {key::testConnectionTimeoutEnabled, F::boolean, true,
         [](S s) { return Value(s.testConnectionTimeoutEnabled()); }},
        {key::testConnectionTimeout, F::real, true, [](S s) { return Value(s.testConnectionTimeout()); }},
        {key::testConnectionReuse, F::boolean, true, [](S s) { return Value(s.testConnectionReuse()); }},
        {key::testSetCookies, F::boolean, true, [](S s) { return Value(s.testSetCookies()); }},
        {key::testWorkerCount, F::integer, true, [](S s) { return Value(s.testWorkerCount()); }},
        {key::testThrottleEnabled, F::boolean, true, [](S s) { return Value(s.testThrottleEnabled()); }},
        {key::testThrottleInterval, F::real, true, [](S s) { return Value(s.testThrottleInterval()); }},
        {key::testUpdateCookieJar, F::boolean, true, [](S s) { return Value(s.testUpdateCookieJar()); }},
        {key::launchCount, F::integer, false, [](S s) { return Value(s.launchCount()); }},
        {key::lastPromptedReview, F::integer, false, [](S s) { return orNull(s.lastPromptedReview()); }},
    };
    return all;
}

Object Settings::dump() const {
    Object values;
    for (const Key& k : keys()) values.set(std::string(k.name), k.read(*this));
    return values;
}

}  // namespace tarn
