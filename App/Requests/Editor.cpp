#include "App/Requests/Editor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <set>

#include "App/Model/Text.h"
#include "Platform/Intl/Intl.h"

namespace tarn {

Editor::Message Editor::Message::defaultRequest(std::string_view host, std::string_view path, bool connectionClose) {
    std::string text = "GET ";
    text += path;
    text += " HTTP/1.1\nHost: ";
    text += host;
    if (connectionClose) text += "\nConnection: close";
    text += '\n';
    return Message{foundation::Data(text.begin(), text.end())};
}

std::string Editor::Message::summaryText() const {
    std::string summary;
    if (responseData) summary = intl::decimalText(static_cast<std::int64_t>(responseData->size())) + " bytes";
    if (duration) {
        if (!summary.empty()) summary += " \u2022 ";
        summary += durationMillisecondsText(*duration);
    }
    return summary;
}

void Editor::Message::encode(foundation::KeyedEncoder& e) const {
    e.encode("data", data);
    e.encodeIfPresent("responseData", responseData);
    e.encodeIfPresent("duration", duration);
}

Editor::Message Editor::Message::decode(const foundation::KeyedDecoder& d) {
    return {d.decode<foundation::Data>("data"), d.decodeIfPresent<foundation::Data>("responseData"),
            d.decodeIfPresent<double>("duration")};
}

std::int64_t currentTimestamp() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t Editor::nextID(const std::vector<StoredRecord<Editor>>& existing) {
    std::optional<std::int64_t> largest;
    std::set<std::int64_t> used;
    for (const auto& stored : existing) {
        std::optional<std::int64_t> id;
        if (const Editor* editor = stored.record()) {
            id = editor->id;
        } else if (const auto* object = stored.raw()->get<foundation::Object>()) {
            if (const auto* value = object->find("id")) {
                if (const auto* integer = value->get<std::int64_t>()) id = *integer;
            }
        }
        if (!id) continue;
        used.insert(*id);
        if (!largest || *id > *largest) largest = id;
    }
    if (!largest) return 1;
    if (*largest < std::numeric_limits<std::int64_t>::max()) return *largest + 1;
    // The largest id cannot grow: the smallest positive one not taken (there are fewer editors than ids).
    std::int64_t candidate = 1;
    for (auto it = used.lower_bound(1); it != used.end() && *it == candidate; ++it) ++candidate;
    return candidate;
}

Editor Editor::make(const std::vector<StoredRecord<Editor>>& existing, std::optional<HTTP::Target> target,
                    Message message) {
    Editor editor;
    editor.id = nextID(existing);
    editor.title = "Editor " + std::to_string(editor.id);
    editor.target = std::move(target);
    editor.messages = {std::move(message)};
    editor.messageIndex = 0;
    editor.timestamp = currentTimestamp();
    return editor;
}

void Editor::encode(foundation::KeyedEncoder& e) const {
    e.encode("id", id);
    e.encode("title", title);
    e.encodeIfPresent("target", target);
    e.encode("messages", messages);
    e.encode("messageIndex", messageIndex);
    e.encodeIfPresent("draft", draft);
    e.encode("timestamp", timestamp);
}

Editor Editor::decode(const foundation::KeyedDecoder& d) {
    Editor editor;
    editor.id = d.decode<std::int64_t>("id");
    editor.title = d.decode<std::string>("title");
    editor.target = d.decodeIfPresent<HTTP::Target>("target");
    editor.messages = d.decode<std::vector<Message>>("messages");
    editor.messageIndex = d.decode<std::int64_t>("messageIndex");
    editor.draft = d.decodeIfPresent<Message>("draft");
    editor.timestamp = d.decode<std::int64_t>("timestamp");
    // Screens index messages by messageIndex: a stored editor that breaks this gets one empty message and
    // an index clamped into its messages.
    if (editor.messages.empty()) editor.messages.push_back(Message{});
    const auto last = static_cast<std::int64_t>(editor.messages.size()) - 1;
    editor.messageIndex = std::clamp<std::int64_t>(editor.messageIndex, 0, last);
    return editor;
}

}  // namespace tarn
