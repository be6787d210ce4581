#pragma once
// `tarnwick` without a command: the app itself, drawn in a browser on loopback.
//
//   tarnwick [--ui-port N] [--no-browser]
//
// Launches the app's screens, serves them on 127.0.0.1 (a free port, or N), prints the page's address
// "http://127.0.0.1:PORT/#TOKEN" on a line of its own, opens it with xdg-open when a display exists (unless
// --no-browser), and runs until SIGINT or SIGTERM, when it closes the open documents, saving them.
// Exit status: 0 after a clean stop, 1 when the server cannot start, 2 for bad arguments.

namespace tarn {

int runApp(int argc, char** argv);

}  // namespace tarn
