#pragma once
// What the packet tunnel is told about a capture: the device, the paired Mac while Send to Mac is on, which
// events it announces, and the engine's whole options record. Built afresh from the settings at every start
// and every option change.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "App/Rules/Receiver.h"
#include "App/Rules/Rewrite.h"
#include "App/Rules/Settings.h"
#include "App/Rules/WirepathOptions.h"
#include "Platform/Foundation/Coding.h"

namespace tarn {

struct TunnelOptions {
    foundation::UUID deviceUUID;
    std::optional<Receiver> receiver;
    bool notificationReceiverStatus = false;
    bool notificationProxyStatus = false;
    bool notificationMatchReplace = false;
    bool notificationChannelLimit = false;
    bool notificationErrors = false;
    WirepathOptions proxyOptions;

    void encode(foundation::KeyedEncoder& e) const;
    static TunnelOptions decode(const foundation::KeyedDecoder& d);

    // The start options: the record written as JSON and read back as a dictionary (bytes as Base64 text).
    foundation::Object startOptions() const;
};

// Where the options come from besides the settings.
struct TunnelOptionsSources {
    // The rules of the open document's project; nothing without a document or before its project loaded.
    std::optional<std::vector<Rewrite>> documentRewrites;
    // True only for the Send to Mac screen's tunnel: carries the paired Mac and writes no body files.
    bool isReceiverEnabled = false;
    // The shared directory of body files.
    std::filesystem::path dataDirectory;
};

// Reads every setting afresh; never fails (unreadable settings give their defaults). Creates the device
// identifier on first use. Values the engine could not use are made safe: an upstream proxy whose port lies
// outside 1 to 65535 is sent disabled on its default port, the connection time-out is sent in whole seconds,
// and the body-file size limit saturates instead of overflowing.
TunnelOptions makeTunnelOptions(const Settings& settings, const TunnelOptionsSources& sources);

// The absolute file URL of a directory ("file:///..."), percent-encoded, ending in "/".
std::string directoryURL(const std::filesystem::path& directory);

}  // namespace tarn
