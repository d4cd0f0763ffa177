// SPDX-License-Identifier: GPL-3.0-or-later
// Patchmorph's window: the application object from the command line, one main window (on the
// directory the command line names, if any), and the event loop, which ends when the last window
// closes. --help, --version and usage errors are answered without a display. Asked to end by
// SIGTERM, SIGINT or SIGHUP, the window cancels what is under way, and once it has ended the
// program ends by that signal.

#include "app/mainWindow.h"
#include "app/startArguments.h"
#include "app/windowTermination.h"
#include "process/termination.h"

#include <QApplication>

#include <cstdio>

namespace {

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Patchmorph"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PATCHMORPH_VERSION));
}

// Prints a text request; the exit status for it.
int printRequest(const pm::StartRequest &request)
{
    const bool error = request.action == pm::StartRequest::Action::UsageError;
    std::fputs(request.text.toLocal8Bit().constData(), error ? stderr : stdout);
    return error ? 2 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    {
        // Help, version and usage errors open no window, so they are answered before the window
        // toolkit, which needs a display, is started.
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        const pm::StartRequest early = pm::readStartArguments(pm::withoutToolkitOptions(arguments));
        if (early.action != pm::StartRequest::Action::OpenWindow)
            return printRequest(early);
    }

    QApplication app(argc, argv);
    nameApplication();
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Patchmorph"));

    const pm::StartRequest request = pm::readStartArguments(QCoreApplication::arguments());
    if (request.action != pm::StartRequest::Action::OpenWindow)
        return printRequest(request);

    int status = 0;
    {
        pm::MainWindow window;
        if (!request.directory.isEmpty())
            window.openDirectory(request.directory);
        window.show();
        // A file opens the library with that file's presets selected.
        if (!request.file.isEmpty())
            window.showInLibrary(request.file);
        status = pm::execHandlingTermination(window);
    }
    if (pm::terminationRequested())
        pm::endByTermination();
    return status;
}
