#include "App/Capture/DocumentCapture.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <unordered_map>

#include "App/Capture/BodyStoring.h"
#include "App/Capture/TunnelMessage.h"
#include "Platform/UI/MainQueue.h"

namespace tarn {

struct DocumentCapture::Observer final : ui::Node {
    std::string kind() const override { return "DocumentCaptureObserver"; }
};

// The working state of one poll reply.
struct DocumentCapture::Batch {
    std::vector<Events::Proxy> events;
    std::size_t next = 0;
    std::size_t entriesAdded = 0;
    bool socketsChanged = false;
    std::vector<EntryMap::Pointer> updatedEntries;
    std::vector<Cookie> batchCookies;
    std::vector<LogItem> batchLogItems;
    bool proxyStopped = false;
};

struct DocumentCapture::PreparedHistory {
    EntryStore store;
    foundation::Value filter;
    foundation::Value sortOrders;
};

std::shared_ptr<DocumentCapture::PreparedHistory> DocumentCapture::prepareHistory(const Project& project, Filter filter,
                                                                                 std::vector<Column::SortOrder> sortOrders) {
    // The rules are set again when the store is taken: which ones apply is the settings' to say then.
    auto encodedFilter = foundation::encode(filter);
    auto encodedSortOrders = foundation::encode(sortOrders);
    return std::make_shared<PreparedHistory>(
        PreparedHistory{EntryStore(project.history.entries, std::move(filter), {}, std::move(sortOrders)),
                        std::move(encodedFilter), std::move(encodedSortOrders)});
}

std::shared_ptr<DocumentCapture> DocumentCapture::make(std::shared_ptr<Document> document, Settings& settings,
                                                       FileCache fileCache, std::shared_ptr<PreparedHistory> prepared) {
    std::shared_ptr<DocumentCapture> capture(
        new DocumentCapture(std::move(document), settings, std::move(fileCache), std::move(prepared)));
    std::weak_ptr<DocumentCapture> weak = capture;
    capture->tunnelReader_->reading = [weak](std::vector<Events::Proxy> events) {
        // Replies arrive on the tunnel's queue in order; the main queue keeps that order.
        dispatch::asyncOnMain([weak, events = std::move(events)]() mutable {
            auto self = weak.lock();
            if (!self) return;
            ++self->replyCount_;
            self->lastReplyWasEmpty_ = events.empty();
            if (!events.empty()) self->flushProgressed();
            self->handle(std::move(events));
        });
    };
    capture->tunnelReader_->notRead = [weak](std::optional<std::size_t> events) {
        dispatch::asyncOnMain([weak, events] {
            auto self = weak.lock();
            if (!self) return;
            if (events) self->eventsNotKept_ += *events;
            else ++self->repliesNotRead_;
        });
    };
    capture->tunnelManager_->setFlush([weak](std::function<void()> done) {
        if (auto self = weak.lock()) return self->flush(std::move(done));
        done();
    });
    auto& center = ui::NotificationCenter::defaultCenter();
    center.addObserver(capture->observer_.get(), std::string(updatedProxyStatus), [weak](const ui::Notification& n) {
        if (auto self = weak.lock()) self->proxyStatusDidChange(n.objectAs<TunnelManager::Status>().get());
    });
    center.addObserver(capture->observer_.get(), std::string(updatedProxyOptions), [weak](const ui::Notification&) {
        if (auto self = weak.lock()) self->proxyOptionsDidChange();
    });
    center.addObserver(capture->observer_.get(), std::string(updatedRewrites), [weak](const ui::Notification&) {
        if (auto self = weak.lock()) self->rewritesDidChange();
    });
    // Why the proxy's authority is not trusted goes to the console as an error item.
    center.addObserver(capture->observer_.get(), std::string(untrustedCertificateAuthority), [weak](const ui::Notification& n) {
        auto self = weak.lock();
        auto reason = n.objectAs<std::string>();
        if (!self || !reason) return;
        self->logError(LogEvent::certificateAuthorityNotTrusted, *reason);
    });
    // Failed writes of the document are console error items, and told to the owner as they happen.
    capture->document_->autosaveFailed = [weak](const std::string& why) {
        if (auto self = weak.lock()) self->writeFailed(LogEvent::projectNotSaved, why);
    };
    capture->document_->bodyCopyFailed = [weak](const std::string& why) {
        if (auto self = weak.lock()) self->writeFailed(LogEvent::bodyNotCopied, why);
    };
    return capture;
}

DocumentCapture::DocumentCapture(std::shared_ptr<Document> document, Settings& settings, FileCache fileCache,
                                 std::shared_ptr<PreparedHistory> prepared)
    : settings_(settings),
      document_(std::move(document)),
      tunnelManager_(TunnelManager::make(settings, document_, false)),
      tunnelReader_(std::make_shared<TunnelReader>(tunnelManager_)),
      fileCache_(std::move(fileCache)),
      observer_(std::make_shared<Observer>()) {
    const Project* stored = document_->project ? &*document_->project : nullptr;
    // The store copies the entries itself (a conditional expression here would copy them once more).
    static const EntryMap noEntries;
    if (stored && prepared && prepared->filter == foundation::encode(settings_.filter()) &&
        prepared->sortOrders == foundation::encode(settings_.sortOrders())) {
        prepared->store.setRewrites(currentRewrites());
        entryStore_ = std::make_shared<Actor<EntryStore>>(std::move(prepared->store));
    } else {
        entryStore_ = std::make_shared<Actor<EntryStore>>(stored ? std::cref(stored->history.entries) : std::cref(noEntries),
                                                          settings_.filter(), currentRewrites(), settings_.sortOrders());
    }
    channelEntryStore_ = std::make_shared<Actor<ChannelEntryStore>>(
        stored ? stored->websocketHistory().channels : UUIDMap<WebSocket::Channel>{}, settings_.websocketFilter(),
        settings_.websocketSortOrders());
    cookieJar_ = std::make_shared<Actor<CookieJar>>();
    logStore_ = std::make_shared<Actor<LogStore>>(settings_.consoleError(), settings_.consoleInfo(), settings_.consoleDebug());
    proxyOptionsDidChange();
}

DocumentCapture::~DocumentCapture() { ui::NotificationCenter::defaultCenter().removeObserver(observer_.get()); }

std::vector<Rewrite> DocumentCapture::currentRewrites() const {
    if (settings_.rewritesUseProject()) return document_->project ? document_->project->rewrites() : std::vector<Rewrite>{};
    return settings_.rewrites();
}

void DocumentCapture::proxyStatusDidChange(const TunnelManager::Status* status) {
    if (!status) return;
    // Another document's manager started the tunnel: its events are that document's.
    if (status->isConnected() && tunnelManager_->claimsRunningTunnel()) tunnelReader_->startReading();
    else tunnelReader_->stopReading();
}

void DocumentCapture::proxyOptionsDidChange() {
    if (settings_.textSizeLimitEnabled()) textSizeLimit_ = settings_.textSizeLimit();
    else textSizeLimit_.reset();
}

void DocumentCapture::rewritesDidChange() {
    entryStore_->run([rewrites = currentRewrites()](EntryStore& store) { store.setRewrites(rewrites); },
                     [self = shared_from_this()] {});
}

void DocumentCapture::writeFailed(LogEvent event, const std::string& why) {
    logError(event, why);
    if (listener.writeFailed) listener.writeFailed(event, why);
}

void DocumentCapture::logError(LogEvent event, const std::string& why) {
    LogItem item{foundation::UUID(), LogLevel::error, event, foundation::Date::now(), why};
    logStore_->run([item](LogStore& store) { store.append({item}); },
                   [] { ui::NotificationCenter::defaultCenter().post(std::string(updatedLog)); });
}

void DocumentCapture::takeInEverything() {
    bool done = false;
    takeInEverything([&done] { done = true; });
    while (!done) dispatch::runMainUntil([&done] { return done; }, std::chrono::hours(1));
}

void DocumentCapture::takeInEverything(std::function<void()> done) {
    intakeWaiters_.push_back(std::move(done));
    if (intakeWaiters_.size() > 1) return;
    auto intake = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->awaitIntake(self->progress_);
    };
    // A start of this document's that is under way ends without its answer: nothing was captured through it.
    tunnelManager_->cancelStart();
    if (tunnelManager_->isTunnelConnected() && tunnelManager_->claimsRunningTunnel()) {
        // The flush ends by itself: with the tunnel's last reply, or once the tunnel stops answering.
        tunnelManager_->stopTunnel(std::move(intake));
    } else {
        intake();
    }
}

// Batches received before the stop (or without a tunnel) go in as well, however many there are and however long
// they take: only an intake that stopped moving altogether for `flushLimit` is left, and what it held is counted
// at the close.
void DocumentCapture::awaitIntake(std::uint64_t progressSeen) {
    if (intakeWaiters_.empty()) return;
    if (isIdle() || cutShort_) {
        if (auto timer = std::exchange(intakeTimer_, nullptr)) timer->invalidate();
        for (auto& waiter : std::exchange(intakeWaiters_, {}))
            if (waiter) waiter();
        return;
    }
    const std::uint64_t generation = ++intakeGeneration_;
    whenIdle([weak = weak_from_this(), generation] {
        auto self = weak.lock();
        if (self && generation == self->intakeGeneration_) self->awaitIntake(self->progress_);
    });
    if (auto timer = std::exchange(intakeTimer_, nullptr)) timer->invalidate();
    intakeTimer_ = ui::Timer::scheduledTimer(
        std::chrono::duration<double>(flushLimit).count(), false,
        [weak = weak_from_this(), generation, progressSeen](ui::Timer&) {
            auto self = weak.lock();
            if (!self || generation != self->intakeGeneration_) return;
            // Moving: wait on. Stopped: what is left is counted at the close.
            if (self->progress_ != progressSeen) return self->awaitIntake(self->progress_);
            ++self->intakeGeneration_;
            self->intakeTimer_.reset();
            for (auto& waiter : std::exchange(self->intakeWaiters_, {}))
                if (waiter) waiter();
        });
}

void DocumentCapture::cutShort() {
    if (cutShort_) return;
    cutShort_ = true;
    // A flush under way ends now: the tunnel stops with what it still holds.
    if (flushing_) {
        flushCutShort_ = true;
        finishFlush(flushGeneration_);
    }
    awaitIntake(progress_);
}

std::optional<std::string> DocumentCapture::close(bool saving) {
    std::optional<std::string> failure;
    bool done = false;
    close(saving, [&](std::optional<std::string> result) {
        failure = std::move(result);
        done = true;
    });
    while (!done) dispatch::runMainUntil([&done] { return done; }, std::chrono::hours(1));
    return failure;
}

void DocumentCapture::close(bool saving, std::function<void(std::optional<std::string>)> completion) {
    // A close asked for again hears the first one's outcome.
    if (closeOutcome_) {
        if (completion) completion(*closeOutcome_);
        return;
    }
    closeWaiters_.push_back(std::move(completion));
    if (closing_) return;
    closing_ = true;
    takeInEverything([self = shared_from_this(), saving]() mutable {
        self->closed_ = true;
        self->tunnelReader_->stopReading();
        // Anything still queued now (nothing, unless the intake stopped moving or was cut short) would never
        // reach the document.
        for (const auto& batch : self->pendingBatches_) self->eventsNotKept_ += batch.size();
        self->pendingBatches_.clear();
        if (self->running_)
            self->eventsNotKept_ += self->running_->events.size() - std::min(self->running_->next, self->running_->events.size());
        self->document_->close(saving, [self](std::optional<std::string> failure) {
            const auto lost = self->notKept();
            if (lost) failure = failure ? *failure + "; " + *lost : *lost;
            self->closeOutcome_ = failure;
            for (auto& waiter : std::exchange(self->closeWaiters_, {}))
                if (waiter) waiter(failure);
        });
    });
}

namespace {

// "1 captured event", "12,345 captured events".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::optional<std::string> DocumentCapture::notKept() const {
    if (!eventsNotKept_ && !repliesNotRead_ && !flushGaveUp_ && !flushCutShort_) return std::nullopt;
    std::vector<std::string> parts;
    if (eventsNotKept_)
        parts.push_back(counted(eventsNotKept_, "captured event", "captured events") + " could not be taken into the project");
    if (repliesNotRead_)
        parts.push_back(counted(repliesNotRead_, "reply", "replies") + " of the tunnel could not be read, with the events " +
                        (repliesNotRead_ == 1 ? "it" : "they") + " held");
    if (flushGaveUp_)
        parts.push_back("the tunnel stopped answering at the stop: what it still held (how much is not known) was not kept");
    if (flushCutShort_)
        parts.push_back("the close did not wait for the tunnel: what it still held (how much is not known) was not kept");
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

void DocumentCapture::whenIdle(std::function<void()> work) {
    if (isIdle()) return work();
    idleWaiters_.push_back(std::move(work));
}

void DocumentCapture::flush(std::function<void()> done) {
    if (!tunnelManager_->isTunnelConnected()) return done();
    flushWaiters_.push_back(std::move(done));
    if (flushing_) return;
    flushing_ = true;
    const std::uint64_t generation = ++flushGeneration_;
    // The timer polls no more: the flush asks until the tunnel has nothing left.
    tunnelReader_->stopReading();
    flushDeadline_ = std::chrono::steady_clock::now() + flushLimit;
    proxyStopped_ = false;
    static const foundation::Data stopProxy = TunnelMessage::stopProxy().encoded();
    const bool asked = tunnelManager_->sendProviderMessage(stopProxy, [weak = weak_from_this(), generation](std::optional<foundation::Data>) {
        dispatch::asyncOnMain([weak, generation] {
            auto self = weak.lock();
            if (self && generation == self->flushGeneration_) self->proxyStopped_ = true;
        });
    });
    if (!asked) proxyStopped_ = true;
    // A close that is not to wait: the tunnel stops with what it still holds.
    if (cutShort_) {
        flushCutShort_ = true;
        return finishFlush(generation);
    }
    armFlushTimer(generation);
    flushPoll(generation);
}

void DocumentCapture::flushProgressed() {
    if (flushing_) flushDeadline_ = std::chrono::steady_clock::now() + flushLimit;
}

// Gives up on the flush only once nothing has come for `flushLimit` and nothing is being taken in.
void DocumentCapture::armFlushTimer(std::uint64_t generation) {
    const auto left = std::max(std::chrono::steady_clock::duration(std::chrono::milliseconds(50)),
                               flushDeadline_ - std::chrono::steady_clock::now());
    flushTimer_ = ui::Timer::scheduledTimer(std::chrono::duration<double>(left).count(), false,
                                            [weak = weak_from_this(), generation](ui::Timer&) {
                                                auto self = weak.lock();
                                                if (!self || generation != self->flushGeneration_ || !self->flushing_) return;
                                                if (!self->isIdle()) self->flushProgressed();
                                                if (std::chrono::steady_clock::now() < self->flushDeadline_)
                                                    return self->armFlushTimer(generation);
                                                self->flushGaveUp_ = true;
                                                self->finishFlush(generation);
                                            });
}

void DocumentCapture::flushPoll(std::uint64_t generation) {
    // Whether the proxy had stopped when this poll was sent: only an empty answer to a poll sent after the
    // stop says the tunnel holds nothing more (the stop's answer may overtake an earlier poll's).
    const bool stoppedBefore = proxyStopped_;
    auto afterReading = [weak = weak_from_this(), generation, stoppedBefore](std::optional<std::size_t> count) {
        auto self = weak.lock();
        if (!self || generation != self->flushGeneration_ || !self->flushing_) return;
        // The reply's batch was queued before this runs: once it is in, ask again unless the tunnel is empty.
        self->whenIdle([weak, generation, count, stoppedBefore] {
            auto capture = weak.lock();
            if (!capture || generation != capture->flushGeneration_ || !capture->flushing_) return;
            const bool inTime = std::chrono::steady_clock::now() < capture->flushDeadline_;
            if (count && *count > 0) return capture->flushPoll(generation);
            // Nothing now, but the proxy is still ending what was under way: ask again shortly. A reply that
            // did not come or did not read is asked for again as well, until the tunnel stops answering.
            if ((!count || !stoppedBefore) && inTime) {
                // Its stop known since this poll was sent: one more poll says whether anything came before it.
                if (count && capture->proxyStopped_) return capture->flushPoll(generation);
                return ui::MainQueue::shared().asyncAfter(0.02, [weak, generation] {
                    if (auto again = weak.lock()) again->flushPoll(generation);
                });
            }
            if (!inTime) capture->flushGaveUp_ = true;
            capture->finishFlush(generation);
        });
    };
    if (!tunnelReader_->readTunnel(std::move(afterReading))) {
        // Not connected any more: nothing can be asked for; what was queued still goes in first.
        whenIdle([weak = weak_from_this(), generation] {
            if (auto self = weak.lock()) self->finishFlush(generation);
        });
    }
}

void DocumentCapture::finishFlush(std::uint64_t generation) {
    if (generation != flushGeneration_ || !flushing_) return;
    flushing_ = false;
    ++flushGeneration_;
    if (auto timer = std::exchange(flushTimer_, nullptr)) timer->invalidate();
    for (auto& waiter : std::exchange(flushWaiters_, {})) waiter();
}

void DocumentCapture::proxyStoppedItself() {
    if (closed_ || !tunnelManager_->isTunnelConnected() || !tunnelManager_->claimsRunningTunnel()) return;
    tunnelManager_->stopTunnel();
}

void DocumentCapture::handle(std::vector<Events::Proxy> events) {
    if (events.empty()) return;
    if (closed_) {
        eventsNotKept_ += events.size();
        return;
    }
    pendingBatches_.push_back(std::move(events));
    if (!batchRunning_) startNextBatch();
}

void DocumentCapture::startNextBatch() {
    ++progress_;
    flushProgressed();
    if (pendingBatches_.empty()) {
        batchRunning_ = false;
        running_.reset();
        for (auto& waiter : std::exchange(idleWaiters_, {})) waiter();
        return;
    }
    batchRunning_ = true;
    auto batch = std::make_shared<Batch>();
    batch->events = std::move(pendingBatches_.front());
    pendingBatches_.pop_front();
    running_ = batch;
    step(batch);
}

void DocumentCapture::importBodyFile(const HTTP::Body& body) {
    const auto* file = body.fileBody();
    if (!file) return;
    document_->performAsynchronousFileAccess(
        [document = document_, source = fileCache_.url(file->uuid)] { document->importCacheFile(source); });
}

void DocumentCapture::discardBodyFile(const HTTP::Body& body) {
    if (const auto* file = body.fileBody()) {
        std::error_code ignored;
        std::filesystem::remove(fileCache_.url(file->uuid), ignored);
    }
}

// One request or response of a run of them, decoded on the main queue, and what the store made of it.
struct DocumentCapture::Exchange {
    Exchange(bool isRequest, const foundation::UUID& uuid) : isRequest(isRequest), uuid(uuid) {}
    bool isRequest;
    foundation::UUID uuid;
    HTTP::Target target;
    HTTP::Request request;
    HTTP::Response response;
    HTTP::Metrics metrics;
    // The stored version, shared by the store and the project.
    EntryMap::Pointer entry;
    // A response stored together with its request, earlier in the same run.
    bool storedWithRequest = false;
};

// For each request of a run, the position of the first response to it later in the run (0 for none): each
// response answers at most one request, the first one before it.
std::vector<std::size_t> DocumentCapture::responsesInRun(const std::vector<Exchange>& run) {
    std::vector<std::size_t> partners(run.size(), 0);
    std::unordered_map<foundation::UUID, std::size_t> waiting;
    waiting.reserve(run.size());
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (run[i].isRequest) {
            waiting.try_emplace(run[i].uuid, i);
        } else if (auto found = waiting.find(run[i].uuid); found != waiting.end()) {
            partners[found->second] = i;
            waiting.erase(found);
        }
    }
    return partners;
}

// Takes the batch's next events; each event finishes (store, then document) before the next starts. A run of
// requests and responses goes to the store in one trip (at most kExchangeRun of them), in order, and comes
// back in order: a trip per exchange would pace the intake by the main loop's turns. A run is cut short (at no
// fewer than kShortestRun) where reading it has taken runSlice.
void DocumentCapture::step(const std::shared_ptr<Batch>& batch) {
    // A close that did not wait counted what is left.
    if (closed_) return;
    // A run of log items is taken where it stands, in one pass: the batch keeps them for the log store, which
    // gets them all at the batch's end. A reply can hold the tunnel's whole queue of them.
    while (batch->next < batch->events.size()) {
        const auto* log = std::get_if<Event::Log>(&batch->events[batch->next].value);
        if (!log) break;
        batch->batchLogItems.push_back(log->item);
        // The engine reports its own stop only while the tunnel still runs when it switched itself off.
        if (log->item.event == LogEvent::proxyStopped) batch->proxyStopped = true;
        ++batch->next;
    }
    if (batch->next == batch->events.size()) return finish(batch);
    auto self = shared_from_this();
    auto& event = batch->events[batch->next];
    auto proceed = [self, batch] { self->step(batch); };

    const auto isExchange = [](const Events::Proxy& e) {
        return std::holds_alternative<Event::Request>(e.value) || std::holds_alternative<Event::Response>(e.value);
    };
    if (isExchange(event)) {
        std::vector<Exchange> run;
        run.reserve(std::min(kExchangeRun, batch->events.size() - batch->next));
        const auto started = std::chrono::steady_clock::now();
        while (batch->next < batch->events.size() && run.size() < kExchangeRun && isExchange(batch->events[batch->next]) &&
               (run.size() < kShortestRun || std::chrono::steady_clock::now() - started < runSlice)) {
            // The event is read once: its message moves on, unless the decoding may fail (a body that
            // arrived as a file) and the message is then kept as it came.
            auto& next = batch->events[batch->next++];
            if (auto* request = std::get_if<Event::Request>(&next.value)) {
                Exchange& exchange = run.emplace_back(true, request->uuid);
                exchange.target = std::move(request->target);
                exchange.metrics = std::move(request->metrics);
                try {
                    exchange.request = BodyStoring::decodeRequestBody(
                        request->request.body.fileBody() ? HTTP::Request(request->request) : std::move(request->request),
                        fileCache_, textSizeLimit_);
                } catch (const std::exception&) {
                    exchange.request = std::move(request->request);
                }
            } else if (auto* response = std::get_if<Event::Response>(&next.value)) {
                Exchange& exchange = run.emplace_back(false, response->uuid);
                exchange.metrics = std::move(response->metrics);
                try {
                    exchange.response = BodyStoring::decodeResponseBody(
                        response->response.body.fileBody() ? HTTP::Response(response->response) : std::move(response->response),
                        fileCache_, textSizeLimit_);
                } catch (const std::exception&) {
                    exchange.response = std::move(response->response);
                }
            }
        }
        entryStore_->run(
            [run = std::move(run)](EntryStore& store) mutable {
                // Most exchanges come whole within one reply: a request whose response follows it in the run is
                // stored completed at once, and both of them answer that one version.
                const auto partners = responsesInRun(run);
                for (std::size_t i = 0; i < run.size(); ++i) {
                    Exchange& exchange = run[i];
                    if (exchange.isRequest) {
                        try {
                            if (const std::size_t partner = partners[i]; partner != 0) {
                                Exchange& completion = run[partner];
                                exchange.entry = store.recordCompleted(exchange.uuid, exchange.target,
                                                                       std::move(exchange.request),
                                                                       std::move(completion.response), completion.metrics);
                                completion.entry = exchange.entry;
                                completion.storedWithRequest = true;
                            } else {
                                exchange.entry = store.record(exchange.uuid, exchange.target, std::move(exchange.request),
                                                              exchange.metrics);
                            }
                        } catch (const EntryStore::OutOfOrder&) {
                            exchange.entry.reset();
                        }
                    } else if (!exchange.storedWithRequest) {
                        exchange.entry = store.complete(exchange.uuid, std::move(exchange.response), exchange.metrics);
                    }
                }
                return std::move(run);
            },
            [self, batch](std::vector<Exchange> taken) {
                self->takeRun(batch, std::make_shared<std::vector<Exchange>>(std::move(taken)), 0);
            });
        return;
    }
    ++batch->next;
    if (auto* open = std::get_if<Event::WebSocketOpen>(&event.value)) {
        channelEntryStore_->run(
            [open = *open](ChannelEntryStore& store) {
                return store.addChannel(open.channelUUID, open.target, open.uri, open.metrics);
            },
            [self, proceed](WebSocket::Channel channel) {
                if (auto* project = self->project()) project->putWebsocketChannel(std::move(channel));
                self->document_->updateChangeCount();
                proceed();
            });
    } else if (auto* message = std::get_if<Event::WebSocketMessage>(&event.value)) {
        channelEntryStore_->run(
            [message = *message](ChannelEntryStore& store) {
                return store.recordMessage(message.channelUUID, message.direction, message.data, message.date);
            },
            [self, batch, proceed, channelUUID = message->channelUUID](std::optional<WebSocket::Entry> entry) {
                if (entry) {
                    self->recordInProject(channelUUID, std::move(*entry));
                    self->document_->updateChangeCount();
                    batch->socketsChanged = true;
                }
                proceed();
            });
    } else if (auto* closing = std::get_if<Event::WebSocketClose>(&event.value)) {
        channelEntryStore_->run(
            [closing = *closing](ChannelEntryStore& store) { return store.closeChannel(closing.channelUUID, closing.date); },
            [self, proceed](std::optional<WebSocket::Channel> channel) {
                if (channel) {
                    if (auto* project = self->project()) project->putWebsocketChannel(std::move(*channel));
                    self->document_->updateChangeCount();
                }
                proceed();
            });
    }
}

// Takes a run the entry store came back with into the project, in order, then the batch's next events. The main
// queue is the person's too: after runSlice of it, the rest of the run waits for the main loop's next turn, so
// that a click or a key that came meanwhile is answered first.
void DocumentCapture::takeRun(const std::shared_ptr<Batch>& batch, const std::shared_ptr<std::vector<Exchange>>& taken,
                              std::size_t from) {
    if (closed_) {
        eventsNotKept_ += taken->size() - from;
        return;
    }
    ++progress_;
    const auto started = std::chrono::steady_clock::now();
    for (std::size_t next = from; next < taken->size(); ++next) {
        if (next > from && std::chrono::steady_clock::now() - started > runSlice) {
            dispatch::asyncOnMain([self = shared_from_this(), batch, taken, next] { self->takeRun(batch, taken, next); });
            return;
        }
        Exchange& exchange = (*taken)[next];
        if (!exchange.entry) {
            // Not stored: the store left the message as it was.
            discardBodyFile(exchange.isRequest ? exchange.request.body : exchange.response.body);
            continue;
        }
        const Entry& entry = *exchange.entry;
        if (auto* owner = project()) owner->history.entries.insert_or_assign(entry.uuid, exchange.entry);
        document_->updateChangeCount();
        if (exchange.isRequest) {
            importBodyFile(entry.transaction.request.body);
            ++batch->entriesAdded;
        } else {
            const HTTP::Response& response = *entry.transaction.response;
            importBodyFile(response.body);
            auto cookies = CookieJar::cookies(entry.transaction.request, response);
            batch->batchCookies.insert(batch->batchCookies.end(), cookies.begin(), cookies.end());
            // A completed entry is redrawn in place (`reconfigure`); only new entries reload the history.
            batch->updatedEntries.push_back(std::move(exchange.entry));
        }
    }
    if (std::chrono::steady_clock::now() - started > runSlice) {
        dispatch::asyncOnMain([self = shared_from_this(), batch] { self->step(batch); });
    } else {
        step(batch);
    }
}

void DocumentCapture::recordInProject(const foundation::UUID& channelUUID, WebSocket::Entry entry) {
    Project* owner = project();
    if (!owner) return;
    if (owner->recordWebsocketMessage(channelUUID, std::move(entry))) return;
    channelEntryStore_->run([channelUUID](ChannelEntryStore& store) { return store.channel(channelUUID); },
                            [weak = weak_from_this()](std::optional<WebSocket::Channel> channel) {
                                auto self = weak.lock();
                                if (!self || !channel) return;
                                if (auto* project = self->project())
                                    project->putWebsocketChannel(std::move(*channel));
                            });
}

// The refreshes of one batch, in order, then the next batch.
void DocumentCapture::finish(const std::shared_ptr<Batch>& batch) {
    if (batch->entriesAdded && listener.reloadHistory) listener.reloadHistory();
    if (batch->entriesAdded && listener.tookIn) listener.tookIn(batch->entriesAdded);
    if (!batch->updatedEntries.empty() && listener.completed) listener.completed(batch->updatedEntries);
    if (!batch->updatedEntries.empty() && listener.reconfigure) listener.reconfigure(batch->updatedEntries);
    if (batch->socketsChanged && listener.reloadSockets) listener.reloadSockets();
    auto self = shared_from_this();
    if (batch->proxyStopped) {
        // After this batch: the stop takes in what the tunnel still holds, so it waits for the queue.
        dispatch::asyncOnMain([weak = weak_from_this()] {
            if (auto capture = weak.lock()) capture->proxyStoppedItself();
        });
    }
    auto appendLog = [self, batch] {
        if (batch->batchLogItems.empty()) return self->startNextBatch();
        self->logStore_->run([items = batch->batchLogItems](LogStore& store) { store.append(items); },
                             [self, batch] {
                                 ui::NotificationCenter::defaultCenter().post(std::string(updatedLog));
                                 if (self->listener.appendedLog) self->listener.appendedLog(batch->batchLogItems);
                                 self->startNextBatch();
                             });
    };
    if (batch->batchCookies.empty()) return appendLog();
    cookieJar_->run([cookies = batch->batchCookies](CookieJar& jar) { jar.store(cookies); },
                    [appendLog] {
                        ui::NotificationCenter::defaultCenter().post(std::string(updatedCookieJar));
                        appendLog();
                    });
}

}  // namespace tarn
