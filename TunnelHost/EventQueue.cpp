#include "TunnelHost/EventQueue.h"

namespace tarn {

namespace {

std::size_t bodyBytes(const HTTP::Body& body) {
    const auto* inlined = body.inlineBody();
    return inlined ? inlined->bytes.size() : 0;
}

void removeBodyFile(const std::filesystem::path& directory, const HTTP::Body& body) {
    if (const auto* file = body.fileBody()) {
        std::error_code ignored;
        std::filesystem::remove(directory / file->uuid.uuidString(), ignored);
    }
}

void removeBodyFiles(const std::filesystem::path& directory, const Events::Proxy& event) {
    if (const auto* request = std::get_if<Event::Request>(&event.value)) removeBodyFile(directory, request->request.body);
    if (const auto* response = std::get_if<Event::Response>(&event.value)) removeBodyFile(directory, response->response.body);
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

void EventQueue::dropOldest() {
    bytes_ -= cost(events_.front());
    removeBodyFiles(dataDirectory_, events_.front());
    events_.pop_front();
    ++dropped_;
}

void EventQueue::push(Events::Proxy event) {
    std::lock_guard lock(lock_);
    const std::size_t size = cost(event);
    bool dropped = false;
    while (!events_.empty() && (events_.size() >= maxCount_ || bytes_ + size > maxBytes_)) {
        dropOldest();
        dropped = true;
    }
    if (size > maxBytes_) {
        // An event larger than the whole queue cannot be kept at all.
        removeBodyFiles(dataDirectory_, event);
        ++dropped_;
        dropped = true;
    } else {
        bytes_ += size;
        events_.push_back(std::move(event));
    }
    if (dropped && !reportedOverflow_) {
        reportedOverflow_ = true;
        LogItem item;
        item.level = LogLevel::error;
        item.event = LogEvent::memoryUsageAtLimit;
        item.date = foundation::Date::now();
        item.address = "events not polled were dropped";
        Events::Proxy notice{Event::Log{item}};
        bytes_ += cost(notice);
        events_.push_back(std::move(notice));
    }
}

std::vector<Events::Proxy> EventQueue::take() {
    std::lock_guard lock(lock_);
    std::vector<Events::Proxy> taken(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
    events_.clear();
    bytes_ = 0;
    reportedOverflow_ = false;
    return taken;
}

std::size_t EventQueue::droppedCount() const {
    std::lock_guard lock(lock_);
    return dropped_;
}

}  // namespace tarn
