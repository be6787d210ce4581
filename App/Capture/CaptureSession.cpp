#include "App/Capture/CaptureSession.h"

#include "App/Capture/Directories.h"
#include "App/Capture/Notifications.h"

namespace tarn {

CaptureSession::CaptureSession(Settings& settings, const std::filesystem::path& package) : settings_(settings) {
    if (!std::filesystem::exists(package)) Document::createEmpty(package);
    document_ = Document::make(package);
    document_->open();
    if (const auto& problem = document_->writeProblem())
        throw std::runtime_error("the project cannot be written (" + *problem +
                                 "): nothing captured into it could be kept; copy it to a folder you can write to");
    capture_ = DocumentCapture::make(document_, settings);
    capture_->listener.writeFailed = [this](LogEvent, const std::string& why) {
        if (telling) telling(document_->fileURL().filename().string() + ": " + why);
    };
    capture_->listener.completed = [this](const std::vector<std::shared_ptr<const Entry>>& entries) {
        if (!printing) return;
        for (const auto& entry : entries) printing(line(*entry));
    };
    // Log items at the levels the console shows.
    capture_->listener.appendedLog = [this, &settings](const std::vector<LogItem>& items) {
        for (const auto& item : items) {
            const bool shown = printing && (item.level == LogLevel::error  ? settings.consoleError()
                                            : item.level == LogLevel::info ? settings.consoleInfo()
                                                                           : settings.consoleDebug());
            if (shown) printing(line(item));
            // A body the disk refused is lost whatever the console shows.
            if (item.event == LogEvent::bodyFileNotWritten) {
                ++refusedBodies_;
                if (telling) telling(std::string(tarn::text(item.event)) + ": " + item.address.value_or(""));
            }
        }
    };
}

CaptureSession::~CaptureSession() { stop(); }


std::optional<std::string> CaptureSession::start(std::chrono::milliseconds limit, std::function<bool()> stopping) {
    // The category of the tunnel's notifications, and their presentation while capturing.
    Notifications::shared();
    auto manager = capture_->tunnelManager();
    const auto stopped = [&stopping] { return stopping && stopping(); };
    // The initial load of the configurations completes on the main queue.
    dispatch::runMainUntil(stopped, std::chrono::milliseconds(20));
    if (stopped()) return std::string("stopped before the tunnel started");
    // Shared with the answers, which may come after a start given up has returned.
    struct Answer {
        bool answered = false;
        bool givenUp = false;
        std::optional<std::string> failure;
    };
    auto answer = std::make_shared<Answer>();
    auto started = [answer](const TunnelManager::Result& result) {
        answer->answered = true;
        if (const auto* text = std::get_if<std::string>(&result)) answer->failure = *text;
    };
    if (!manager->status().installed) {
        manager->install([answer, started, weak = std::weak_ptr<TunnelManager>(manager)](const TunnelManager::Result& result) {
            if (const auto* text = std::get_if<std::string>(&result)) {
                answer->answered = true;
                answer->failure = *text;
                return;
            }
            if (auto starting = weak.lock(); starting && !answer->givenUp) starting->start(started);
        });
    } else {
        manager->start(started);
    }
    // The start answers once the tunnel is connected or has ended, with why it ended.
    const bool done = dispatch::runMainUntil([&] { return answer->answered || stopped(); }, limit);
    if (!answer->answered && stopped()) {
        answer->givenUp = true;
        return std::string("stopped before the tunnel started");
    }
    if (answer->failure) return answer->failure;
    if (!done || !manager->status().isConnected()) return std::string("The tunnel did not connect in time.");
    watching_ = std::make_shared<bool>(true);
    checkSettings();
    return std::nullopt;
}

void CaptureSession::checkSettings() {
    const auto reload = settings_.preferences().reloadFromFile();
    const std::string file = settings_.preferences().file().string();
    if (reload.failure) {
        if (telling) telling("the settings file " + file + " does not read (" + *reload.failure + "); the running options stay");
    } else if (reload.changed) {
        if (telling) telling("the settings file " + file + " changed; the proxy takes its options");
        // As the settings screens announce a change.
        auto& center = ui::NotificationCenter::defaultCenter();
        for (const auto name : {updatedSettings, updatedRewrites, updatedProxyOptions}) center.post(std::string(name));
    }
    ui::MainQueue::shared().asyncAfter(settingsCheckInterval, [this, watching = std::weak_ptr<bool>(watching_)] {
        if (watching.lock()) checkSettings();
    });
}

std::optional<std::string> CaptureSession::stop(std::function<bool()> stopping) {
    if (stopped_) return std::nullopt;
    stopped_ = true;
    watching_.reset();
    auto manager = capture_->tunnelManager();
    const bool wasRunning = manager->status().isConnected() || manager->isStarting();
    // Everything the tunnel still holds comes in (the stop's flush), every batch goes into the document, then
    // the document is saved and closed; what could not be kept is said in the answer.
    std::optional<std::string> failure;
    bool closed = false;
    capture_->close(true, [&](std::optional<std::string> result) {
        failure = std::move(result);
        closed = true;
    });
    while (!closed) {
        dispatch::runMainUntil([&] { return closed || (stopping && stopping()); }, std::chrono::hours(1));
        // Asked again: the close does not wait for the rest of the take-in.
        if (!closed && stopping && stopping()) capture_->cutShort();
    }
    if (wasRunning) {
        dispatch::runMainUntil([&] { return !manager->status().isConnected() && !manager->isStarting() && manager->status().installed &&
                                            manager->status().installed->vpnStatus == ne::VPNStatus::disconnected; },
                               std::chrono::seconds(10));
    }
    return failure;
}

bool CaptureSession::projectIsEmpty() const {
    const auto& project = document_->project;
    return !project || (project->history.entries.empty() && project->websocketHistory().channels.empty());
}

std::string CaptureSession::line(const Entry& entry) {
    const auto& t = entry.transaction;
    std::string url = t.request.uri;
    // A path gets the scheme and the host; an absolute URL, a CONNECT's authority ("host:443") or "*" stands as
    // the request named it.
    if (url.empty() || url.starts_with('/')) {
        const bool defaultPort = (t.target.isSSL && t.target.port == 443) || (!t.target.isSSL && t.target.port == 80);
        url = std::string(t.target.isSSL ? "https://" : "http://") + t.target.host +
              (defaultPort ? "" : ":" + std::to_string(t.target.port)) + url;
    }
    std::string text = std::to_string(entry.number) + " " + t.request.method + " " + url;
    if (t.response && t.response->status == 0) {
        // The engine's record of an exchange whose client got no answer at all.
        text += " no response";
    } else if (t.response) {
        text += " " + std::to_string(t.response->status);
        text += " " + std::to_string(t.response->body.size().value_or(0)) + " bytes";
        if (entry.endedEarly()) text += ", ended early";
    }
    return text;
}

std::string CaptureSession::line(const LogItem& item) {
    const char* level = item.level == LogLevel::error ? "error" : item.level == LogLevel::info ? "info" : "debug";
    std::string text = std::string("[") + level + "] " + std::string(tarn::text(item.event));
    if (item.address) text += ": " + *item.address;
    return text;
}

std::filesystem::path CaptureSession::newProjectPath(const std::filesystem::path& directory) {
    auto candidate = directory / "Project.tarn";
    for (int n = 2; std::filesystem::exists(candidate); ++n) candidate = directory / ("Project " + std::to_string(n) + ".tarn");
    return candidate;
}

}  // namespace tarn
