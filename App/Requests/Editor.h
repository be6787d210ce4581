#pragma once
// A composed request: raw HTTP/1.x text the user edits, with the history of what was sent from it and
// what came back. Kept in a project's list of editors and saved with the project.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "App/Requests/StoredRecord.h"
#include "App/Model/HTTP.h"
#include "App/Rules/EditorSorting.h"
#include "Platform/Foundation/Coding.h"

namespace tarn {

struct Editor {
    struct Message {
        foundation::Data data;                            // the raw request
        std::optional<foundation::Data> responseData{};  // absent until a response arrives
        std::optional<double> duration{};                 // seconds from sending to the response

        // The request of a new editor: "GET <path> HTTP/1.1", "Host: <host>", optionally
        // "Connection: close", each line ended by a single line feed.
        static Message defaultRequest(std::string_view host, std::string_view path, bool connectionClose);

        // "1,234 bytes • 45 ms": the response's size and the duration, each when present; empty with neither.
        std::string summaryText() const;

        void encode(foundation::KeyedEncoder& e) const;
        static Message decode(const foundation::KeyedDecoder& d);
        friend bool operator==(const Message&, const Message&) = default;
    };

    // The order of the editors list, kept in the settings.
    using Sorting = EditorSorting;

    std::int64_t id = 1;
    std::string title;
    std::optional<HTTP::Target> target{};
    std::vector<Message> messages{Message{}};
    std::int64_t messageIndex = 0;
    std::optional<Message> draft{};
    std::int64_t timestamp = 0;  // whole seconds since 1970

    // A new editor for a project: the next id, the title "Editor <id>", one message, the current time.
    static Editor make(const std::vector<StoredRecord<Editor>>& existing, std::optional<HTTP::Target> target,
                       Message message);
    // One more than the largest id among the editors (unreadable ones included, when their id can be read);
    // 1 for none.
    static std::int64_t nextID(const std::vector<StoredRecord<Editor>>& existing);

    const Message& shownMessage() const { return messages[static_cast<std::size_t>(messageIndex)]; }

    // Decoding repairs a stored editor whose messages are empty or whose index lies outside them, so that
    // shownMessage() is always in range.
    void encode(foundation::KeyedEncoder& e) const;
    static Editor decode(const foundation::KeyedDecoder& d);
    friend bool operator==(const Editor&, const Editor&) = default;
};

// The current time in whole seconds since 1970, truncated toward zero.
std::int64_t currentTimestamp();

}  // namespace tarn
