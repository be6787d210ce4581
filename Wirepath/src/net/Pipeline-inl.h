#pragma once
// Template bodies of Pipeline.h.

#include "net/Channel.h"

namespace wirepath {

template <class H> std::shared_ptr<H> Pipeline::find() const {
    auto ctx = findContext([](const ChannelHandler& h) { return dynamic_cast<const H*>(&h) != nullptr; });
    return ctx ? std::dynamic_pointer_cast<H>(ctx->handlerPtr()) : nullptr;
}

template <class H> std::shared_ptr<H> Pipeline::findAfter(const ChannelHandler& anchor) const {
    bool passed = false;
    auto ctx = findContext([&](const ChannelHandler& h) {
        if (&h == &anchor) {
            passed = true;
            return false;
        }
        return passed && dynamic_cast<const H*>(&h) != nullptr;
    });
    return ctx ? std::dynamic_pointer_cast<H>(ctx->handlerPtr()) : nullptr;
}

template <class H> Future<std::shared_ptr<H>> Pipeline::handler() {
    Promise<std::shared_ptr<H>> promise(channel_.eventLoop());
    auto lookUp = [this, promise] {
        if (auto found = find<H>()) promise.succeed(std::move(found));
        else promise.fail(makeError(ChannelErrc::handlerNotFound, typeid(H).name()));
    };
    if (channel_.eventLoop().inEventLoop()) lookUp();
    else channel_.eventLoop().execute([lookUp, keepAlive = channel_.shared_from_this()] { lookUp(); });
    return promise.future();
}

template <class H> Future<void> Pipeline::removeHandler() {
    if (!channel_.eventLoop().inEventLoop()) {
        Promise<void> promise(channel_.eventLoop());
        channel_.eventLoop().execute([this, promise, keepAlive = channel_.shared_from_this()] {
            promise.completeWith(removeHandler<H>());
        });
        return promise.future();
    }
    auto ctx = findContext([](const ChannelHandler& h) { return dynamic_cast<const H*>(&h) != nullptr; });
    if (!ctx) return Future<void>::failed(channel_.eventLoop(), makeError(ChannelErrc::handlerNotFound, typeid(H).name()));
    return removeHandler(ctx);
}

}  // namespace wirepath
