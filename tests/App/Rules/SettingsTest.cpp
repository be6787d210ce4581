#include "App/Rules/Settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>

#include "App/Rules/PropertyListItems.h"
#include "Platform/Foundation/JSON.h"
#include "support/PrivateMounts.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;
using foundation::Array;
using foundation::Data;
using foundation::Object;
using foundation::Value;
using tarn::Settings;
using F = Settings::StorageForm;
using K = tarn::Column::Kind;

namespace {

Value columnsValue(std::initializer_list<std::tuple<const char*, double, bool>> columns) {
    Array list;
    for (const auto& [kind, width, hidden] : columns)
        list.emplace_back(Object{{"kind", kind}, {"width", width}, {"isHidden", hidden}});
    return list;
}

Value enabled(std::initializer_list<const char*> names) {
    Array list;
    for (const char* name : names) list.emplace_back(Object{{"name", name}, {"isEnabled", true}});
    return list;
}

const Value noRules = Array{};
const Value localProxy8888 =
    Object{{"host", "127.0.0.1"}, {"port", 8888}, {"isAuthenticationEnabled", false}, {"isEnabled", false}};
const Value idDescending = Array{Object{{"kind", "id"}, {"order", 1}}};
const Value emptyFilter = Object{
    {"rules", Array{Object{{"uuid", tarn::Rule::emptyRule().uuid.uuidString()}, {"isEnabled", false},
                           {"part", Object{{"any", Object{}}}}, {"position", Object{{"contain", Object{}}}},
                           {"value", ""}}}},
    {"hosts", Array{}}, {"statuses", Array{}}, {"families", Array{}}, {"directions", Array{}},
    {"flags", Array{}}, {"isHTTP", false}, {"isRulesEnabled", false}};

struct KeyCase {
    const char* key;
    F form;
    Value defaultValue;  // as Settings::dump() shows it; null for "none", unset for deviceUUID
    std::function<void(Settings&)> write;  // a write of a value that is not the default; empty when read only
};

// Every key of the suite, in the catalogue's order, with its storage form and default.
const std::vector<KeyCase>& keyTable() {
    static const std::vector<KeyCase> table{
        {"upstreamProxyHTTP", F::record, localProxy8888,
         [](Settings& s) { s.setUpstreamProxyHTTP({"proxy.test", 3128, "user", "secret", true, true}); }},
        {"upstreamProxyHTTPS", F::record, localProxy8888,
         [](Settings& s) { s.setUpstreamProxyHTTPS({"proxy.test", 3129, std::nullopt, std::nullopt, false, true}); }},
        {"upstreamProxySOCKS", F::record, Object{{"host", "127.0.0.1"}, {"port", 8889}, {"isEnabled", false}},
         [](Settings& s) { s.setUpstreamProxySOCKS({"socks.test", 1080, true}); }},
        {"hostResolutions", F::recordList, Array{},
         [](Settings& s) { s.setHostResolutions({{"*.test", "127.0.0.1", true}}); }},
        {"connectionTimeoutEnabled", F::boolean, true, nullptr},
        {"connectionTimeout", F::real, 30.0, nullptr},
        {"setConnectionClose", F::boolean, false, [](Settings& s) { s.setSetConnectionClose(true); }},
        {"removeCacheHeaders", F::boolean, false, [](Settings& s) { s.setRemoveCacheHeaders(true); }},
        {"tlsProxyEnabled", F::boolean, true, [](Settings& s) { s.setTLSProxyEnabled(false); }},
        {"tlsHostsInclude", F::textList, Array{"*"}, [](Settings& s) { s.setTLSHostsInclude({"*.test"}); }},
        {"tlsHostsExclude", F::textList, Array{"*.apple.com", "*.icloud.com", "*.icloud-content.com", "*.mzstatic.com"},
         [](Settings& s) { s.setTLSHostsExclude({}); }},
        {"writeContentTypesLimited", F::boolean, false, [](Settings& s) { s.setWriteContentTypesLimited(true); }},
        {"writeContentTypes", F::recordList,
         enabled({"application/json", "application/rtf", "application/xhtml+xml", "application/xml", "text/css",
                  "text/csv", "text/html", "text/javascript", "text/plain"}),
         [](Settings& s) { s.setWriteContentTypes({{"image/*", false}}); }},
        {"rewritesUseProject", F::boolean, false, [](Settings& s) { s.setRewritesUseProject(true); }},
        {"rewrites", F::recordList, noRules, [](Settings& s) { s.setRewrites({tarn::Rewrite::newRule("r")}); }},
        {"limitChannels", F::boolean, false, [](Settings& s) { s.setLimitChannels(true); }},
        {"channelLimit", F::integer, 100, [](Settings& s) { s.setChannelLimit(7); }},
        {"closeIdleChannels", F::boolean, false, [](Settings& s) { s.setCloseIdleChannels(true); }},
        {"idleChannelTimeout", F::real, 5.0, [](Settings& s) { s.setIdleChannelTimeout(2.5); }},
        {"certificateVerification", F::boolean, true, [](Settings& s) { s.setCertificateVerification(false); }},
        {"renegotiationSupport", F::boolean, false, [](Settings& s) { s.setRenegotiationSupport(true); }},
        {"recordedCacheSize", F::integer, 1, [](Settings& s) { s.setRecordedCacheSize(10); }},
        {"deviceUUID", F::text, Value(), nullptr},
        {"pairedReceiver", F::record, nullptr, [](Settings& s) { s.setPairedReceiver(tarn::Receiver{"Mac", Data(65, 4)}); }},
        {"notificationReceiverStatus", F::boolean, false, [](Settings& s) { s.setNotificationReceiverStatus(true); }},
        {"notificationProxyStatus", F::boolean, false, [](Settings& s) { s.setNotificationProxyStatus(true); }},
        {"notificationMatchReplace", F::boolean, false, [](Settings& s) { s.setNotificationMatchReplace(true); }},
        {"notificationChannelLimit", F::boolean, false, [](Settings& s) { s.setNotificationChannelLimit(true); }},
        {"notificationErrors", F::boolean, false, [](Settings& s) { s.setNotificationErrors(true); }},
        {"textSizeLimitEnabled", F::boolean, true, [](Settings& s) { s.setTextSizeLimitEnabled(false); }},
        {"textSizeLimit", F::integer, 1000000, [](Settings& s) { s.setTextSizeLimit(5); }},
        {"appearanceWrapLines", F::boolean, true, [](Settings& s) { s.setAppearanceWrapLines(false); }},
        {"appearanceShowLineNumbers", F::boolean, true, [](Settings& s) { s.setAppearanceShowLineNumbers(false); }},
        {"appearanceShowInvisibleCharacters", F::boolean, false,
         [](Settings& s) { s.setAppearanceShowInvisibleCharacters(true); }},
        {"messageShowBinary", F::boolean, false, [](Settings& s) { s.setMessageShowBinary(true); }},
        {"appearanceEditorTheme", F::text, "xcode",
         [](Settings& s) { s.setAppearanceEditorTheme(tarn::EditorThemeKind::solarized); }},
        {"appearanceSystemFont", F::boolean, true, [](Settings& s) { s.setAppearanceSystemFont(false); }},
        {"appearanceFontSize", F::integer, 14, [](Settings& s) { s.setAppearanceFontSize(18); }},
        {"appearanceFont", F::text, "menlo", [](Settings& s) { s.setAppearanceFont(tarn::EditorFont::firaCode); }},
        {"appearanceHistoryStyle", F::text, "terminal",
         [](Settings& s) { s.setAppearanceHistoryStyle(tarn::HistoryStyle::compact); }},
        {"columns", F::recordList,
         columnsValue({{"id", 90, false}, {"flag", 65, false}, {"host", 140, false}, {"httpMethod", 90, false},
                       {"url", 200, false}, {"statusCode", 80, false}, {"contentLength", 85, false},
                       {"family", 90, false}, {"hasParameters", 115, false}, {"requestStartDate", 180, false},
                       {"remoteAddress", 120, false}, {"remotePort", 80, false}, {"isTLS", 65, false},
                       {"responseInterval", 95, false}, {"httpVersion", 80, false}, {"notes", 300, false}}),
         [](Settings& s) { s.setColumns({{K::url, 321, true}}); }},
        {"sortOrders", F::wholeRecordList, idDescending, [](Settings& s) { s.setSortOrders({}); }},
        {"filter", F::record, emptyFilter, [](Settings& s) {
             tarn::Filter f = tarn::Filter::defaultFilter();
             f.isHTTP = true;
             s.setFilter(f);
         }},
        {"messagesIsCollapsed", F::boolean, false, [](Settings& s) { s.setMessagesIsCollapsed(true); }},
        {"messagesSplitFraction", F::real, 0.4, nullptr},
        {"websocketColumns", F::recordList,
         columnsValue({{"id", 90, false}, {"flag", 65, false}, {"host", 140, false}, {"url", 200, true},
                       {"direction", 90, false}, {"message", 200, false}, {"contentLength", 85, false},
                       {"requestStartDate", 180, false}, {"remoteAddress", 120, false}, {"remotePort", 80, false},
                       {"isTLS", 65, false}, {"notes", 300, false}}),
         [](Settings& s) { s.setWebsocketColumns({{K::url, 10, false}}); }},
        {"websocketSortOrders", F::wholeRecordList, idDescending,
         [](Settings& s) { s.setWebsocketSortOrders({{K::host, tarn::Column::SortOrder::Order::ascending}}); }},
        {"websocketFilter", F::record, emptyFilter, [](Settings& s) {
             tarn::Filter f = tarn::Filter::defaultFilter();
             f.searchText = "x";
             s.setWebsocketFilter(f);
         }},
        {"websocketMessagesIsCollapsed", F::boolean, false, nullptr},
        {"consoleError", F::boolean, true, [](Settings& s) { s.setConsoleError(false); }},
        {"consoleInfo", F::boolean, true, [](Settings& s) { s.setConsoleInfo(false); }},
        {"consoleDebug", F::boolean, false, [](Settings& s) { s.setConsoleDebug(true); }},
        {"editorSorting", F::record, Object{{"key", Object{{"title", Object{}}}}, {"order", Object{{"ascending", Object{}}}}},
         [](Settings& s) { s.setEditorSorting({tarn::EditorSorting::Key::date, tarn::EditorSorting::Order::descending}); }},
        {"editorConnectionClose", F::boolean, true, nullptr},
        {"editorDecompress", F::boolean, true, nullptr},
        {"editorContentLength", F::boolean, true, nullptr},
        {"editorVerifyCertificate", F::boolean, true, nullptr},
        {"editorConnectionTimeoutEnabled", F::boolean, true, nullptr},
        {"editorConnectionTimeout", F::real, 10.0, nullptr},
        {"editorUpdateCookieJar", F::boolean, true, [](Settings& s) { s.setEditorUpdateCookieJar(false); }},
        {"testVerifyCertificate", F::boolean, true, nullptr},
        {"testConnectionTimeoutEnabled", F::boolean, true, nullptr},
        {"testConnectionTimeout", F::real, 10.0, nullptr},
        {"testConnectionReuse", F::boolean, true, nullptr},
        {"testSetCookies", F::boolean, true, nullptr},
        {"testWorkerCount", F::integer, 1, nullptr},
        {"testThrottleEnabled", F::boolean, false, nullptr},
        {"testThrottleInterval", F::real, 0.1, nullptr},
        {"testUpdateCookieJar", F::boolean, true, nullptr},
        {"launchCount", F::integer, 0, [](Settings& s) { s.countLaunch(); }},
        {"lastPromptedReview", F::integer, nullptr, [](Settings& s) { s.setLastPromptedReviewNow(); }},
    };
    return table;
}

// A value of a type that the key's form does not read.
Value wrongType(F form) {
    switch (form) {
        case F::boolean:
        case F::integer:
        case F::real: return Value("100");
        case F::text: return Value(std::int64_t{1});
        case F::textList: return Value(Array{"a", std::int64_t{2}});
        case F::record:
        case F::wholeRecordList: return Value("data");
        case F::recordList: return Value(Data{1, 2});
    }
    return Value();
}

Value::Kind nativeKind(F form) {
    switch (form) {
        case F::boolean: return Value::Kind::boolean;
        case F::integer: return Value::Kind::integer;
        case F::real: return Value::Kind::real;
        case F::text: return Value::Kind::string;
        case F::textList:
        case F::recordList: return Value::Kind::array;
        case F::record:
        case F::wholeRecordList: return Value::Kind::data;
    }
    return Value::Kind::null;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("settings-test-" + std::to_string(std::random_device{}()));
        open();
    }
    void TearDown() override { fs::remove_all(dir_); }
    void open() {
        suite_ = std::make_shared<foundation::UserDefaults>(dir_ / "group.quillmoor.Tarnwick.plist");
        settings_ = std::make_unique<Settings>(suite_);
    }
    fs::path file() const { return dir_ / "group.quillmoor.Tarnwick.plist"; }

    fs::path dir_;
    std::shared_ptr<foundation::UserDefaults> suite_;
    std::unique_ptr<Settings> settings_;
};

TEST_F(SettingsTest, FreshSuiteReadsEveryDefault) {
    const auto& table = keyTable();
    ASSERT_EQ(Settings::keys().size(), 71u);
    ASSERT_EQ(table.size(), 71u);
    const Object dump = settings_->dump();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const KeyCase& c = table[i];
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Settings::keys()[i].name, c.key);
        EXPECT_EQ(Settings::keys()[i].form, c.form);
        // The device identifier has no writer, yet it is written: by its first read.
        EXPECT_EQ(Settings::keys()[i].isReadOnly, !c.write && std::string_view(c.key) != "deviceUUID");
        ASSERT_TRUE(dump.contains(c.key));
        if (std::string_view(c.key) == "deviceUUID")
            EXPECT_TRUE(foundation::UUID::fromString(*dump.find(c.key)->get<std::string>()));
        else
            EXPECT_EQ(*dump.find(c.key), c.defaultValue) << foundation::describe(*dump.find(c.key));
    }
    // Reading materialises nothing but the device identifier.
    const Object stored = suite_->dictionary();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored.contains("deviceUUID"));
}

TEST_F(SettingsTest, ValuesOfTheWrongTypeReadAsTheDefault) {
    for (const KeyCase& c : keyTable()) {
        if (std::string_view(c.key) == "deviceUUID") continue;
        SCOPED_TRACE(c.key);
        suite_->setObject(c.key, wrongType(c.form));
        EXPECT_EQ(*settings_->dump().find(c.key), c.defaultValue);
    }
}

TEST_F(SettingsTest, WritesUseTheKeysStorageForms) {
    for (const KeyCase& c : keyTable()) {
        if (!c.write) continue;
        SCOPED_TRACE(c.key);
        c.write(*settings_);
        const auto stored = suite_->object(c.key);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->kind(), nativeKind(c.form));
        if (c.form == F::recordList) {
            for (const Value& item : *stored->get<Array>()) EXPECT_EQ(item.kind(), Value::Kind::data);
        }
        EXPECT_NE(*settings_->dump().find(c.key), c.defaultValue);
    }
    // And they survive reopening the file.
    const Object before = settings_->dump();
    open();
    EXPECT_EQ(settings_->dump(), before);
}

// Python's own property-list reader sees the forms: plain values, data items holding property lists.
TEST_F(SettingsTest, FileReadsBackWithPlistlib) {
    for (const KeyCase& c : keyTable())
        if (c.write) c.write(*settings_);
    settings_->deviceUUID();
    const fs::path script = dir_ / "forms.py";
    std::ofstream(script) << R"(import plistlib, sys, json
suite = plistlib.load(open(sys.argv[1], 'rb'))
def form(v):
    if isinstance(v, bool): return 'boolean'
    if isinstance(v, int): return 'integer'
    if isinstance(v, float): return 'real'
    if isinstance(v, str): return 'text'
    if isinstance(v, bytes): return 'wholeRecordList' if isinstance(plistlib.loads(v), list) else 'record'
    if isinstance(v, list):
        if all(isinstance(i, str) for i in v) and v: return 'textList'
        if all(isinstance(i, bytes) and isinstance(plistlib.loads(i), dict) for i in v): return 'recordList'
    return 'unknown'
out = {k: form(v) for k, v in suite.items()}
proxy = plistlib.loads(suite['upstreamProxyHTTP'])
out['proxy'] = [proxy['host'], proxy['port'], proxy['password']]
out['filter.statuses'] = plistlib.loads(suite['filter'])['statuses']
out['websocketSortOrders.decoded'] = plistlib.loads(suite['websocketSortOrders'])
print(json.dumps(out))
)";
    const std::string command = tarn::test::python() + " " + script.string() + " " + file().string();
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    ASSERT_EQ(::pclose(pipe), 0) << output;

    const Object forms = *foundation::parseJSON(output).get<Object>();
    static constexpr const char* formNames[] = {"boolean", "integer", "real", "text",
                                                "textList", "record", "recordList", "wholeRecordList"};
    for (const KeyCase& c : keyTable()) {
        if (!c.write && std::string_view(c.key) != "deviceUUID") continue;
        SCOPED_TRACE(c.key);
        // An empty text list or record list reads in Python as an empty list of either kind.
        if (std::string_view(c.key) == "tlsHostsExclude") continue;
        ASSERT_TRUE(forms.contains(c.key));
        EXPECT_EQ(*forms.find(c.key), Value(formNames[static_cast<int>(c.form)]));
    }
    EXPECT_EQ(*forms.find("proxy"), Value(Array{"proxy.test", std::int64_t{3128}, "secret"}));
    EXPECT_EQ(*forms.find("filter.statuses"), Value(Array{}));
    EXPECT_EQ(*forms.find("websocketSortOrders.decoded"), Value(Array{Object{{"kind", "host"}, {"order", 0}}}));
}

TEST_F(SettingsTest, DeviceIdentifierIsMadeOnceAndRepaired) {
    const foundation::UUID first = settings_->deviceUUID();
    EXPECT_EQ(suite_->string("deviceUUID"), first.uuidString());
    EXPECT_EQ(settings_->deviceUUID(), first);
    suite_->setString("deviceUUID", "not a uuid");
    const foundation::UUID repaired = settings_->deviceUUID();
    EXPECT_NE(repaired, first);
    EXPECT_EQ(suite_->string("deviceUUID"), repaired.uuidString());
}

// A settings folder that cannot be written: a write is not kept (the read gives the stored value), each
// observer hears which key and why until it lets go, and the device identifier a read makes stays the same
// for the process, unstored.
TEST_F(SettingsTest, WritesThatAreNotKeptAreToldToTheirObservers) {
    settings_->setTLSProxyEnabled(false);
    std::vector<std::string> heard;
    auto token = settings_->observeWriteFailures([&](const Settings::WriteFailure& failure) {
        heard.push_back(failure.key + ": " + Settings::describe(failure));
    });
    if (auto problem = tarn::test::makeReadOnly(dir_)) GTEST_SKIP() << "no read-only folder: " << *problem;
    struct Unmount {
        fs::path folder;
        ~Unmount() { tarn::test::unmount(folder); }
    } unmount{dir_};
    testing::internal::CaptureStderr();
    settings_->setTLSProxyEnabled(true);
    EXPECT_FALSE(settings_->tlsProxyEnabled());
    const auto device = settings_->deviceUUID();
    EXPECT_EQ(settings_->deviceUUID(), device);
    token.reset();
    settings_->setChannelLimit(5);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(settings_->channelLimit(), 100);
    const std::string why = "The setting was not saved: the settings file " + file().string() +
                            " could not be written (its folder: Read-only file system). It stays as it was.";
    EXPECT_EQ(heard, (std::vector<std::string>{"tlsProxyEnabled: " + why, "deviceUUID: " + why}));
}

TEST_F(SettingsTest, RecordListsDropWhatDoesNotDecode) {
    Array items = tarn::plist::encodeEach(std::vector<tarn::EnabledItem>{{"a/b", true}, {"c/d", false}});
    items.insert(items.begin() + 1, Value(*tarn::plist::encodeItem(tarn::Receiver{"not an item", {}})));
    suite_->setObject("writeContentTypes", items);
    EXPECT_EQ(settings_->writeContentTypes(), (std::vector<tarn::EnabledItem>{{"a/b", true}, {"c/d", false}}));
    suite_->setObject("writeContentTypes", Array{});
    EXPECT_TRUE(settings_->writeContentTypes().empty());
    suite_->setObject("tlsHostsInclude", Array{});
    EXPECT_TRUE(settings_->tlsHostsInclude().empty());
}

TEST_F(SettingsTest, ColumnsMergeIntoTheDefaultList) {
    auto store = [&](std::vector<tarn::Column> columns) { suite_->setObject("columns", Settings::encode(columns)); };

    store({{K::url, 321, true}});
    auto columns = settings_->columns();
    ASSERT_EQ(columns.size(), 16u);
    EXPECT_EQ(columns[4].kind, K::url);
    EXPECT_EQ(columns[4].width, 321);
    EXPECT_TRUE(columns[4].isHidden);

    store({{K::notes, 1, false}, {K::id, 2, false}, {K::direction, 3, false}, {K::host, 4, false}, {K::host, 5, true}});
    columns = settings_->columns();
    ASSERT_EQ(columns.size(), 16u);
    EXPECT_EQ(columns.front().kind, K::id);
    EXPECT_EQ(columns.front().width, 2);
    EXPECT_EQ(columns.back().kind, K::notes);
    EXPECT_EQ(columns[2].width, 5);  // the later host column wins
    EXPECT_TRUE(columns[2].isHidden);
    for (const auto& c : columns) EXPECT_NE(c.kind, K::direction);

    EXPECT_EQ(settings_->websocketColumns().size(), 12u);
    EXPECT_TRUE(settings_->websocketColumns()[3].isHidden);
}

TEST_F(SettingsTest, StoredValuesThatReadAsDefaults) {
    suite_->setData("sortOrders", *tarn::plist::encodeItem(std::vector<tarn::Column::SortOrder>{}));
    EXPECT_TRUE(settings_->sortOrders().empty());
    suite_->setData("sortOrders", Data{'g', 'a', 'r', 'b', 'a', 'g', 'e'});
    ASSERT_EQ(settings_->sortOrders().size(), 1u);
    EXPECT_EQ(settings_->sortOrders()[0].order, tarn::Column::SortOrder::Order::descending);

    suite_->setString("appearanceEditorTheme", "Solarized");
    EXPECT_EQ(settings_->appearanceEditorTheme(), tarn::EditorThemeKind::xcode);
    suite_->setString("appearanceFont", "comicSans");
    EXPECT_EQ(settings_->appearanceFont(), tarn::EditorFont::menlo);
    suite_->setString("appearanceHistoryStyle", "Compact");
    EXPECT_EQ(settings_->appearanceHistoryStyle(), tarn::HistoryStyle::terminal);

    // An undecodable filter reads as the default and stays stored until the next write.
    const Data broken = *tarn::plist::encodeItem(tarn::Receiver{"x", {}});
    suite_->setData("filter", broken);
    EXPECT_TRUE(settings_->filter().isEmpty());
    EXPECT_EQ(settings_->filter().rules, tarn::Filter::defaultFilter().rules);
    EXPECT_EQ(suite_->data("filter"), broken);

    // A user-edited suite with a zero or negative size limit still records into one gigabyte.
    suite_->setInteger("recordedCacheSize", 0);
    EXPECT_EQ(settings_->recordedCacheSize(), 1);
    suite_->setInteger("recordedCacheSize", -5);
    EXPECT_EQ(settings_->recordedCacheSize(), 1);
}

TEST_F(SettingsTest, PairingAndBookkeeping) {
    settings_->setPairedReceiver(tarn::Receiver{"Mac", Data(65, 4)});
    ASSERT_TRUE(settings_->pairedReceiver());
    EXPECT_EQ(settings_->pairedReceiver()->name, "Mac");
    settings_->setPairedReceiver(std::nullopt);
    EXPECT_FALSE(settings_->pairedReceiver());
    EXPECT_FALSE(suite_->object("pairedReceiver"));

    settings_->countLaunch();
    settings_->countLaunch();
    EXPECT_EQ(settings_->launchCount(), 2);
    suite_->setInteger("launchCount", std::numeric_limits<std::int64_t>::max());
    settings_->countLaunch();
    EXPECT_EQ(settings_->launchCount(), std::numeric_limits<std::int64_t>::max());

    settings_->setLastPromptedReviewNow();
    ASSERT_TRUE(settings_->lastPromptedReview());
    EXPECT_GT(*settings_->lastPromptedReview(), 1700000000);
}

// The upstream proxies' passwords never appear in a dump.
TEST_F(SettingsTest, DumpHidesPasswords) {
    settings_->setUpstreamProxyHTTP({"proxy.test", 3128, "user", "hunter2", true, true});
    const std::string text = foundation::toJSON(settings_->dump());
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_NE(text.find("<hidden>"), std::string::npos);
    EXPECT_EQ(settings_->upstreamProxyHTTP().password, "hunter2");
}

}  // namespace

namespace {

// The shared instance lives in the user's configuration directory, under the suite's name.
TEST(SettingsSharedTest, OpensTheSuiteFileOfTheConfigHome) {
    const fs::path home = fs::temp_directory_path() / ("settings-shared-" + std::to_string(std::random_device{}()));
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    Settings& shared = Settings::shared();
    EXPECT_EQ(&shared, &Settings::shared());
    EXPECT_EQ(shared.preferences().file(), home / "tarnwick" / "group.quillmoor.Tarnwick.plist");
    shared.countLaunch();
    EXPECT_TRUE(fs::exists(home / "tarnwick" / "group.quillmoor.Tarnwick.plist"));
    fs::remove_all(home);
}

}  // namespace
