#pragma once
// Everything that captures into one open project document, without a screen: its tunnel manager and reader,
// the stores (each an Actor), the cookie jar, the body-file directory, and the poll that follows the tunnel's
// status. Each poll reply becomes one batch of the intake: its events are taken one after another into the
// stores and the document (a run of requests and responses in one trip to the entry store), and the lists are
// refreshed once per batch.
//
// The document's split screen owns one and shares its stores with the screens that show them (each screen
// holds the stores it uses); the capture tool owns one without screens. Main thread. Batches run strictly in
// arrival order, one after another, so a response is never dropped because its request's batch was still
// waiting at a store. The owner listens through `Listener`, which stands for the history and WebSocket
// lists' refresh calls.

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "App/Capture/Actor.h"
#include "App/Capture/ChannelEntryStore.h"
#include "App/Capture/Directories.h"
#include "App/Capture/Document.h"
#include "App/Capture/EntryStore.h"
#include "App/Capture/FileCache.h"
#include "App/Capture/LogStore.h"
#include "App/Capture/TunnelManager.h"
#include "App/Capture/TunnelReader.h"
#include "App/Model/Events.h"
#include "App/Cookies/CookieJar.h"
#include "App/Rules/Settings.h"

namespace tarn {

class DocumentCapture : public std::enable_shared_from_this<DocumentCapture> {
public:
    struct Listener {
        // After a batch that added entries; `reconfigure` follows with the entries the batch completed.
        std::function<void()> reloadHistory;
        // With it, how many exchanges the batch took in.
        std::function<void(std::size_t)> tookIn;
        // The entries as they are held, without a copy each: the history draws their rows again, and another
        // listener (`completed`) may read them.
        std::function<void(const std::vector<std::shared_ptr<const Entry>>&)> reconfigure;
        std::function<void(const std::vector<std::shared_ptr<const Entry>>&)> completed;
        std::function<void()> reloadSockets;
        std::function<void(const std::vector<LogItem>&)> appendedLog;
        // A write of the document failed as it happened: an autosave, or a body's copy into the project. Its
        // console error item is in the log store already.
        std::function<void(LogEvent, const std::string&)> writeFailed;
    };

    // The history's store built ahead for a project, off the main queue (while the project opens), with the
    // filter and sort orders the settings had then.
    struct PreparedHistory;
    // Any thread, on a project nothing changes meanwhile.
    static std::shared_ptr<PreparedHistory> prepareHistory(const Project& project, Filter filter,
                                                           std::vector<Column::SortOrder> sortOrders);

    // Builds the stores from the document's project and registers for the status, options and rules
    // notifications. `fileCache` reads the shared "data" directory the tunnel writes body files into. A history
    // prepared for the project is taken as the history's store when the settings' filter and sort orders are
    // still those it was built with.
    static std::shared_ptr<DocumentCapture> make(std::shared_ptr<Document> document, Settings& settings = Settings::shared(),
                                                 FileCache fileCache = FileCache(appGroupDataDirectoryURL()),
                                                 std::shared_ptr<PreparedHistory> prepared = nullptr);
    ~DocumentCapture();

    Listener listener;

    const std::shared_ptr<Document>& document() const { return document_; }
    const std::shared_ptr<TunnelManager>& tunnelManager() const { return tunnelManager_; }
    const std::shared_ptr<TunnelReader>& tunnelReader() const { return tunnelReader_; }
    Settings& settings() const { return settings_; }
    const std::shared_ptr<Actor<EntryStore>>& entryStore() const { return entryStore_; }
    const std::shared_ptr<Actor<ChannelEntryStore>>& channelEntryStore() const { return channelEntryStore_; }
    const std::shared_ptr<Actor<LogStore>>& logStore() const { return logStore_; }
    const std::shared_ptr<Actor<CookieJar>>& cookieJar() const { return cookieJar_; }
    const FileCache& fileCache() const { return fileCache_; }
    std::optional<std::int64_t> textSizeLimit() const { return textSizeLimit_; }

    // Queues one poll reply; batches are handled one after another.
    void handle(std::vector<Events::Proxy> events);
    // True while no batch is queued or running.
    bool isIdle() const { return !batchRunning_ && pendingBatches_.empty(); }
    // Poll replies taken in so far, and whether the last one was empty: the tunnel had nothing more.
    std::uint64_t replyCount() const { return replyCount_; }
    bool lastReplyWasEmpty() const { return lastReplyWasEmpty_; }

    void proxyStatusDidChange(const TunnelManager::Status* status);
    void proxyOptionsDidChange();
    void rewritesDidChange();
    // Stops a connected tunnel this document's manager started, after taking in everything it still holds
    // (`takeInEverything`), then closes the document (saving pending changes unless told not to, see
    // Document::close). The completion runs on the main queue with what the close could not keep: the failure of
    // that save, and the events that never reached the document (`notKept`). Each step follows the one before
    // from the main loop; nothing waits. Once only: a later call's completion hears the same outcome.
    void close(bool saving, std::function<void(std::optional<std::string>)> completion);
    // The same, waiting for the outcome by running the main loop: for tests and a tool's own top level.
    std::optional<std::string> close(bool saving = true);
    // Stops a connected tunnel this document's manager started through the flush (every event the engine still
    // holds comes in), then waits until every batch received is in the stores and the document, and calls
    // `done` on the main queue. Nothing of it is cut short while the tunnel answers and the intake goes on,
    // unless `cutShort` is called.
    void takeInEverything(std::function<void()> done);
    // The same, waiting by running the main loop: for tests.
    void takeInEverything();
    // Ends a take-in under way at once (a close that is not to wait, as Close Anyway): a flush stops the tunnel
    // with what it still holds, and batches not yet taken in are counted as not kept at the close.
    void cutShort();
    bool isClosing() const { return closing_; }
    // Adds an error item of the app's own to the console (why, as its address).
    void logError(LogEvent event, const std::string& why);

    // Takes in every event the running tunnel still holds: asks the tunnel to stop its proxy (which ends every
    // exchange under way with what its client got, and reports it), polls until the proxy has stopped and a
    // reply comes back empty, lets every batch finish, then calls `done` on the main queue. Each stop of the
    // tunnel goes through it (TunnelManager::stopTunnel), so nothing the engine reported, before or during a
    // stop, is lost. It gives up only when the tunnel stops answering: no reply with events and no batch taken
    // in for `flushLimit`; what the tunnel held then is counted as not kept (its number is not known).
    void flush(std::function<void()> done);
    // How long a flush waits for a tunnel that neither answers nor hands over anything. Longer than the engine
    // waits for the exchanges under way to report at a stop (Proxy::kStopReportLimit). Tests shorten it.
    static inline std::chrono::milliseconds flushLimit{12000};
    // What never reached the document: events of replies that did not read, batches left at the close, and
    // whether a flush gave up on a tunnel that still held events. Empty when everything was kept, else e.g.
    // "1,204 captured events could not be taken into the project".
    std::optional<std::string> notKept() const;
    std::size_t eventsNotKept() const { return eventsNotKept_; }
    // Runs `work` once no batch is queued or running (at once when idle).
    void whenIdle(std::function<void()> work);

    // The rules that flag new entries: the project's when "rewritesUseProject" is on, else the settings'.
    std::vector<Rewrite> currentRewrites() const;

    // The longest the main queue spends taking in one run before it lets a turn of the main loop come between:
    // a click waits no longer than this for the intake. Tests shorten it.
    static inline std::chrono::microseconds runSlice{8000};

private:
    struct Batch;
    struct Exchange;
    struct Observer;
    // The most requests and responses taken to the entry store in one trip.
    static constexpr std::size_t kExchangeRun = 256;
    static constexpr std::size_t kShortestRun = 16;
    DocumentCapture(std::shared_ptr<Document> document, Settings& settings, FileCache fileCache,
                    std::shared_ptr<PreparedHistory> prepared);
    void startNextBatch();
    void flushPoll(std::uint64_t generation);
    void finishFlush(std::uint64_t generation);
    // The proxy stopped on its own (its body files reached their size limit): the tunnel ends as every stop does.
    void proxyStoppedItself();
    void writeFailed(LogEvent event, const std::string& why);
    void step(const std::shared_ptr<Batch>& batch);
    void takeRun(const std::shared_ptr<Batch>& batch, const std::shared_ptr<std::vector<Exchange>>& taken, std::size_t from);
    static std::vector<std::size_t> responsesInRun(const std::vector<Exchange>& run);
    void finish(const std::shared_ptr<Batch>& batch);
    void importBodyFile(const HTTP::Body& body);
    void discardBodyFile(const HTTP::Body& body);
    // A new message of a channel into the project: added to the project's copy of the channel, or, when the
    // project does not hold that channel (its history was replaced meanwhile), the store's whole channel.
    void recordInProject(const foundation::UUID& channelUUID, WebSocket::Entry entry);
    Project* project() { return document_->project ? &*document_->project : nullptr; }

    Settings& settings_;
    std::shared_ptr<Document> document_;
    std::shared_ptr<TunnelManager> tunnelManager_;
    std::shared_ptr<TunnelReader> tunnelReader_;
    FileCache fileCache_;
    std::optional<std::int64_t> textSizeLimit_;
    std::deque<std::vector<Events::Proxy>> pendingBatches_;
    bool batchRunning_ = false;
    std::uint64_t replyCount_ = 0;
    bool lastReplyWasEmpty_ = false;
    std::vector<std::function<void()>> idleWaiters_;
    // The flush under way: who waits for it, and its generation (a reply or time-out of an earlier one is stale).
    std::vector<std::function<void()>> flushWaiters_;
    std::uint64_t flushGeneration_ = 0;
    bool flushing_ = false;
    // The tunnel answered that its proxy stopped (or could not be asked): its last reports are queued.
    bool proxyStopped_ = false;
    // Until when the flush waits for the tunnel: moved on by every reply with events and every batch taken in.
    std::chrono::steady_clock::time_point flushDeadline_{};
    std::shared_ptr<ui::Timer> flushTimer_;
    void armFlushTimer(std::uint64_t generation);
    void flushProgressed();
    // Counted as they are lost: events that did not read, replies that did not read at all, flushes given up.
    std::size_t eventsNotKept_ = 0;
    std::size_t repliesNotRead_ = 0;
    bool flushGaveUp_ = false;
    // Moves with every batch started and every run taken in: the intake is going on.
    std::uint64_t progress_ = 0;
    // The batch being taken in, if any.
    std::shared_ptr<Batch> running_;
    bool closed_ = false;
    bool closing_ = false;
    // Who waits for the close, and its outcome once it is known.
    std::vector<std::function<void(std::optional<std::string>)>> closeWaiters_;
    std::optional<std::optional<std::string>> closeOutcome_;
    // The take-in under way: who waits for it, and the check that it still moves.
    std::vector<std::function<void()>> intakeWaiters_;
    std::uint64_t intakeGeneration_ = 0;
    std::shared_ptr<ui::Timer> intakeTimer_;
    bool cutShort_ = false;
    bool flushCutShort_ = false;
    void awaitIntake(std::uint64_t progressSeen);
    std::shared_ptr<Observer> observer_;
    std::shared_ptr<Actor<EntryStore>> entryStore_;
    std::shared_ptr<Actor<ChannelEntryStore>> channelEntryStore_;
    std::shared_ptr<Actor<CookieJar>> cookieJar_;
    std::shared_ptr<Actor<LogStore>> logStore_;
};

}  // namespace tarn
