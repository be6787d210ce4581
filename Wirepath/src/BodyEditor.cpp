#include "BodyEditor.h"

namespace wirepath {

template <class Head> void BodyEditor<Head>::forward(ChannelHandlerContext& ctx, Head head) {
    state_ = ForwardHead{};
    hooks_.passHead(ctx, std::move(head));
}

template <class Head> void BodyEditor<Head>::drop() { state_ = DropHead{}; }

template <class Head> void BodyEditor<Head>::edit(ChannelHandlerContext& ctx, const Edit& edit, Head head) {
    if (edit.bodyOption == Rewrite::BodyOption::custom) frameCustomBody(edit.bodyData, head.headers);
    applyHeaderEdits(edit.headers, head.headers);
    if (edit.bodyOption == Rewrite::BodyOption::replace && isReplaceableBody(head.headers, limits_.replaceMaxSize)) {
        hooks_.holding(ctx, head);
        state_ = ReplaceHead{edit, std::move(head)};
        return;
    }
    state_ = EditHead{edit};
    hooks_.passHead(ctx, std::move(head));
}

template <class Head> void BodyEditor<Head>::readBody(ChannelHandlerContext& ctx, ByteBuffer part) {
    std::visit(overloaded{
                   [&](Ready&) { hooks_.outOfOrder(); },
                   [&](ForwardHead&) {
                       state_ = ForwardBody{};
                       ctx.fireChannelRead(std::move(part));
                   },
                   [&](ForwardBody&) { ctx.fireChannelRead(std::move(part)); },
                   [&](DropHead&) { state_ = DropBody{}; },
                   [&](DropBody&) {},
                   [&](EditHead& editing) {
                       auto edit = std::move(editing.edit);
                       const bool isCustom = edit.bodyOption == Rewrite::BodyOption::custom;
                       state_ = EditBody{std::move(edit)};
                       if (!isCustom) ctx.fireChannelRead(std::move(part));
                   },
                   [&](EditBody& editing) {
                       if (editing.edit.bodyOption != Rewrite::BodyOption::custom) ctx.fireChannelRead(std::move(part));
                   },
                   [&](ReplaceHead& held) {
                       ByteBuffer body(static_cast<std::size_t>(limits_.bufferCapacity));
                       body.writeBuffer(part);
                       state_ = ReplaceBody{std::move(held.edit), std::move(held.head), std::move(body)};
                   },
                   [&](ReplaceBody& held) { held.body.writeBuffer(part); },
               },
               state_);
    // A body without a declared length is held only up to the limit; past it, it goes on as it came.
    if (auto* held = std::get_if<ReplaceBody>(&state_);
        held && held->body.readableBytes() > static_cast<std::size_t>(limits_.replaceMaxSize)) {
        auto released = std::move(*held);
        state_ = EditBody{std::move(released.edit)};
        hooks_.passHead(ctx, std::move(released.head));
        ctx.fireChannelRead(std::move(released.body));
    }
}

template <class Head> void BodyEditor<Head>::readEnd(ChannelHandlerContext& ctx, End end) {
    State finished = std::exchange(state_, Ready{});
    auto endEdit = [&](const Edit& edit) {
        if (edit.bodyOption == Rewrite::BodyOption::custom) ctx.fireChannelRead(customBodyBuffer(edit.bodyData));
        ctx.fireChannelRead(std::move(end));
    };
    std::visit(overloaded{
                   [&](Ready&) { hooks_.outOfOrder(); },
                   [&](ForwardHead&) { ctx.fireChannelRead(std::move(end)); },
                   [&](ForwardBody&) { ctx.fireChannelRead(std::move(end)); },
                   [&](DropHead&) { ctx.close(CloseMode::all); },
                   [&](DropBody&) { ctx.close(CloseMode::all); },
                   [&](EditHead& editing) { endEdit(editing.edit); },
                   [&](EditBody& editing) { endEdit(editing.edit); },
                   [&](ReplaceHead& held) {
                       hooks_.passHead(ctx, std::move(held.head));
                       ctx.fireChannelRead(std::move(end));
                   },
                   [&](ReplaceBody& held) {
                       ByteBuffer body = rewriteHeldBody(held.body, held.edit.bodyReplaces, held.head.headers);
                       hooks_.passHead(ctx, std::move(held.head));
                       ctx.fireChannelRead(std::move(body));
                       ctx.fireChannelRead(std::move(end));
                   },
               },
               finished);
}

template class BodyEditor<RequestHead>;
template class BodyEditor<ResponseHead>;

}  // namespace wirepath
