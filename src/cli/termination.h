// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM, SIGINT and SIGHUP during a Run of the command line: the Run is cancelled as the window's
// Cancel cancels it (the files in hand are finished or dropped, nothing half-done is put in place,
// and the staged files are removed), its report is written, and then the process ends by that
// signal, as it would have without the handler.

namespace pm::cli {

// From now on these signals only note that the process is asked to end.
void catchTermination();
// Whether one of them arrived.
bool terminationRequested();
// Ends the process by the signal that arrived, with its default action.
[[noreturn]] void endByTermination();

} // namespace pm::cli
