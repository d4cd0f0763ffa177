// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM, SIGINT and SIGHUP during a Run, for both front ends: the handler only notes the signal
// (and wakes an event loop through a pipe), the Run is cancelled as the window's Cancel cancels it
// (the files in hand are finished or dropped, nothing half-done is put in place, and the staged
// files are removed), and once it has ended the process ends by that signal, as it would have
// without the handler.

namespace pm {

// From now on these signals only note that the process is asked to end. Calling it again changes
// nothing.
void catchTermination();
// Whether one of them arrived.
bool terminationRequested();
// A descriptor that becomes readable when one of them arrives, for an event loop to watch (the
// read end of a pipe the handler writes to); -1 before catchTermination, or if no pipe could be
// made. Reading it empty with drainTermination() leaves terminationRequested() as it is.
int terminationDescriptor();
void drainTermination();
// Ends the process by the signal that arrived, with its default action.
[[noreturn]] void endByTermination();

} // namespace pm
