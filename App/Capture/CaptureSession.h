#pragma once
// The capture road without screens: opens (or creates) a project document, starts the tunnel with the
// settings' options, takes every poll into the document, and prints one line per completed exchange and per
// log item. While it runs, edits of the settings file reach the tunnel. Stopping polls once more, stops the
// tunnel and saves. Main thread.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "App/Capture/DocumentCapture.h"

namespace tarn {

class CaptureSession {
public:
    // Creates the package when nothing is at the path; throws the document's error when what is there does not
    // open (it is never overwritten), and refuses a package that cannot be written, before anything is captured.
    CaptureSession(Settings& settings, const std::filesystem::path& package);
    ~CaptureSession();

    std::function<void(const std::string&)> printing;
    // What the person should know that is not a capture: the settings file changed, or does not read; a write
    // that failed (an autosave, a body's copy into the project, a body file the disk refused).
    std::function<void(const std::string&)> telling;
    // How many bodies the engine could not write whole (the disk refused them); their records say so.
    std::size_t refusedBodies() const { return refusedBodies_; }
    // How often a running capture looks at the settings file. An edited file is read again and its options go to
    // the tunnel as the settings screens send them; one that does not read keeps the running options.
    double settingsCheckInterval = 1.0;

    // Installs the configuration when needed, starts the tunnel and waits until it is connected; the failure's
    // description otherwise ("127.0.0.1:8080 is already in use"). Runs the main loop meanwhile: the top level of
    // a tool only. Once `stopping` holds, the start is given up at once (the tunnel is not waited for; `stop`
    // ends it) and answers so.
    std::optional<std::string> start(std::chrono::milliseconds limit = std::chrono::seconds(20),
                                     std::function<bool()> stopping = {});
    // Whether the project holds nothing: no exchange, no WebSocket channel.
    bool projectIsEmpty() const;
    // Takes everything the tunnel still holds, stops it (or a start under way), saves and closes the document.
    // Answers the failure of the final save, if it failed (the package then holds what was saved before), and
    // what captured could not be kept. Once only. Runs the main loop until the close completes: the top level
    // of a tool only; `stopping` holding again meanwhile closes without waiting for the take-in.
    std::optional<std::string> stop(std::function<bool()> stopping = {});

    DocumentCapture& capture() { return *capture_; }
    const std::shared_ptr<Document>& document() const { return document_; }

    // "12 GET http://host:8080/path 200 1,234 bytes" (the status and size when a response is there; a CONNECT
    // names its authority: "13 CONNECT host:443 200 0 bytes");
    // "..., ended early" for a response that broke off, "... no response" when the client got none.
    static std::string line(const Entry& entry);
    // "[error] Failed to proxy HTTP channel: 127.0.0.1:80: no response: ..." (the event, then what it concerns)
    static std::string line(const LogItem& item);
    // "Project.tarn", else "Project 2.tarn", ... : the first name free in the directory.
    static std::filesystem::path newProjectPath(const std::filesystem::path& directory);

private:
    // Reads the settings file again when it changed, and goes on checking while the capture runs.
    void checkSettings();

    Settings& settings_;
    // Alive while the settings are watched; the checks hold it weakly.
    std::shared_ptr<bool> watching_;
    std::shared_ptr<Document> document_;
    std::shared_ptr<DocumentCapture> capture_;
    bool stopped_ = false;
    std::size_t refusedBodies_ = 0;
};

}  // namespace tarn
