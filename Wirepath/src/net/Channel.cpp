#include "net/Channel.h"

#include "net/Pipeline.h"

namespace wirepath {

Channel::Channel(std::shared_ptr<EventLoop> loop, ChannelOptions options)
    : loop_(std::move(loop)), options_(options), pipeline_(std::make_unique<Pipeline>(*this)), closePromise_(*loop_) {}

Channel::~Channel() = default;

namespace {
template <class F> void onLoop(Channel& channel, F work) {
    if (channel.eventLoop().inEventLoop()) work();
    else channel.eventLoop().execute([work = std::move(work), keepAlive = channel.shared_from_this()]() mutable { work(); });
}
}  // namespace

Future<void> Channel::write(Message message) {
    Promise<void> promise(*loop_);
    onLoop(*this, [this, message = std::move(message), promise]() mutable { pipeline_->write(std::move(message), promise); });
    return promise.future();
}

Future<void> Channel::writeAndFlush(Message message) {
    Promise<void> promise(*loop_);
    onLoop(*this, [this, message = std::move(message), promise]() mutable {
        pipeline_->write(std::move(message), promise);
        pipeline_->flush();
    });
    return promise.future();
}

void Channel::flush() {
    onLoop(*this, [this] { pipeline_->flush(); });
}

void Channel::read() {
    onLoop(*this, [this] { pipeline_->read(); });
}

Future<void> Channel::close(CloseMode mode) {
    Promise<void> promise(*loop_);
    onLoop(*this, [this, mode, promise] { pipeline_->close(mode, promise); });
    return promise.future();
}

void Channel::setWritable(bool writable) {
    if (writable_ == writable) return;
    writable_ = writable;
    pipeline_->fireChannelWritabilityChanged();
}

void Channel::finishClose() {
    if (closeFinished_) return;
    closeFinished_ = true;
    pipeline_->fireChannelInactive();
    // Teardown waits a turn so that what the inactive event started (writes failing, partners
    // closing) settles while the handlers are still in place.
    loop_->execute([self = shared_from_this()] {
        self->pipeline_->tearDown();
        self->loop_->channelClosed(self.get());
        self->closePromise_.succeed();
    });
}

}  // namespace wirepath
