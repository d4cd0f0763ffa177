// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowTermination.h"

#include "app/mainWindow.h"
#include "process/termination.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

namespace pm {

namespace {

constexpr int kPollMs = 200;

} // namespace

int execHandlingTermination(MainWindow &window)
{
    catchTermination();
    const auto terminate = [&window] {
        drainTermination();
        // Every window of the program goes, not only the last one: leave the loop outright.
        window.endForTermination([] { QCoreApplication::exit(0); });
    };
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer poll;
    if (const int fd = terminationDescriptor(); fd >= 0) {
        notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &window, terminate);
    } else {
        // No pipe could be made: look at the flag now and then instead.
        QObject::connect(&poll, &QTimer::timeout, &window, [terminate] {
            if (terminationRequested())
                terminate();
        });
        poll.start(kPollMs);
    }
    // A signal that came before the loop runs still wakes the notifier: the pipe holds its byte.
    return QApplication::exec();
}

} // namespace pm
