#pragma once
// The app's side of the browser interface, on the main thread: it owns the loopback server, sends each open page
// the window's tree and then, after turns of the main queue that changed something, one patch per frame (a
// page that has not yet applied the last patch gets the next one when it has, so patches coalesce to the
// page's own frame rate), and carries the page's actions, window size and light or dark preference into the
// interface layer as the user's actions. What the page sends is taken before other work waiting for the main
// thread, and the patch that answers it goes in the same turn, without waiting out the frame interval.
//
// Main thread only, but for the server's thread, which hands everything over through dispatch::asyncOnMainFirst.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/Window.h"
#include "Platform/WebUI/Server.h"

namespace webui {

class Host {
public:
    struct Options {
        ServerOptions server;
        // Shortest time between two patches to one page.
        std::chrono::milliseconds frameInterval{16};
        // Shortest time between two patches of what the app changed on its own (rows captured), once what the
        // person did and what followed from it are drawn: a page drawing a patch takes in the next click only
        // after it.
        std::chrono::milliseconds backgroundInterval{50};
    };
    // What the host has sent, for benchmarks.
    struct Statistics {
        std::uint64_t patches = 0;
        std::uint64_t patchBytes = 0;  // of the patches and resets written out by the last frame
        std::uint64_t resets = 0;
        std::uint64_t actions = 0;
        double snapshotSeconds = 0;  // time the main queue spent taking snapshots and working out patches
        double snapshotCPUSeconds = 0;  // the main thread's CPU time in them (wall time counts pre-emption too)
        std::uint64_t frames = 0;    // snapshots taken for the page
        std::uint64_t encodedNodes = 0;  // nodes the frames encoded
        // Turns of the main loop that did work (the queue, the main context, a frame), the longest of them and
        // those that took more than 50 ms.
        std::uint64_t turns = 0;
        std::uint64_t longTurns = 0;
        double longestTurnSeconds = 0;
    };

    explicit Host(Options options);
    Host() : Host(Options{}) {}
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The window drawn; by default the application's key window.
    void setWindow(std::shared_ptr<ui::Window> window);
    ui::Window* window() const;

    // Binds the server (throws std::system_error when it cannot).
    void start();
    void stop();
    std::string url() const;
    std::uint16_t port() const;
    const std::string& token() const;

    // Main thread, once per turn of the main loop: sends the pages what changed, at most once per frame.
    void frame();
    // Something may have changed that the main queue's count does not show.
    void setNeedsFrame();
    std::size_t clientCount() const;
    const Statistics& statistics() const;
    // The longest busy turn of the main loop since the last call (in seconds), for benchmarks that watch it.
    double takeLongestTurn();

    // Where the time of each action went, for benchmarks: when the server's thread read it, the main queue took
    // it and performed it, the frame that answered it started and ended, and the server's thread wrote that
    // frame out (milliseconds since the epoch). Kept only after `recordActionTimes()`.
    struct ActionTimes {
        std::int64_t seq = 0;
        double arrived = 0, taken = 0, performed = 0, frameStarted = 0, frameEnded = 0, written = 0;
    };
    void recordActionTimes();
    // The actions answered and written out since the last call.
    std::vector<ActionTimes> takeActionTimes();

    // Runs the main loop (dispatch's main queue, the main context and the frames) until `stop` holds.
    void runMainLoop(const std::function<bool()>& stop);

private:
    class Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace webui
