#pragma once
// The text child of the message viewer: raw HTTP text (read-only or editable), and JSON and XML bodies
// pretty-printed, in the highlighted text view.
//
// The display entry points ending in Async may be called on any thread (the body loaders call them from the
// document's file-access queue); they hand their work to the main queue in call order. Decoding and
// pretty-printing run on the text view's preparation queue, never on the main queue.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "App/Rules/Settings.h"
#include "App/Viewer/EditorView.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/ViewController.h"

namespace tarn {

class MessageViewController : public ui::ViewController {
public:
    explicit MessageViewController(Settings& settings = Settings::shared());
    ~MessageViewController() override;
    std::string kind() const override { return "MessageViewController"; }
    void loadView() override;

    Settings& settings;
    const std::shared_ptr<EditorView> editorView;
    std::function<void()> sending;
    std::function<void(const std::string&)> updating;

    void showRawRequestTextAsync(foundation::Data bytes, bool isEditable);
    void showRawResponseTextAsync(foundation::Data bytes, bool isEditable);
    void showJSONAsync(std::optional<foundation::Data> bytes);
    void showXMLAsync(std::optional<foundation::Data> bytes);

    // The same on the main queue. Bytes that are not valid UTF-8 are shown with replacement characters and
    // selectable only, even when editing was asked for: one keystroke would turn binary bytes into text.
    void showRawText(foundation::Data bytes, bool isEditable);
    // Pretty-printed, else the bytes as strict UTF-8, else empty; selectable only.
    void showJSON(std::optional<foundation::Data> bytes);
    void showXML(std::optional<foundation::Data> bytes);

private:
    // The editor's text generation after the last raw text it was given, and whether that text was editable.
    struct RawShown {
        std::uint64_t generation = 0;
        bool editable = false;
    };
    std::optional<RawShown> rawShown_;
};

}  // namespace tarn
