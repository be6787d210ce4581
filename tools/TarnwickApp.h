#pragma once
// `tarnwick` without a command: the app itself, drawn in a browser on loopback.
//
//   tarnwick [--ui-port N] [--no-browser]
//   tarnwick --help
//
// Launches the app's screens, serves them on 127.0.0.1 (a free port, or N), prints the page's address
// "http://127.0.0.1:PORT/#TOKEN" on a line of its own, opens it with xdg-open when a display exists (unless
// --no-browser), and runs until SIGINT, SIGTERM or SIGHUP (a closed terminal), when it closes the open documents, saving them.
// Exit status: 0 after a clean stop (and after --help), 1 when the server cannot start, 2 for bad arguments
// (an unknown option, a missing or bad port), with the usage.

#include <string>

namespace tarn {

int runApp(int argc, char** argv);

// The usage of both commands on standard error after "tarnwick: PROBLEM"; answers 2, the status of bad
// arguments.
int usage(const std::string& problem);
// The usage with what each part does, on standard output; answers 0.
int help();
// Reads the settings suite (the process's one Settings); when it cannot be read, says so naming its file on
// standard error and answers false.
bool readSettings();
// Registers the tunnel's provider. TARNWICK_TUNNEL_QUEUE=N bounds its queue of events between two polls at N
// events (tests make it small, so that a burst is far larger than it); by default the tunnel's own bound.
void registerTunnelProvider();

}  // namespace tarn
