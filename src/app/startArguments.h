// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's own command line: `patchmorph [DIR | FILE]`, --help and --version. A file stands for
// the directory that holds it, so that a file manager's "Open with" opens the window there.

#include <QString>
#include <QStringList>

namespace pm {

struct StartRequest {
    enum class Action {
        OpenWindow, // on `directory`, or on the window's own start directory when it is empty
        PrintHelp,  // `text` to standard output, exit status 0
        PrintVersion,
        UsageError, // `text` to standard error, exit status 2
    };
    Action action = Action::OpenWindow;
    QString directory; // absolute and clean
    QString file;      // the file given, absolute and clean; empty for a directory
    QString text;
};

// The arguments without the window toolkit's own options (-platform NAME, -style=NAME, -reverse,
// ... with one dash or two), as the application object will leave them. Read before the toolkit
// starts, they answer help, version and usage errors without a display. Stops at "--".
QStringList withoutToolkitOptions(const QStringList &arguments);

// Reads the arguments as the application object left them (program name first, the toolkit's own
// options already taken out). Paths are resolved against the working directory.
StartRequest readStartArguments(const QStringList &arguments);

} // namespace pm
