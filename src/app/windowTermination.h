// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window asked to end by SIGTERM, SIGINT or SIGHUP: the signal handler only notes it and
// writes to a pipe, and the event loop, watching that pipe, has the window cancel what is under
// way without asking, close once it has ended, and leave the event loop. The caller then ends the
// process by that signal (endByTermination), after the window is gone.

namespace pm {

class MainWindow;

// Runs the event loop for `window` with those signals handled as above; returns the loop's exit
// status.
int execHandlingTermination(MainWindow &window);

} // namespace pm
