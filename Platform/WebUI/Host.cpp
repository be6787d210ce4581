#include "Platform/WebUI/Host.h"

#include <boost/asio/io_context.hpp>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "Platform/Dispatch/Dispatch.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/FileExport.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UserNotifications/UserNotifications.h"
#include "Platform/WebUI/Actions.h"
#include "Platform/WebUI/HostClipboard.h"
#include "Platform/WebUI/HostDownloads.h"
#include "Platform/WebUI/HostNotifications.h"
#include "Platform/WebUI/HostTabs.h"
#include "Platform/WebUI/Snapshot.h"

namespace webui {

namespace {
using Clock = std::chrono::steady_clock;

std::string json(const foundation::Value& value) { return foundation::toJSON(value); }

double threadCPUSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double epochMilliseconds() {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The times of the actions answered, once the server's thread wrote their answer out.
struct ActionTimesLog {
    std::atomic<bool> on{false};
    std::mutex lock;
    std::vector<Host::ActionTimes> written;
};
}  // namespace

class Host::Impl : public std::enable_shared_from_this<Host::Impl> {
public:
    explicit Impl(Options options) : options_(std::move(options)) {}

    void start() {
        std::weak_ptr<Impl> weak = weak_from_this();
        Server::Listener listener;
        // What the pages send is taken in before other work handed to the main thread (the proxy's exchanges
        // arriving), so that what a person did waits for no more than the turn under way.
        listener.connected = [weak](ClientID client) {
            dispatch::asyncOnMainFirst([weak, client] {
                if (auto self = weak.lock()) self->connected(client);
            });
        };
        listener.received = [weak, times = times_](ClientID client, std::string message) {
            const double arrived = times->on.load(std::memory_order_relaxed) ? epochMilliseconds() : 0;
            dispatch::asyncOnMainFirst([weak, client, message = std::move(message), arrived] {
                if (auto self = weak.lock()) self->received(client, message, arrived);
            });
        };
        listener.disconnected = [weak](ClientID client) {
            dispatch::asyncOnMainFirst([weak, client] {
                if (auto self = weak.lock()) self->disconnected(client);
            });
        };
        // The server's thread reads the pages of the last snapshot under the lock.
        listener.page = [weak](std::uint64_t node) -> std::optional<std::string> {
            auto self = weak.lock();
            if (!self) return std::nullopt;
            std::lock_guard lock(self->pagesLock_);
            auto found = self->pages_.find(node);
            if (found == self->pages_.end()) return std::nullopt;
            return found->second;
        };
        listener.downloadTaken = [weak](std::string path) {
            dispatch::asyncOnMain([weak, path = std::move(path)] {
                if (auto self = weak.lock()) self->downloads_.taken(path);
            });
        };
        server_ = std::make_unique<Server>(options_.server, std::move(listener));
        server_->start();
        // The person's clipboard is the page's: the app's copies go there and its pastes come from there.
        clipboard_.attach();
        // Files handed to the person become the page's downloads.
        ui::FileExport::shared().setReceiver([weak](ui::FileExport::File file, ui::FileExport::Completion completion) {
            if (auto self = weak.lock()) self->downloads_.offer(self->server_.get(), self->holder_, std::move(file), std::move(completion));
            else completion(std::string(ui::FileExport::noReceiver));
        });
        // Announcements are said by the page's live region, to the person's screen reader.
        ui::Accessibility::setListener([weak](const std::string& text) {
            if (auto self = weak.lock()) HostNotifications::announce(self->server_.get(), self->holder_, text);
        });
        // Notifications show in the page (and, where the person allows it, as the browser's own).
        un::UserNotificationCenter::current().setPresenter(
            [weak](const un::Notification& notification) {
                dispatch::asyncOnMain([weak, notification] {
                    if (auto self = weak.lock()) self->notifications_.present(self->server_.get(), self->holder_, notification);
                });
            },
            [weak] {
                dispatch::asyncOnMain([weak] {
                    if (auto self = weak.lock()) HostNotifications::askPermission(self->server_.get(), self->holder_);
                });
            });
    }

    void stop() {
        if (server_) {
            server_->stop();
            HostClipboard::detach();
            ui::FileExport::shared().setReceiver(nullptr);
            ui::Accessibility::setListener(nullptr);
            un::UserNotificationCenter::current().setPresenter({});
        }
        downloads_.fail(server_.get(), std::nullopt, "Tarnwick stopped serving the page before it received the file.");
        clients_.clear();
        holder_.reset();
    }

    ui::Window* window() const {
        if (window_) return window_.get();
        return ui::Application::shared().keyWindow();
    }

    void frame() {
        if (clients_.empty()) {
            // No page to draw for: the tree (and the marks it would read) is not kept.
            tree_.reset();
            return;
        }
        sendClipboard();
        sendMenuUpdates();
        const auto now = Clock::now();
        const std::uint64_t executed = ui::MainQueue::shared().executedCount();
        if (executed != lastExecuted_) {
            lastExecuted_ = executed;
            dirty_ = true;
        }
        ui::Window* shown = window();
        if (!shown) return;
        // Only the page that holds the window is drawn.
        auto holder = holder_ ? clients_.find(*holder_) : clients_.end();
        if (holder == clients_.end()) return;
        Client& client = holder->second;
        const ClientID id = holder->first;
        // Patches to a page are a frame apart, but for the answer to what the person did, which goes at once.
        if (now - lastFrame_ < options_.frameInterval && !client.owesAnswer()) return;
        // The page acknowledges each tree it has drawn, and gets the next once it has: a page slower than the
        // app is sent what it can draw, not a queue of trees. The answer to what the person did is not held for
        // the trees still on their way (the page takes in those that come before an answer and draws the answer
        // first); only a page that has fallen several answers behind (a key held down) waits to take them in.
        const bool answerOwed = client.owesAnswer();
        if (client.drawn && client.unacknowledged > (answerOwed ? answersAhead : 0)) return;
        // While the app changes on its own (capture), frames take at most half of the main loop: the next one
        // waits as long again as the last took. What the person does, and what follows from it, is drawn at once.
        const bool interacting = answerOwed || now - lastAction_ < std::chrono::milliseconds(500);
        if (client.drawn && !interacting && now - lastFrame_ < 2 * lastFrameCost_) return;
        // A page kept busy drawing every change the app makes on its own (a burst captured) is busy when the person
        // clicks, and the answer waits for the patch under way: such changes go out a few times a second. What
        // follows soon after an answer (the exchange read for a row clicked) is drawn at once.
        const bool following = now - lastAnswer_ < followingAnswer;
        if (client.drawn && !answerOwed && !following && now - lastFrame_ < options_.backgroundInterval) return;
        // A press in the page (its action on the way) holds them too: the answer would wait for the page to draw
        // a patch sent just before it.
        if (client.drawn && !answerOwed && lastPress_ > lastAction_ && now - lastPress_ < pressHold) return;
        if (tree_ && tree_->window() != shown) {
            // Another window: every page starts again from its whole tree.
            tree_.reset();
            for (auto& [other, state] : clients_) state.drawn = false;
        }
        // A task that ran without marking anything (a timer that found nothing new, a status set to the value it
        // had) leaves nothing to draw: no frame is taken for it.
        const bool due = tree_ && (tree_->due() || answerOwed || ui::ColorCatalog::shared().changeCount() != client.palette);
        if (tree_ && (!dirty_ || !due)) {
            dirty_ = false;
            // Only a page that joined (or took the window back) since needs its first tree.
            if (!client.drawn) sendReset(id, client);
            return;
        }
        lastFrame_ = now;
        dirty_ = false;
        const auto started = Clock::now();
        const double startedCPU = threadCPUSeconds();
        const double startedAt = times_->on.load(std::memory_order_relaxed) ? epochMilliseconds() : 0;
        statistics_.frames += 1;
        if (!tree_) tree_ = std::make_unique<TrackedTree>(*shown);
        auto patch = tree_->frame();
        statistics_.encodedNodes += tree_->lastEncoded();
        if (patch || tree_->lastEncoded() > 0) publishPages(tree_->snapshot());
        if (!client.drawn) {
            sendReset(id, client);
        } else {
            const std::uint64_t catalogue = ui::ColorCatalog::shared().changeCount();
            if (catalogue != client.palette) {
                client.palette = catalogue;
                server_->send(id, R"({"type":"palette","palette":)" + json(encodePalette()) + "}");
            }
            if (patch || client.owesAnswer()) {
                foundation::Object message = patch ? std::move(*patch->get<foundation::Object>()) : foundation::Object{{"type", "patch"}};
                message.set("ack", static_cast<std::int64_t>(client.acked));
                if (client.owesAnswer()) lastAnswer_ = now;
                client.sentAck = client.acked;
                statistics_.patches += 1;
                client.unacknowledged += 1;
                sendEncoded(id, foundation::Value(std::move(message)), answered(client.acked, startedAt));
            }
        }
        lastFrameCost_ = Clock::now() - started;
        statistics_.snapshotSeconds += std::chrono::duration<double>(lastFrameCost_).count();
        statistics_.snapshotCPUSeconds += threadCPUSeconds() - startedCPU;
    }

    std::shared_ptr<ui::Window> window_;
    std::unique_ptr<Server> server_;
    Statistics statistics_;
    // The bytes of the patches and resets written out so far (on the server's thread).
    std::shared_ptr<std::atomic<std::uint64_t>> encodedBytes_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    double recentLongestTurn_ = 0;
    bool dirty_ = true;

    void countTurn(double seconds) {
        statistics_.turns += 1;
        if (seconds > 0.05) statistics_.longTurns += 1;
        statistics_.longestTurnSeconds = std::max(statistics_.longestTurnSeconds, seconds);
        recentLongestTurn_ = std::max(recentLongestTurn_, seconds);
    }

    std::size_t clientCount() const { return clients_.size(); }

    // Whether the page that holds the window waits to hear that what it sent was performed.
    bool answerOwed() const {
        if (!holder_) return false;
        const auto holder = clients_.find(*holder_);
        return holder != clients_.end() && holder->second.owesAnswer();
    }

private:
    struct Client {
        // Whether the page has the window's tree (a reset, and the patches since).
        bool drawn = false;
        std::uint64_t palette = 0;  // the colour catalogue's change count when the page was sent its palette
        // The trees (a reset, patches) sent that the page has not acknowledged yet.
        int unacknowledged = 0;
        std::int64_t acked = 0;    // the last action the page sent that has been performed
        std::int64_t sentAck = 0;  // the last such number the page was told of
        bool owesAnswer() const { return acked != sentAck; }
        ActionContext context;
    };

    void connected(ClientID id) { clients_[id]; }

    void disconnected(ClientID id) {
        downloads_.fail(server_.get(), id, "The page closed before it received the file.");
        clients_.erase(id);
        const auto next = tabs_.closed(id, holder_ == id);
        if (holder_ != id) return;
        holder_.reset();
        // The tab that held the window closed: the one that held it last before takes it back.
        if (next) server_->send(*next, R"({"type":"free"})");
    }

    // The window has one size, so one page holds it at a time: the newest, or the one that took it back. The
    // others are told, draw nothing more and their sizes and actions are ignored.
    void hold(ClientID id, Client& client) {
        if (holder_ && *holder_ != id) {
            downloads_.fail(server_.get(), *holder_, "The window moved to another tab before the page received the file.");
            if (auto previous = clients_.find(*holder_); previous != clients_.end()) {
                previous->second.drawn = false;
                previous->second.context.menus.clear();
                server_->send(previous->first, R"({"type":"elsewhere"})");
            }
        }
        tabs_.handOver(holder_, id);
        holder_ = id;
        client.drawn = false;
        client.unacknowledged = 0;
        // Copies made while no page held the window are not carried to this one.
        clipboard_.skipWritten();
    }

    // The app's writes to the pasteboard, to the page's clipboard.
    void sendClipboard() { clipboard_.send(server_.get(), holder_); }

    // Open menus whose deferred elements delivered since the page was sent them.
    void sendMenuUpdates() {
        if (!holder_) return;
        auto found = clients_.find(*holder_);
        if (found == clients_.end() || found->second.context.menus.empty()) return;
        for (const auto& update : menuUpdates(found->second.context)) server_->send(found->first, json(update));
    }

    void sendReset(ClientID id, Client& client) {
        foundation::Value reset = encodeReset(tree_->snapshot());
        auto* object = reset.get<foundation::Object>();
        client.palette = ui::ColorCatalog::shared().changeCount();
        object->set("palette", encodePalette());
        object->set("ack", static_cast<std::int64_t>(client.acked));
        client.sentAck = client.acked;
        client.drawn = true;
        client.unacknowledged += 1;
        statistics_.resets += 1;
        sendEncoded(id, std::move(reset), answered(client.acked, 0));
    }

    // The recorded actions a frame answers (those up to `acked`), with that frame's times.
    std::vector<Host::ActionTimes> answered(std::int64_t acked, double frameStarted) {
        std::vector<Host::ActionTimes> done;
        if (answering_.empty()) return done;
        const double ended = epochMilliseconds();
        std::erase_if(answering_, [&](Host::ActionTimes& times) {
            if (times.seq > acked) return false;
            times.frameStarted = frameStarted ? frameStarted : ended;
            times.frameEnded = ended;
            done.push_back(times);
            return true;
        });
        return done;
    }

    // A patch or a reset is written out on the server's thread: a large one (a long text shown) would hold the
    // main queue for as long as writing it takes.
    void sendEncoded(ClientID id, foundation::Value message, std::vector<Host::ActionTimes> answers = {}) {
        statistics_.patchBytes = encodedBytes_->load(std::memory_order_relaxed);
        server_->sendEncoded(id, [bytes = encodedBytes_, message = std::make_shared<foundation::Value>(std::move(message)),
                                  times = times_, answers = std::move(answers)]() mutable {
            std::string text = json(*message);
            bytes->fetch_add(text.size(), std::memory_order_relaxed);
            if (!answers.empty()) {
                const double written = epochMilliseconds();
                std::lock_guard lock(times->lock);
                for (auto& answer : answers) {
                    answer.written = written;
                    times->written.push_back(answer);
                }
            }
            return text;
        });
    }

    void publishPages(const Snapshot& snapshot) {
        std::lock_guard lock(pagesLock_);
        pages_ = snapshot.pages;
    }

    void received(ClientID id, const std::string& text, double arrived) {
        const double taken = arrived ? epochMilliseconds() : 0;
        auto found = clients_.find(id);
        if (found == clients_.end()) return;
        Client& client = found->second;
        foundation::Value value;
        try {
            value = foundation::parseJSON(text);
        } catch (const std::exception&) {
            return;
        }
        const auto* message = value.get<foundation::Object>();
        if (!message) return;
        const foundation::Value* typeValue = message->find("type");
        const std::string* type = typeValue ? typeValue->get<std::string>() : nullptr;
        if (!type) return;
        dirty_ = true;
        if (*type == "ack") {
            client.unacknowledged = std::max(0, client.unacknowledged - 1);
            return;
        }
        if (*type == "press") {
            if (holder_ == id) lastPress_ = Clock::now();
            return;
        }
        if (*type == "hello" || *type == "claim") {
            hold(id, client);
            resize(*message);
            // A page that takes the window shows it: the app is in the foreground again.
            if (!ui::Application::shared().foregroundActiveWindowScene()) ui::Application::shared().userBecomeActive();
            return;
        }
        if (holder_ != id) return;
        if (*type == "resize") {
            resize(*message);
            return;
        }
        // The person came back to the page (it regained the focus or became visible), or left it (hidden).
        if (*type == "active") {
            ui::Application::shared().userBecomeActive();
            return;
        }
        if (*type == "background") {
            ui::Application::shared().userEnterBackground();
            return;
        }
        if (*type == "downloaded") {
            downloads_.answered(*server_, id, *message);
            return;
        }
        if (*type == "notificationClicked") {
            notifications_.clicked(*message);
            return;
        }
        if (*type == "action") {
            statistics_.actions += 1;
            lastAction_ = Clock::now();
            if (const auto* seq = message->find("seq"); seq && seq->get<std::int64_t>()) client.acked = *seq->get<std::int64_t>();
            ui::Window* shown = window();
            if (!shown) return;
            // Actions name nodes the page has seen; a whole walk finds those added since the last frame.
            const Snapshot* snapshot = tree_ && tree_->window() == shown ? &tree_->snapshot() : nullptr;
            std::shared_ptr<const Snapshot> walked;
            if (const auto* node = message->find("node");
                !snapshot || (node && node->get<std::int64_t>() && !snapshot->find(*node->get<std::int64_t>()))) {
                walked = takeSnapshot(*shown);
                snapshot = walked.get();
            }
            client.context.window = shown;
            // The clipboard's text the page read for this action, if it read it.
            const foundation::Value* clipboard = message->find("clipboard");
            HostClipboard::supply(clipboard);
            const auto menus = client.context.menus;
            std::optional<foundation::Value> answer;
            try {
                answer = performAction(*message, *snapshot, client.context);
            } catch (const std::exception& error) {
                // A screen that throws on a user action is a fault of that screen; the page goes on.
                std::cerr << "tarnwick: an action on the interface failed: " << error.what() << "\n";
            }
            const bool missed = HostClipboard::missedRead();
            const foundation::Value* seq = message->find("seq");
            if (arrived && seq && seq->get<std::int64_t>()) {
                answering_.push_back({.seq = *seq->get<std::int64_t>(), .arrived = arrived, .taken = taken, .performed = epochMilliseconds()});
            }
            if (missed && !clipboard) {
                // The action wanted the clipboard: the page reads it and performs the action again with it, the
                // menus it shows still open.
                client.context.menus = menus;
                foundation::Object request{{"type", "clipboardNeeded"}};
                if (seq) request.set("request", *seq);
                server_->send(id, json(request));
            } else if (answer) {
                if (auto* object = answer->get<foundation::Object>(); object && seq) object->set("request", *seq);
                server_->send(id, json(*answer));
            }
            sendClipboard();
        }
    }

    void resize(const foundation::Object& message) {
        ui::Window* shown = window();
        if (!shown) return;
        auto number = [&](const char* key) -> double {
            const foundation::Value* v = message.find(key);
            if (!v) return 0;
            if (auto* i = v->get<std::int64_t>()) return static_cast<double>(*i);
            if (auto* d = v->get<double>()) return *d;
            return 0;
        };
        const double width = number("width"), height = number("height");
        if (width >= 100 && height >= 100 && width <= 16384 && height <= 16384) {
            ui::Screen::main().bounds = ui::CGRect::make(0, 0, width, height);
            if (shown->frame.size.width != width || shown->frame.size.height != height) shown->resize({width, height});
        }
        if (const foundation::Value* dark = message.find("dark"); dark && dark->get<bool>()) {
            const auto style = *dark->get<bool>() ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
            if (shown->traitCollection().userInterfaceStyle != style) shown->userSwitchAppearance(style);
        }
    }

    Options options_;
    std::map<ClientID, Client> clients_;
    std::optional<ClientID> holder_;
    // The window's tree as the pages were last sent it.
    std::unique_ptr<TrackedTree> tree_;
    std::mutex pagesLock_;
    std::map<NodeID, std::string> pages_;
    // The side jobs, for the page that holds the window.
    HostClipboard clipboard_;
    HostDownloads downloads_;
    HostNotifications notifications_;
    HostTabs tabs_;
    Clock::time_point lastFrame_{};
    Clock::duration lastFrameCost_{};
    Clock::time_point lastAction_{};
    Clock::time_point lastAnswer_{};
    // How long after an answer what the app does is still taken as following from it.
    static constexpr auto followingAnswer = std::chrono::milliseconds(100);
    // The last press the page told of, and how long it holds the patches of what the app changed on its own when
    // no action follows it (a press on nothing).
    Clock::time_point lastPress_{};
    static constexpr auto pressHold = std::chrono::milliseconds(250);
    // How many trees may be on their way to the page, not yet acknowledged, when an answer goes after them.
    static constexpr int answersAhead = 3;
    std::uint64_t lastExecuted_ = 0;

public:
    std::shared_ptr<ActionTimesLog> times_ = std::make_shared<ActionTimesLog>();
    // Actions performed whose answering frame has not gone yet.
    std::vector<Host::ActionTimes> answering_;
};

Host::Host(Options options) : impl_(std::make_shared<Impl>(std::move(options))) {}

Host::~Host() { stop(); }

void Host::setWindow(std::shared_ptr<ui::Window> window) { impl_->window_ = std::move(window); }
ui::Window* Host::window() const { return impl_->window(); }
void Host::start() { impl_->start(); }
void Host::stop() { impl_->stop(); }
std::string Host::url() const { return impl_->server_ ? impl_->server_->url() : std::string(); }
std::uint16_t Host::port() const { return impl_->server_ ? impl_->server_->port() : 0; }
const std::string& Host::token() const {
    static const std::string none;
    return impl_->server_ ? impl_->server_->token() : none;
}
void Host::frame() { impl_->frame(); }
void Host::setNeedsFrame() { impl_->dirty_ = true; }
std::size_t Host::clientCount() const { return impl_->clientCount(); }
const Host::Statistics& Host::statistics() const {
    impl_->statistics_.patchBytes = impl_->encodedBytes_->load(std::memory_order_relaxed);
    return impl_->statistics_;
}
double Host::takeLongestTurn() { return std::exchange(impl_->recentLongestTurn_, 0.0); }
void Host::recordActionTimes() { impl_->times_->on = true; }
std::vector<Host::ActionTimes> Host::takeActionTimes() {
    std::lock_guard lock(impl_->times_->lock);
    return std::exchange(impl_->times_->written, {});
}

namespace {
// Work of the main queue longer than about a frame's time at 60 Hz.
constexpr auto longWork = std::chrono::milliseconds(16);
}  // namespace

void Host::runMainLoop(const std::function<bool()>& stop) {
    auto& queue = ui::MainQueue::shared();
    auto& context = dispatch::mainContext();
    auto last = Clock::now();
    bool frameDeferred = false;
    while (!stop()) {
        const auto turnStarted = Clock::now();
        const std::uint64_t executed = queue.executedCount();
        const std::uint64_t frames = impl_->statistics_.frames;
        // What the page sent is performed first, with what it queued, and its answer drawn at once: the other
        // work handed over meanwhile follows.
        std::size_t pumped = dispatch::pumpMainFirst();
        if (pumped > 0) {
            setNeedsFrame();
            if (impl_->answerOwed()) frame();
        }
        pumped += dispatch::pumpMain();
        if (pumped > 0) setNeedsFrame();
        const auto now = Clock::now();
        queue.advance(std::chrono::duration<double>(now - last).count());
        last = now;
        // After a long run of work the frame waits for the next turn, so that what the page sent meanwhile (a
        // click) is taken in between rather than after both; never twice running, so frames keep coming. A turn
        // that performed what the page sent is drawn at once.
        if (!frameDeferred && Clock::now() - turnStarted > longWork && !impl_->answerOwed()) {
            frameDeferred = true;
        } else {
            frameDeferred = false;
            frame();
        }
        if (pumped > 0 || queue.executedCount() != executed || impl_->statistics_.frames != frames) {
            impl_->countTurn(std::chrono::duration<double>(Clock::now() - turnStarted).count());
        }
        if (stop()) break;
        // Waits in the main context: a socket or timer that becomes ready, or work handed over by another thread
        // (which posts to the context), ends the wait at once.
        // A deferred frame only lets what is ready run first.
        if (context.stopped()) context.restart();
        std::size_t handled = frameDeferred ? 0 : context.run_one_for(std::chrono::milliseconds(4));
        handled += context.poll();
        if (handled > 0) setNeedsFrame();
    }
}

}  // namespace webui
