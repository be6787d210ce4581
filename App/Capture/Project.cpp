#include "App/Capture/Project.h"

namespace tarn {

using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

void History::encode(KeyedEncoder& e) const { e.encode("entries", entries); }
History History::decode(const KeyedDecoder& d) { return {d.decode<UUIDMap<Entry>>("entries")}; }

void WebsocketHistory::encode(KeyedEncoder& e) const { e.encode("channels", channels); }
WebsocketHistory WebsocketHistory::decode(const KeyedDecoder& d) {
    return {d.decode<UUIDMap<WebSocket::Channel>>("channels")};
}

WebsocketHistory& Project::mutableWebsocketHistory() {
    storedWebsocketHistory_.reset();
    return websocketHistory_;
}

std::vector<TestGroup>& Project::mutableTestGroups() {
    storedTestGroups_.reset();
    return testGroups_;
}

std::vector<Rewrite>& Project::mutableRewrites() {
    storedRewrites_.reset();
    return rewrites_;
}

void Project::setStoredRewrites(foundation::Value stored, std::vector<Rewrite> readable) {
    storedRewrites_ = std::move(stored);
    rewrites_ = std::move(readable);
}

namespace {

// Decodes an optional field; on failure the field stays empty and its stored value, if any, is kept.
template <class T>
void decodeOptional(const KeyedDecoder& d, std::string_view key, T& field, std::optional<foundation::Value>& stored) {
    if (!d.contains(key)) return;
    try {
        field = d.decode<T>(key);
    } catch (const foundation::DecodingError&) {
        stored = d.at(key).value();
    }
}

}  // namespace

void Project::encode(KeyedEncoder& e) const {
    e.encode("history", history);
    if (storedWebsocketHistory_) e.encodeValue("websocketHistory", *storedWebsocketHistory_);
    else e.encode("websocketHistory", websocketHistory_);
    e.encode("editors", editors);
    if (storedTestGroups_) e.encodeValue("testGroups", *storedTestGroups_);
    else e.encode("testGroups", testGroups_);
    if (storedRewrites_) e.encodeValue("rewrites", *storedRewrites_);
    else e.encode("rewrites", rewrites_);
    e.encode("appVersion", appVersion);
}

Project Project::decode(const KeyedDecoder& d) {
    Project project;
    project.history = d.decode<History>("history");
    project.editors = d.decode<std::vector<Editor>>("editors");
    project.appVersion = d.decode<std::string>("appVersion");
    decodeOptional(d, "websocketHistory", project.websocketHistory_, project.storedWebsocketHistory_);
    decodeOptional(d, "testGroups", project.testGroups_, project.storedTestGroups_);
    decodeOptional(d, "rewrites", project.rewrites_, project.storedRewrites_);
    // The rules that can be read still apply while the rest are kept.
    if (project.storedRewrites_)
        if (const auto* items = project.storedRewrites_->get<foundation::Array>())
            for (const foundation::Value& item : *items) {
                try {
                    project.rewrites_.push_back(foundation::decode<Rewrite>(item));
                } catch (const foundation::DecodingError&) {
                }
            }
    return project;
}

Project Project::makeDefault() {
    Project project;
    project.testGroups_.push_back(TestGroup::makeDefault());
    project.appVersion = std::string(buildVersion);
    return project;
}

}  // namespace tarn
