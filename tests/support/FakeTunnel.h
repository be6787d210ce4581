#pragma once
// A packet-tunnel provider for tests: answers as the test scripts it, and records the messages it gets.
// "events" takes the next scripted reply (an empty list when none is left), "connectionStatus" the next status
// reply (nothing when none is left). A "reset" message, which the app never sends, is the fixtures' barrier:
// answered with nothing and not recorded. With `holdsStart` a start stays connecting until the tunnel stops.

#include <deque>
#include <functional>
#include <mutex>

#include "App/Capture/TunnelManager.h"
#include "App/Capture/TunnelMessage.h"
#include "App/Model/Events.h"
#include "Platform/NetworkExtension/NetworkExtension.h"

namespace tarn::test {

struct FakeTunnelScript {
    std::mutex lock;
    std::optional<std::string> startFailure;
    bool holdsStart = false;
    // With `holdsStopProxy` the answer to a stopProxy message waits in `heldStopAnswer` until the test calls it:
    // the app's flush goes on asking for events meanwhile, as while a proxy ends what is under way.
    bool holdsStopProxy = false;
    std::function<void()> heldStopAnswer;
    // Answers a held stopProxy message; false when none is held.
    bool answerHeldStop() {
        std::function<void()> answer;
        {
            std::lock_guard guard(lock);
            answer = std::move(heldStopAnswer);
            heldStopAnswer = nullptr;
        }
        if (answer) answer();
        return static_cast<bool>(answer);
    }
    std::deque<std::optional<foundation::Data>> replies;  // one per events message; empty: an empty list
    std::deque<std::optional<foundation::Data>> statusReplies;  // one per connectionStatus message
    std::vector<TunnelMessage> received;
    std::vector<foundation::Object> startOptions;

    // The start options so far; the provider records them on the tunnel's thread.
    std::vector<foundation::Object> starts() {
        std::lock_guard guard(lock);
        return startOptions;
    }
    std::size_t count(TunnelMessage::Kind kind) {
        std::lock_guard guard(lock);
        std::size_t n = 0;
        for (const auto& message : received) n += message.kind == kind;
        return n;
    }
};

class FakeTunnel final : public ne::PacketTunnelProvider {
public:
    explicit FakeTunnel(std::shared_ptr<FakeTunnelScript> script) : script_(std::move(script)) {}

    static std::shared_ptr<FakeTunnelScript> install() {
        auto script = std::make_shared<FakeTunnelScript>();
        ne::registerProvider(std::string(tunnelProviderBundleIdentifier), [script] { return std::make_shared<FakeTunnel>(script); });
        return script;
    }

    void startTunnel(const foundation::Object& options, std::function<void(std::optional<std::string>)> completion) override {
        std::optional<std::string> failure;
        {
            std::lock_guard guard(script_->lock);
            script_->startOptions.push_back(options);
            failure = script_->startFailure;
            if (script_->holdsStart) return;
        }
        completion(failure);
    }
    void stopTunnel(std::function<void()> completion) override { completion(); }
    void handleAppMessage(const foundation::Data& data, std::function<void(std::optional<foundation::Data>)> reply) override {
        const auto message = TunnelMessage::decode(data);
        if (message.kind == TunnelMessage::Kind::reset) return reply(std::nullopt);
        std::optional<foundation::Data> answer;
        {
            std::lock_guard guard(script_->lock);
            script_->received.push_back(message);
            if (message.kind == TunnelMessage::Kind::events) {
                if (script_->replies.empty()) {
                    answer = Events::encodePollReply({});
                } else {
                    answer = script_->replies.front();
                    script_->replies.pop_front();
                }
            } else if (message.kind == TunnelMessage::Kind::stopProxy && script_->holdsStopProxy) {
                script_->heldStopAnswer = [reply] { reply(std::nullopt); };
                return;
            } else if (message.kind == TunnelMessage::Kind::connectionStatus && !script_->statusReplies.empty()) {
                answer = script_->statusReplies.front();
                script_->statusReplies.pop_front();
            }
        }
        reply(answer);
    }

private:
    std::shared_ptr<FakeTunnelScript> script_;
};

}  // namespace tarn::test
