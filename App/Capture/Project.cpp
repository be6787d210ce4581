#include "App/Capture/Project.h"

#include <algorithm>

#include "Platform/Foundation/PropertyListBinary.h"

namespace tarn {

using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

void History::encode(KeyedEncoder& e) const { e.encode("entries", entries); }
History History::decode(const KeyedDecoder& d) { return {d.decode<EntryMap>("entries")}; }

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

// A list read element by element: what decodes goes to `readable`, the rest is kept with its place.
template <class T>
void decodeElements(const foundation::Decoder& d, std::vector<T>& readable, Project::KeptElements& unreadable) {
    const foundation::Array* list = d.value().get<foundation::Array>();
    if (!list) d.typeMismatch("an array");
    for (std::size_t i = 0; i < list->size(); ++i) {
        try {
            readable.push_back(foundation::Coding<T>::decode(d.element((*list)[i], i)));
        } catch (const foundation::DecodingError&) {
            unreadable.emplace_back(i, (*list)[i]);
        }
    }
}

// The list as stored: the records, with the kept elements back at their places.
template <class T> foundation::Value encodeElements(const std::vector<T>& readable, const Project::KeptElements& unreadable) {
    foundation::Array list;
    list.reserve(readable.size() + unreadable.size());
    for (const auto& record : readable) list.push_back(foundation::encode(record));
    for (const auto& [place, value] : unreadable)
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(place, list.size())), value);
    return list;
}

}  // namespace

void Project::encode(KeyedEncoder& e) const {
    e.encode("history", history);
    if (storedWebsocketHistory_) e.encodeValue("websocketHistory", *storedWebsocketHistory_);
    else e.encode("websocketHistory", websocketHistory_);
    e.encodeValue("editors", encodeElements(editors, unreadableEditors_));
    if (storedTestGroups_) e.encodeValue("testGroups", *storedTestGroups_);
    else e.encodeValue("testGroups", encodeElements(testGroups_, unreadableTestGroups_));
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
    std::vector<std::uint32_t> values;
    values.push_back(wrapped("entries", history.entries));
    values.push_back(storedWebsocketHistory_ ? writer.add(*storedWebsocketHistory_)
                                             : wrapped("channels", websocketHistory_.channels));
    values.push_back(writer.add(encodeElements(editors, unreadableEditors_)));
    values.push_back(storedTestGroups_ ? writer.add(*storedTestGroups_)
                                       : writer.add(encodeElements(testGroups_, unreadableTestGroups_)));
    values.push_back(storedRewrites_ ? writer.add(*storedRewrites_) : writer.add(foundation::encode(rewrites_)));
    values.push_back(writer.addString(appVersion));
    std::vector<std::uint32_t> keys;
    for (const auto key : {"history", "websocketHistory", "editors", "testGroups", "rewrites", "appVersion"})
        keys.push_back(writer.addString(key));
    return writer.finish(writer.addDictionary(keys, values));
}

Project Project::decode(const KeyedDecoder& d) {
    Project project;
    project.history = d.decode<History>("history");
    decodeElements(d.at("editors"), project.editors, project.unreadableEditors_);
    project.appVersion = d.decode<std::string>("appVersion");
    decodeOptional(d, "websocketHistory", project.websocketHistory_, project.storedWebsocketHistory_);
    if (d.contains("testGroups")) {
        try {
            decodeElements(d.at("testGroups"), project.testGroups_, project.unreadableTestGroups_);
        } catch (const foundation::DecodingError&) {
            // Not a list at all: kept whole.
            project.testGroups_.clear();
            project.unreadableTestGroups_.clear();
            project.storedTestGroups_ = d.at("testGroups").value();
        }
    }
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
