#include "Platform/TunnelHost/EventQueue.h"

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
    auto& oldest = events_[head_];
    bytes_ -= cost(oldest);
    if (auto* request = std::get_if<Event::Request>(&oldest.value)) removeBodyFile(dataDirectory_, request->request.body);
    if (auto* response = std::get_if<Event::Response>(&oldest.value)) removeBodyFile(dataDirectory_, response->response.body);
    ++head_;
    ++dropped_;
}

void EventQueue::push(Events::Proxy event) {
    std::lock_guard lock(lock_);
    const std::size_t size = cost(event);
    bool dropped = false;
    while (head_ < events_.size() && (events_.size() - head_ >= maxCount_ || bytes_ + size > maxBytes_)) {
        dropOldest();
        dropped = true;
    }
    if (size > maxBytes_) {
        // An event larger than the whole queue cannot be kept at all.
        if (auto* request = std::get_if<Event::Request>(&event.value)) removeBodyFile(dataDirectory_, request->request.body);
        if (auto* response = std::get_if<Event::Response>(&event.value)) removeBodyFile(dataDirectory_, response->response.body);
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
    // Keeps the dropped prefix from growing without bound.
    if (head_ > 1024 && head_ * 2 > events_.size()) {
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

std::vector<Events::Proxy> EventQueue::take() {
    std::lock_guard lock(lock_);
    std::vector<Events::Proxy> taken;
    taken.reserve(events_.size() - head_);
    std::move(events_.begin() + static_cast<std::ptrdiff_t>(head_), events_.end(), std::back_inserter(taken));
    events_.clear();
    head_ = 0;
    bytes_ = 0;
    reportedOverflow_ = false;
    return taken;
}

std::size_t EventQueue::droppedCount() const {
    std::lock_guard lock(lock_);
    return dropped_;
}

}  // namespace tarn
