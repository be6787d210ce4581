#pragma once
// The course of one message through a match-and-replace rule once its head is decided: forwarded, dropped, or
// edited, with a body that streams on, is replaced by the rule's custom body, or is held whole until the
// message's end to have the rule's text replacements applied. RequestEditor and ResponseEditor each keep one,
// over their side's head (RequestHead or ResponseHead); they choose the rule and edit the head's own fields,
// this carries the message to its end.
// A held body is kept up to `replaceMaxSize` bytes; a longer one is released as it came and streams on.
// A part that the message under way cannot take (a body or an end before any head, a second head) is reported
// through `outOfOrder` and discarded.

#include <functional>
#include <variant>

#include "MessageEditRules.h"
#include "net/Messages.h"
#include "net/Pipeline.h"
#include "wirepath/Rewrite.h"

namespace wirepath {

template <class Head> struct EditedSide;
template <> struct EditedSide<RequestHead> {
    using Edit = Rewrite::Request::Edit;
    using End = RequestEnd;
};
template <> struct EditedSide<ResponseHead> {
    using Edit = Rewrite::Response::Edit;
    using End = ResponseEnd;
};

template <class Head> class BodyEditor {
public:
    using Edit = typename EditedSide<Head>::Edit;
    using End = typename EditedSide<Head>::End;

    struct Hooks {
        // Sends a head on to the next handler.
        std::function<void(ChannelHandlerContext&, Head)> passHead;
        // The head is about to be held while its body is gathered for replacement.
        std::function<void(ChannelHandlerContext&, Head&)> holding;
        // A part arrived out of order; it is discarded.
        std::function<void()> outOfOrder;
    };

    BodyEditor(EditLimits limits, Hooks hooks) : limits_(limits), hooks_(std::move(hooks)) {}

    // Between messages: the next part must be a head.
    bool awaitsHead() const { return std::holds_alternative<Ready>(state_); }

    // The head's fate, decided while awaitsHead(). `edit` frames a custom body and applies the rule's header
    // edits; the rest of the head (URI, status) is the editor's.
    void forward(ChannelHandlerContext& ctx, Head head);
    void drop();
    void edit(ChannelHandlerContext& ctx, const Edit& edit, Head head);

    // A message part read by the editor: heads go to `readHead`, the rest of this side's message to the
    // machine; a message of another kind passes on untouched.
    template <class ReadHead> void read(ChannelHandlerContext& ctx, Message message, ReadHead readHead);

private:
    struct Ready {};
    struct ForwardHead {};
    struct ForwardBody {};
    struct DropHead {};
    struct DropBody {};
    struct EditHead {
        Edit edit;
    };
    struct EditBody {
        Edit edit;
    };
    struct ReplaceHead {
        Edit edit;
        Head head;
    };
    struct ReplaceBody {
        Edit edit;
        Head head;
        ByteBuffer body;
    };
    using State =
        std::variant<Ready, ForwardHead, ForwardBody, DropHead, DropBody, EditHead, EditBody, ReplaceHead, ReplaceBody>;

    void readBody(ChannelHandlerContext& ctx, ByteBuffer part);
    void readEnd(ChannelHandlerContext& ctx, End end);

    EditLimits limits_;
    Hooks hooks_;
    State state_ = Ready{};
};

template <class Head>
template <class ReadHead>
void BodyEditor<Head>::read(ChannelHandlerContext& ctx, Message message, ReadHead readHead) {
    if (auto* head = std::get_if<Head>(&message)) return readHead(std::move(*head));
    if (auto* part = std::get_if<ByteBuffer>(&message)) return readBody(ctx, std::move(*part));
    if (auto* end = std::get_if<End>(&message)) return readEnd(ctx, std::move(*end));
    ctx.fireChannelRead(std::move(message));
}

extern template class BodyEditor<RequestHead>;
extern template class BodyEditor<ResponseHead>;

}  // namespace wirepath
