#pragma once
// The app's one settings object over the app-group user-defaults suite "group.quillmoor.Tarnwick".
//
// One typed reader per key, with the key's default built in, and one writer per key the app writes. Reads
// never fail: a missing value, or one that cannot be read as the key's type, gives the default (which is not
// written back; only `deviceUUID` is stored by its first read). Storage forms: scalars, texts and text lists
// as plain values; a record as one data item holding its binary property list; record lists as one data item
// per element, except the sort orders, one data item for the whole list. Nothing here posts notifications:
// the screen that changes a setting announces it.
//
// A write the suite cannot store (its folder cannot be written, its file does not read) leaves the key as it
// was, so a read afterwards gives what was kept; the suite says so on standard error, and the observers of
// write failures hear of it, so that the screen in front can tell the person.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "App/Model/HostResolution.h"
#include "App/Rules/Appearance.h"
#include "App/Rules/Column.h"
#include "App/Rules/EditorSorting.h"
#include "App/Rules/EnabledItem.h"
#include "App/Rules/Filter.h"
#include "App/Rules/Receiver.h"
#include "App/Rules/Rewrite.h"
#include "App/Rules/UpstreamProxy.h"
#include "Platform/Defaults/UserDefaults.h"

namespace tarn {

class Settings {
public:
    static constexpr std::string_view suiteName = "group.quillmoor.Tarnwick";

    enum class StorageForm { boolean, integer, real, text, textList, record, recordList, wholeRecordList };

    struct Key {
        std::string_view name;
        StorageForm form;
        bool isReadOnly;  // read by the app, never written through a typed writer
        // The value a read gives, as a neutral value (records as their keyed encoding, passwords hidden).
        foundation::Value (*read)(const Settings&);
    };
    // All 71 keys.
    static const std::vector<Key>& keys();

    // The process-wide instance over the suite's file (UserDefaults::suiteFile), created on first use.
    static Settings& shared();
    explicit Settings(std::shared_ptr<foundation::UserDefaults> preferences);

    // Screens may write a key straight into the suite; the readers take such values as they are.
    foundation::UserDefaults& preferences() const { return *preferences_; }

    using WriteFailure = foundation::UserDefaults::WriteFailure;
    // The observer hears of every write to the suite that could not be stored, until the token is dropped.
    [[nodiscard]] std::shared_ptr<void> observeWriteFailures(std::function<void(const WriteFailure&)> observer);
    // "The setting was not saved: <why>. It stays as it was.": what a screen tells the person.
    static std::string describe(const WriteFailure& failure);

    // Every key with the value a read gives now; an upstream proxy's password shows as "<hidden>".
    foundation::Object dump() const;

    static const std::vector<Column>& defaultHTTPColumns();
    static const std::vector<Column>& defaultWebSocketColumns();
    static const std::vector<EnabledItem>& defaultWriteContentTypes();
    static const std::vector<std::string>& defaultTLSHostsExclude();
    // One data item per column, for writing "columns" or "websocketColumns" directly into the suite.
    static foundation::Array encode(const std::vector<Column>& columns);

    // Proxy options.
    HTTPProxyOptions upstreamProxyHTTP() const;
    void setUpstreamProxyHTTP(const HTTPProxyOptions& value);
    HTTPProxyOptions upstreamProxyHTTPS() const;
    void setUpstreamProxyHTTPS(const HTTPProxyOptions& value);
    SOCKSProxyOptions upstreamProxySOCKS() const;
    void setUpstreamProxySOCKS(const SOCKSProxyOptions& value);
    std::vector<HostResolution> hostResolutions() const;
    void setHostResolutions(const std::vector<HostResolution>& value);
    bool connectionTimeoutEnabled() const;
    double connectionTimeout() const;
    bool setConnectionClose() const;
    void setSetConnectionClose(bool value);
    bool removeCacheHeaders() const;
    void setRemoveCacheHeaders(bool value);
    bool tlsProxyEnabled() const;
    void setTLSProxyEnabled(bool value);
    std::vector<std::string> tlsHostsInclude() const;
    void setTLSHostsInclude(const std::vector<std::string>& value);
    std::vector<std::string> tlsHostsExclude() const;
    void setTLSHostsExclude(const std::vector<std::string>& value);
    bool writeContentTypesLimited() const;
    void setWriteContentTypesLimited(bool value);
    std::vector<EnabledItem> writeContentTypes() const;
    void setWriteContentTypes(const std::vector<EnabledItem>& value);
    bool rewritesUseProject() const;
    void setRewritesUseProject(bool value);
    std::vector<Rewrite> rewrites() const;
    void setRewrites(const std::vector<Rewrite>& value);
    bool limitChannels() const;
    void setLimitChannels(bool value);
    std::int64_t channelLimit() const;
    void setChannelLimit(std::int64_t value);
    bool closeIdleChannels() const;
    void setCloseIdleChannels(bool value);
    double idleChannelTimeout() const;
    void setIdleChannelTimeout(double value);
    bool certificateVerification() const;
    void setCertificateVerification(bool value);
    bool renegotiationSupport() const;
    void setRenegotiationSupport(bool value);
    std::int64_t recordedCacheSize() const;
    void setRecordedCacheSize(std::int64_t gigabytes);

    // Tunnel options.
    foundation::UUID deviceUUID() const;
    std::optional<Receiver> pairedReceiver() const;
    void setPairedReceiver(const std::optional<Receiver>& value);
    bool notificationReceiverStatus() const;
    void setNotificationReceiverStatus(bool value);
    bool notificationProxyStatus() const;
    void setNotificationProxyStatus(bool value);
    bool notificationMatchReplace() const;
    void setNotificationMatchReplace(bool value);
    bool notificationChannelLimit() const;
    void setNotificationChannelLimit(bool value);
    bool notificationErrors() const;
    void setNotificationErrors(bool value);

    // Capture.
    bool textSizeLimitEnabled() const;
    void setTextSizeLimitEnabled(bool value);
    std::int64_t textSizeLimit() const;
    void setTextSizeLimit(std::int64_t value);

    // Viewer and editor appearance.
    bool appearanceWrapLines() const;
    void setAppearanceWrapLines(bool value);
    bool appearanceShowLineNumbers() const;
    void setAppearanceShowLineNumbers(bool value);
    bool appearanceShowInvisibleCharacters() const;
    void setAppearanceShowInvisibleCharacters(bool value);
    bool messageShowBinary() const;
    void setMessageShowBinary(bool value);
    EditorThemeKind appearanceEditorTheme() const;
    void setAppearanceEditorTheme(EditorThemeKind value);
    bool appearanceSystemFont() const;
    void setAppearanceSystemFont(bool value);
    std::int64_t appearanceFontSize() const;
    void setAppearanceFontSize(std::int64_t value);
    EditorFont appearanceFont() const;
    void setAppearanceFont(EditorFont value);
    HistoryStyle appearanceHistoryStyle() const;
    void setAppearanceHistoryStyle(HistoryStyle value);

    // History tables.
    std::vector<Column> columns() const;
    void setColumns(const std::vector<Column>& value);
    std::vector<Column::SortOrder> sortOrders() const;
    void setSortOrders(const std::vector<Column::SortOrder>& value);
    Filter filter() const;
    void setFilter(const Filter& value);
    bool messagesIsCollapsed() const;
    void setMessagesIsCollapsed(bool value);
    double messagesSplitFraction() const;
    std::vector<Column> websocketColumns() const;
    void setWebsocketColumns(const std::vector<Column>& value);
    std::vector<Column::SortOrder> websocketSortOrders() const;
    void setWebsocketSortOrders(const std::vector<Column::SortOrder>& value);
    Filter websocketFilter() const;
    void setWebsocketFilter(const Filter& value);
    bool websocketMessagesIsCollapsed() const;

    // Log console.
    bool consoleError() const;
    void setConsoleError(bool value);
    bool consoleInfo() const;
    void setConsoleInfo(bool value);
    bool consoleDebug() const;
    void setConsoleDebug(bool value);

    // Request editor.
    EditorSorting editorSorting() const;
    void setEditorSorting(const EditorSorting& value);
    bool editorConnectionClose() const;
    bool editorDecompress() const;
    bool editorContentLength() const;
    bool editorVerifyCertificate() const;
    bool editorConnectionTimeoutEnabled() const;
    double editorConnectionTimeout() const;
    bool editorUpdateCookieJar() const;
    void setEditorUpdateCookieJar(bool value);

    // Request test runner (read only).
    bool testVerifyCertificate() const;
    bool testConnectionTimeoutEnabled() const;
    double testConnectionTimeout() const;
    bool testConnectionReuse() const;
    bool testSetCookies() const;
    std::int64_t testWorkerCount() const;
    bool testThrottleEnabled() const;
    double testThrottleInterval() const;
    bool testUpdateCookieJar() const;

    // Bookkeeping.
    std::int64_t launchCount() const;
    // Adds one launch (saturating).
    void countLaunch();
    std::optional<std::int64_t> lastPromptedReview() const;
    // Records the current time, in whole seconds since 1970.
    void setLastPromptedReviewNow();

private:
    template <class T> T record(std::string_view key, const T& fallback) const;
    template <class T> void setRecord(std::string_view key, const T& value);
    template <class T> std::vector<T> recordList(std::string_view key, const std::vector<T>& fallback) const;
    template <class T> void setRecordList(std::string_view key, const std::vector<T>& value);
    std::vector<Column> mergedColumns(std::string_view key, const std::vector<Column>& defaults) const;
    std::vector<Column::SortOrder> wholeSortOrders(std::string_view key) const;
    void setWholeSortOrders(std::string_view key, const std::vector<Column::SortOrder>& value);
    template <class E> E rawValueEnum(std::string_view key, E fallback) const;

    struct FailureObservers;
    std::shared_ptr<foundation::UserDefaults> preferences_;
    std::shared_ptr<FailureObservers> failureObservers_;
    // The device identifier made by a read whose write was not kept.
    mutable std::optional<foundation::UUID> deviceUUIDNotStored_;
};

}  // namespace tarn
