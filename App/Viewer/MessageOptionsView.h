#pragma once
// The one-line bar under a message viewer: the Text, List and render mode buttons (the render button is titled
// by the render kind), a title, and the buttons the embedding screen asks for (an actions menu, Send, Close, and
// the up and down chevrons between messages). The bar holds no message: the container updates its mode and
// which mode buttons show on every show; the embedding screen sets its title, buttons and menu.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "App/Model/Message.h"
#include "App/Rules/Settings.h"
#include "Platform/UI/Controls.h"
#include "Platform/UI/View.h"

namespace tarn {

class MessageOptionsView : public ui::View {
public:
    // The extra buttons: Send, Close, and the two chevrons together.
    struct Buttons {
        unsigned rawValue = 0;
        static const Buttons send, close, navigation;
        constexpr Buttons operator|(Buttons other) const { return {rawValue | other.rawValue}; }
        constexpr bool contains(Buttons other) const { return (rawValue & other.rawValue) == other.rawValue; }
    };

    explicit MessageOptionsView(Settings& settings = Settings::shared());
    std::string kind() const override { return "MessageOptionsView"; }

    Settings& settings;
    const std::shared_ptr<ui::Button> textButton, listButton, renderButton;
    const std::shared_ptr<ui::Label> label;
    const std::shared_ptr<ui::Button> actionsButton, sendButton, closeButton, backButton, nextButton;

    std::function<void(Message::Mode)> changingMode;
    std::function<void()> sending, closing, navigatingBack, navigatingNext;
    Message::Mode mode = Message::Mode::text;

    // Marks the mode, shows List only when a list is available and the render button only for a render kind
    // (titled by it).
    void update(Message::Mode mode, bool isListAvailable, std::optional<RenderKind> renderKind);
    // The title (none empties it) and exactly the extra buttons named; the actions button is left as it is.
    void setTitle(std::optional<std::string> title, Buttons buttons);

    // The mode's button bordered prominent, the other two plain; with hex none is marked.
    void applyMode(Message::Mode mode);
    // A tap on a mode button: stores and marks the mode, then tells `changingMode`, even for the marked one.
    void selectMode(Message::Mode mode);

private:
    std::optional<std::string> renderTitle_;
};

inline constexpr MessageOptionsView::Buttons MessageOptionsView::Buttons::send{1};
inline constexpr MessageOptionsView::Buttons MessageOptionsView::Buttons::close{2};
inline constexpr MessageOptionsView::Buttons MessageOptionsView::Buttons::navigation{4};

}  // namespace tarn
