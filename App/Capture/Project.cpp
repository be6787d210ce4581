#include "App/Capture/Project.h"

#include "Platform/Foundation/PropertyListBinary.h"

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

std::vector<StoredRecord<TestGroup>>& Project::mutableTestGroups() {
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

foundation::Data Project::binaryPropertyList() const {
    foundation::binary_plist::Writer writer;
    // {key: [uuid, record, uuid, record, ...]}, the form of History and WebsocketHistory.
    const auto wrapped = [&writer](std::string_view key, const auto& map) {
        std::vector<std::uint32_t> list;
        list.reserve(map.size() * 2);
        for (const auto& [uuid, record] : map) {
            list.push_back(writer.addString(uuid.uuidString()));
            list.push_back(writer.add(foundation::encode(record)));
        }
        const std::uint32_t keys[] = {writer.addString(key)};
        const std::uint32_t values[] = {writer.addArray(list)};
        return writer.addDictionary(keys, values);
    };
    const auto kept = [&writer](const std::optional<foundation::Value>& stored, const auto& field) {
        return stored ? writer.add(*stored) : writer.add(foundation::encode(field));
    };
    std::vector<std::uint32_t> values;
    values.push_back(wrapped("entries", history.entries));
    values.push_back(storedWebsocketHistory_ ? writer.add(*storedWebsocketHistory_)
                                             : wrapped("channels", websocketHistory_.channels));
    values.push_back(writer.add(foundation::encode(editors)));
    values.push_back(kept(storedTestGroups_, testGroups_));
    values.push_back(kept(storedRewrites_, rewrites_));
    values.push_back(writer.addString(appVersion));
    std::vector<std::uint32_t> keys;
    for (const auto key : {"history", "websocketHistory", "editors", "testGroups", "rewrites", "appVersion"})
        keys.push_back(writer.addString(key));
    return writer.finish(writer.addDictionary(keys, values));
}

Project Project::decode(const KeyedDecoder& d) {
    Project project;
    project.history = d.decode<History>("history");
    project.editors = d.decode<std::vector<StoredRecord<Editor>>>("editors");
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
