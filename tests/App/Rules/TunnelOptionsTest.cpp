#include "App/Rules/TunnelOptions.h"

#include <gtest/gtest.h>
#include <wirepath/CertificateAuthority.h>
#include <wirepath/Proxy.h>
#include <wirepath/ProxyOptions.h>

#include <limits>
#include <random>

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/PropertyList.h"

namespace fs = std::filesystem;
using foundation::Array;
using foundation::Data;
using foundation::Object;
using foundation::Value;
using tarn::Rewrite;
using tarn::Settings;
using tarn::TunnelOptions;

namespace {

// The Base64 text of 65 bytes 0x04, as the start options carry a public key.
std::string base64Of65Fours() {
    std::string text;
    for (int i = 0; i < 21; ++i) text += "BAQE";
    return text + "BAQ=";
}

class TunnelOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tunnel-options-test-" + std::to_string(std::random_device{}()));
        suite_ = std::make_shared<foundation::UserDefaults>(dir_ / "suite.plist");
        settings_ = std::make_unique<Settings>(suite_);
        sources_.dataDirectory = dir_ / "App Group" / "data";
    }
    void TearDown() override { fs::remove_all(dir_); }

    TunnelOptions build() const { return tarn::makeTunnelOptions(*settings_, sources_); }

    static std::vector<std::string> names(const std::vector<tarn::EnabledItem>& items) {
        std::vector<std::string> out;
        for (const auto& item : items) {
            EXPECT_TRUE(item.isEnabled);
            out.push_back(item.name);
        }
        return out;
    }
    static std::vector<std::string> titles(const std::vector<Rewrite>& rewrites) {
        std::vector<std::string> out;
        for (const auto& r : rewrites) out.push_back(r.title);
        return out;
    }

    fs::path dir_;
    std::shared_ptr<foundation::UserDefaults> suite_;
    std::unique_ptr<Settings> settings_;
    tarn::TunnelOptionsSources sources_;
};

TEST_F(TunnelOptionsTest, FreshSettingsGiveTheDefaults) {
    const TunnelOptions t = build();
    const tarn::WirepathOptions& o = t.proxyOptions;
    EXPECT_EQ(o.listenerAddress, "127.0.0.1");
    EXPECT_EQ(o.listenerPort, 8080);
    EXPECT_FALSE(o.redirectHost);
    EXPECT_FALSE(o.redirectPort);
    EXPECT_TRUE(o.rewrites.empty());
    EXPECT_EQ(names(o.tlsHostsInclude), std::vector<std::string>{"*"});
    EXPECT_EQ(o.tlsHostsExclude.size(), 4u);
    EXPECT_EQ(o.writeContentTypes.size(), 9u);
    EXPECT_TRUE(o.writeWebSockets);
    EXPECT_TRUE(o.memoryLimitEnabled);
    EXPECT_EQ(o.memoryMarginBytes, 1000000);
    EXPECT_TRUE(o.fileStorageEnabled);
    EXPECT_EQ(o.fileStorageBodySize, 2048);
    EXPECT_EQ(o.fileStorageMaxSize, 1000000000);
    EXPECT_EQ(o.channelLimit, 100);
    EXPECT_EQ(o.idleChannelTimeout, 5);
    EXPECT_EQ(o.connectionTimeout, 30);
    EXPECT_TRUE(o.connectionTimeoutEnabled);
    EXPECT_EQ(o.fileStorageURL, "file://" + (dir_ / "App%20Group" / "data").string() + "/");
    EXPECT_FALSE(t.receiver);
    EXPECT_FALSE(t.notificationErrors || t.notificationProxyStatus || t.notificationMatchReplace ||
                 t.notificationChannelLimit || t.notificationReceiverStatus);
    EXPECT_EQ(suite_->string("deviceUUID"), t.deviceUUID.uuidString());
}

TEST_F(TunnelOptionsTest, RulesComeFromTheProjectOrTheSettings) {
    Rewrite disabled = Rewrite::newRule("doc 2");
    std::vector<Rewrite> document{Rewrite::newRule("doc 1"), disabled, Rewrite::newRule("doc 3")};
    document[0].isEnabled = document[2].isEnabled = true;
    settings_->setRewrites({Rewrite::newRule("global")});

    sources_.documentRewrites = document;
    EXPECT_EQ(titles(build().proxyOptions.rewrites), std::vector<std::string>{"global"});
    settings_->setRewritesUseProject(true);
    EXPECT_EQ(titles(build().proxyOptions.rewrites), (std::vector<std::string>{"doc 1", "doc 2", "doc 3"}));
    sources_.documentRewrites.reset();
    EXPECT_TRUE(build().proxyOptions.rewrites.empty());
}

TEST_F(TunnelOptionsTest, ReceiverTravelsOnlyForSendToMac) {
    const tarn::Receiver mac{"Mac", Data(65, 4)};
    settings_->setPairedReceiver(mac);
    EXPECT_FALSE(build().receiver);
    EXPECT_TRUE(build().proxyOptions.fileStorageEnabled);

    sources_.isReceiverEnabled = true;
    EXPECT_EQ(build().receiver, mac);
    EXPECT_FALSE(build().proxyOptions.fileStorageEnabled);
    const Object start = build().startOptions();
    EXPECT_EQ(*start.find("receiver"), Value(Object{{"name", "Mac"}, {"publicKey", base64Of65Fours()}}));

    settings_->setPairedReceiver(std::nullopt);
    EXPECT_FALSE(build().receiver);
    EXPECT_FALSE(build().proxyOptions.fileStorageEnabled);
}

TEST_F(TunnelOptionsTest, ValuesTheEngineCouldNotUseAreMadeSafe) {
    struct Case {
        std::int64_t gigabytes;
        std::int64_t bytes;
    };
    const Case sizes[] = {{10, 10000000000}, {0, 1000000000}, {-3, 1000000000},
                          {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()},
                          {9223372037, std::numeric_limits<std::int64_t>::max()}, {9223372036, 9223372036000000000}};
    for (const Case& c : sizes) {
        settings_->setRecordedCacheSize(c.gigabytes);
        EXPECT_EQ(build().proxyOptions.fileStorageMaxSize, c.bytes) << c.gigabytes;
    }

    const std::pair<std::int64_t, bool> ports[] = {{-1, false}, {0, false}, {70000, false}, {1, true}, {65535, true}};
    for (const auto& [port, kept] : ports) {
        SCOPED_TRACE(port);
        settings_->setUpstreamProxyHTTPS({"proxy.test", port, std::nullopt, std::nullopt, false, true});
        settings_->setUpstreamProxySOCKS({"socks.test", port, true});
        const auto o = build().proxyOptions;
        EXPECT_EQ(o.httpsProxy.port, kept ? port : 8888);
        EXPECT_EQ(o.httpsProxy.isEnabled, kept);
        EXPECT_EQ(o.socksProxy.port, kept ? port : 8889);
        EXPECT_EQ(o.socksProxy.isEnabled, kept);
    }

    // The engine takes whole seconds for the connect time-out.
    suite_->setDouble("connectionTimeout", 2.5);
    EXPECT_EQ(build().proxyOptions.connectionTimeout, 3);
    suite_->setDouble("connectionTimeout", std::numeric_limits<double>::infinity());
    EXPECT_EQ(build().proxyOptions.connectionTimeout, 30);
}

TEST_F(TunnelOptionsTest, StartOptionsShape) {
    const Object start = build().startOptions();
    std::vector<std::string> keys;
    for (const auto& m : start) keys.push_back(m.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"deviceUUID", "notificationReceiverStatus", "notificationProxyStatus",
                                              "notificationMatchReplace", "notificationChannelLimit",
                                              "notificationErrors", "proxyOptions"}));
    const Object& proxy = *start.find("proxyOptions")->get<Object>();
    EXPECT_EQ(proxy.size(), 36u);
    EXPECT_FALSE(proxy.contains("redirectHost"));
    EXPECT_FALSE(proxy.contains("redirectPort"));
    EXPECT_EQ(*proxy.find("forceTLS"), Value(false));
    EXPECT_EQ(*proxy.find("channelLimit"), Value(100));
}

TEST_F(TunnelOptionsTest, OptionsRecordCoding) {
    tarn::WirepathOptions o = build().proxyOptions;
    o.redirectHost = "upstream.test";
    o.redirectPort = 8443;
    Object encoded = *foundation::encode(o).get<Object>();
    EXPECT_EQ(encoded.size(), 38u);
    EXPECT_EQ(foundation::encode(foundation::decode<tarn::WirepathOptions>(encoded)), Value(encoded));

    encoded.set("addedByTheHost", true);
    EXPECT_NO_THROW(foundation::decode<tarn::WirepathOptions>(encoded));
    encoded.erase("writeWebSockets");
    EXPECT_THROW(foundation::decode<tarn::WirepathOptions>(encoded), foundation::DecodingError);

    const Value tunnel = foundation::encode(build());
    const auto back = foundation::decode<TunnelOptions>(foundation::parsePropertyList(foundation::toBinaryPropertyList(tunnel)));
    EXPECT_EQ(foundation::encode(back), tunnel);
}

// What the app builds decodes as the engine's own options record, in both forms the tunnel receives.
TEST_F(TunnelOptionsTest, EngineDecodesTheBuiltRecord) {
    Rewrite rule = Rewrite::newRule("flagged");
    rule.flag = tarn::Flag::green;
    rule.requestResponse.bodyData = {0, 255};
    rule.requestEdit.headers = {{"X-A", "1"}};
    settings_->setRewrites({rule});
    settings_->setHostResolutions({{"*.test", "127.0.0.2", false}});
    settings_->setUpstreamProxyHTTP({"proxy.test", 3128, "user", "secret", true, true});
    suite_->setDouble("connectionTimeout", 2.5);
    sources_.isReceiverEnabled = true;
    settings_->setPairedReceiver(tarn::Receiver{"Mac", Data(65, 4)});
    const TunnelOptions built = build();

    const Object start = built.startOptions();
    const wirepath::ProxyOptions fromJSON = wirepath::ProxyOptions::fromDictionary(*start.find("proxyOptions"));
    EXPECT_EQ(fromJSON.listenerAddress, "127.0.0.1");
    EXPECT_EQ(fromJSON.connectionTimeout, 3);
    ASSERT_EQ(fromJSON.rewrites.size(), 1u);
    EXPECT_EQ(fromJSON.rewrites[0].requestResponse.bodyData, (Data{0, 255}));
    EXPECT_EQ(fromJSON.httpProxy.password, "secret");
    EXPECT_EQ(fromJSON.fileStorageURL, built.proxyOptions.fileStorageURL);
    EXPECT_FALSE(fromJSON.fileStorageEnabled);
    // Re-encoded by the engine, the record is the app's, key for key, but for the app's extra "flag".
    Value engineForm = fromJSON.dictionary();
    Value appForm = foundation::parseJSON(foundation::toJSON(foundation::encode(built.proxyOptions)));
    appForm.get<Object>()->find("rewrites")->get<Array>()->at(0).get<Object>()->erase("flag");
    appForm.get<Object>()->set("connectionTimeout", std::int64_t{3});  // the engine keeps whole seconds
    EXPECT_EQ(foundation::toJSON(engineForm, {.sortedKeys = true}), foundation::toJSON(appForm, {.sortedKeys = true}));

    const Value plist = foundation::parsePropertyList(foundation::toBinaryPropertyList(foundation::encode(built)));
    const auto fromPlist = wirepath::ProxyOptions::fromDictionary(*plist.get<Object>()->find("proxyOptions"));
    EXPECT_EQ(fromPlist.rewrites.size(), 1u);
    EXPECT_EQ(fromPlist.hostResolutions.size(), 1u);
}

// The record the tunnel receives is enough to run the engine: a Proxy built from it starts listening.
TEST_F(TunnelOptionsTest, ProxyStartsFromTheBuiltRecord) {
    const auto caDirectory = std::filesystem::temp_directory_path() / ("tarnwick-ca-" + foundation::UUID().uuidString());
    wirepath::CertificateAuthority::setDataDirectory(caDirectory);
    Object proxyOptions = *build().startOptions().find("proxyOptions")->get<Object>();
    proxyOptions.set("listenerPort", std::int64_t{0});  // any free port: 8080 may be taken on this machine
    const auto proxy = wirepath::Proxy::make(proxyOptions);
    proxy->start();
    EXPECT_EQ(proxy->state(), wirepath::Proxy::State::listening);
    EXPECT_TRUE(proxy->listeningPort().has_value());
    proxy->stop();
    std::filesystem::remove_all(caDirectory);
}

}  // namespace
