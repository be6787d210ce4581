#pragma once
// A Proxy for tests: the shipped default options with an ephemeral listener port and `changes`,
// its certificate authority in a directory of the test's own.

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "Platform/Foundation/JSON.h"
#include "support/TestPaths.h"
#include "wirepath/CertificateAuthority.h"
#include "wirepath/Proxy.h"

namespace wirepath::test {

inline foundation::Value defaultOptions(const foundation::Object& changes = {}) {
    std::ifstream file(tarn::test::sourceDir() / "tools" / "default-options.json");
    std::stringstream text;
    text << file.rdbuf();
    auto options = foundation::parseJSON(text.str());
    auto& object = *options.get<foundation::Object>();
    object.set("listenerPort", std::int64_t{0});
    // The shipped file leaves the body-file folder to its host.
    object.set("fileStorageURL", "file://" + (std::filesystem::temp_directory_path() /
                                              ("wirepath-proxy-test-bodies-" + std::to_string(::getpid()))).string() + "/");
    for (const auto& [key, value] : changes) object.set(key, value);
    return options;
}

inline std::shared_ptr<Proxy> makeTestProxy(const foundation::Object& changes = {}) {
    CertificateAuthority::setDataDirectory(std::filesystem::temp_directory_path() /
                                           ("wirepath-proxy-test-ca-" + std::to_string(::getpid())));
    return Proxy::make(defaultOptions(changes));
}

// Keeps every log item it is given.
class RecordingDelegate final : public ProxyDelegate {
public:
    void log(const LogItem& item) override { items.push_back(item); }
    std::vector<LogItem> items;
};

}  // namespace wirepath::test
