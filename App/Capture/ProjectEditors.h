#pragma once
// The request editors of a project as the screens use them: read, found by id, appended and removed. An
// editor that a project keeps but cannot read is never shown, found or changed; it stays in the list as stored.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "App/Capture/Project.h"
#include "App/Requests/Editor.h"
#include "App/Requests/StoredRecord.h"

namespace tarn {

inline const Editor* editorRecord(const Editor& editor) { return &editor; }
inline Editor* editorRecord(Editor& editor) { return &editor; }
inline const Editor* editorRecord(const StoredRecord<Editor>& stored) { return stored.record(); }
inline Editor* editorRecord(StoredRecord<Editor>& stored) { return stored.record(); }

// The readable editors, in stored order.
inline std::vector<Editor> readableEditors(const Project& project) {
    std::vector<Editor> editors;
    for (const auto& stored : project.editors) {
        if (const Editor* editor = editorRecord(stored)) editors.push_back(*editor);
    }
    return editors;
}

// The first editor with that id; none when no readable one has it.
inline Editor* findEditor(Project& project, std::int64_t id) {
    for (auto& stored : project.editors) {
        if (Editor* editor = editorRecord(stored); editor && editor->id == id) return editor;
    }
    return nullptr;
}

// Removes the first editor with that id; whether there was one.
inline bool removeEditor(Project& project, std::int64_t id) {
    auto found = std::find_if(project.editors.begin(), project.editors.end(), [id](const auto& stored) {
        const Editor* editor = editorRecord(stored);
        return editor && editor->id == id;
    });
    if (found == project.editors.end()) return false;
    project.editors.erase(found);
    return true;
}

// A new editor after the project's others (the next id, "Editor <id>", now).
inline Editor makeEditor(const Project& project, std::optional<HTTP::Target> target, Editor::Message message) {
    return Editor::make(std::vector<StoredRecord<Editor>>(project.editors.begin(), project.editors.end()),
                        std::move(target), std::move(message));
}

}  // namespace tarn
