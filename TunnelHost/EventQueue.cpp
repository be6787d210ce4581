#include "TunnelHost/EventQueue.h"

namespace tarn {

namespace {

std::size_t bodyBytes(const HTTP::Body& body) {
    const auto* inlined = body.inlineBody();
    return inlined ? inlined->bytes.size() : 0;
}

}  // namespace

std::size_t EventQueue::cost(const Events::Proxy& event) {
    constexpr std::size_t allowance = 512;
    return allowance + std::visit(
                           [](const auto& payload) -> std::size_t {
                               using T = std::decay_t<decltype(payload)>;
                               if constexpr (std::is_same_v<T, Event::Request>) return bodyBytes(payload.request.body);
                               else if constexpr (std::is_same_v<T, Event::Response>) return bodyBytes(payload.response.body);
                               else if constexpr (std::is_same_v<T, Event::WebSocketMessage>) return payload.data.size();
                               else return 0;
                           },
                           event.value);
}

std::vector<foundation::UUID> EventQueue::bodyFiles(const Events::Proxy& event) {
    std::vector<foundation::UUID> files;
    const auto add = [&](const HTTP::Body& body) {
        if (const auto* file = body.fileBody()) files.push_back(file->uuid);
    };
    if (const auto* request = std::get_if<Event::Request>(&event.value)) add(request->request.body);
    if (const auto* response = std::get_if<Event::Response>(&event.value)) add(response->response.body);
    return files;
}

bool EventQueue::push(Events::Proxy event) {
    const std::size_t size = cost(event);
    std::unique_lock lock(lock_);
    if (size > maxBytes_ && !closed_) {
        // It would never fit, however long it waited.
        ++dropped_;
        ++unreportedDrops_;
        for (const auto& uuid : bodyFiles(event)) droppedBodyFiles_.push_back(uuid);
        return false;
    }
    const auto fits = [&] { return closed_ || (events_.size() < maxCount_ && bytes_ + size <= maxBytes_); };
    if (!fits()) {
        ++waits_;
        space_.wait(lock, fits);
    }
    bytes_ += size;
    events_.push_back(std::move(event));
    return true;
}

std::deque<Events::Proxy> EventQueue::take() {
    std::deque<Events::Proxy> taken;
    {
        std::lock_guard lock(lock_);
        taken.swap(events_);
        bytes_ = 0;
        if (unreportedDrops_ > 0) {
            LogItem item;
            item.level = LogLevel::error;
            item.event = LogEvent::memoryUsageAtLimit;
            item.date = foundation::Date::now();
            item.address = std::to_string(unreportedDrops_) + (unreportedDrops_ == 1 ? " event" : " events") +
                           " larger than the tunnel's event queue dropped";
            taken.push_back(Events::Proxy{Event::Log{item}});
            unreportedDrops_ = 0;
        }
    }
    space_.notify_all();
    return taken;
}

void EventQueue::close() {
    {
        std::lock_guard lock(lock_);
        closed_ = true;
    }
    space_.notify_all();
}

std::size_t EventQueue::droppedCount() const {
    std::lock_guard lock(lock_);
    return dropped_;
}

std::vector<foundation::UUID> EventQueue::droppedBodyFiles() const {
    std::lock_guard lock(lock_);
    return droppedBodyFiles_;
}

std::size_t EventQueue::waitCount() const {
    std::lock_guard lock(lock_);
    return waits_;
}

}  // namespace tarn
