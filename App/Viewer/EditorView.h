#pragma once
// The view through which the app shows and edits message text: the highlighted text view, configured once,
// themed from the settings and the appearance, and fed with states prepared on a queue of its own so that
// decoding, formatting and highlighting never run on the main queue. Only the installation of a prepared state
// runs there; a newer text supersedes an older one that has not been installed yet.
//
// It reports the user's edits (`updating`, with the whole text) and the keyboard accessory's Send (`sending`).

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

#include "App/Rules/Settings.h"
#include "App/Viewer/HighlightedTextView.h"
#include "App/Viewer/SendInputView.h"
#include "App/Viewer/TextViewState.h"
#include "Platform/UI/View.h"

namespace tarn {

// Posted without object after an appearance setting of the text views changed.
inline constexpr std::string_view updatedAppearance = "updatedAppearance";

class EditorView : public ui::View, public ui::TextViewDelegate {
public:
    using Language = EditorLanguage;
    enum class Interaction { editable, selectable, none };
    using TextSource = TextViewStateQueue::TextSource;
    using StartSource = TextViewStateQueue::StartSource;

    explicit EditorView(Settings& settings = Settings::shared());
    ~EditorView() override;
    std::string kind() const override { return "EditorView"; }

    Settings& settings;
    const std::shared_ptr<HighlightedTextView> textView;
    const std::shared_ptr<SendInputView> inputAccessory;
    std::function<void()> sending;
    std::function<void(const std::string&)> updating;
    std::shared_ptr<const EditorTheme> theme;

    // Shows a text with a grammar once its state is prepared; the theme is the one current at this call.
    void setText(std::string text, Language language);
    // The same with a text produced on the preparation queue (a body decoded or pretty-printed there). With
    // `start`, a large read-only text shows its first part first and grows into the whole in place, its first
    // screen costing what that part does.
    void setText(TextSource text, Language language, StartSource start = {});
    void setInteraction(Interaction interaction);
    // Changes with every text set or prepared anew (an edit, a theme): what a caller gave while it has not changed
    // is still what shows, or is on its way.
    std::uint64_t textGeneration() const { return generation_; }

    // Rebuilds the theme and applies the appearance settings (line numbers, invisibles, wrapping).
    void applyTheme();
    // The theme of the setting in the app's current appearance (the key window's, not this view's).
    std::shared_ptr<const EditorTheme> makeTheme() const;
    // The monospaced system font of the set size, or the chosen family at that size scaled with the user's
    // text size.
    ui::Font makeFont() const;
    static std::string_view fontFamily(EditorFont font);

    void textViewDidChange(ui::TextView& textView) override;
    // A switch between light and dark rebuilds the theme; other trait changes do not.
    void traitCollectionDidChange(const ui::TraitCollection& previous) override;

    // Waits until the states queued so far are prepared; their installation still waits for the main queue.
    void waitForPreparation() { queue_.waitUntilIdle(); }
    // How preparation is bounded (for tests and benchmarks).
    PreparationLimits& preparationLimits() { return queue_.limits; }

private:
    void prepare(TextSource text, Language language, bool isEdit, StartSource start = {});
    void install(TextViewState state, bool isEdit);

    // The text of the last setText until its state is installed.
    struct PendingText {
        TextSource source;
        Language language;
        StartSource start;
    };

    TextViewStateQueue queue_;
    std::uint64_t generation_ = 0;
    std::optional<PendingText> pending_;
    Language editLanguage_ = Language::http;
};

}  // namespace tarn
