// SPDX-License-Identifier: GPL-3.0-or-later
#include "fs/directoryLock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <thread>

namespace pm {

namespace {

// Takes an exclusive lock on an opened directory and returns it in a DirectoryLock, whose
// descriptor keeps it. The first try never blocks; if the lock is held, Waiting decides whether to
// fail, block or poll until cancelled.
constexpr std::chrono::milliseconds kPoll{50}; // how often a cancellable wait looks again

Error lockError(const QString &directory, const Error &error)
{
    return error.prefixed(QStringLiteral("cannot lock %1: ").arg(directory));
}

} // namespace

Result<DirectoryLock> DirectoryLock::acquire(const QString &directory, const Waiting &waiting)
{
    Result<platform::FileDescriptor> fd =
        platform::open(platform::at(directory.isEmpty() ? QStringLiteral(".") : directory), O_RDONLY | O_DIRECTORY);
    if (!fd)
        return fd.error().prefixed(QStringLiteral("cannot open %1: ").arg(directory));
    DirectoryLock lock(std::move(*fd));
    for (bool first = true;; first = false) {
        const Result<void> locked = platform::lockExclusive(lock.m_directory, false);
        if (locked)
            return lock;
        // Only EWOULDBLOCK means another holder; waiting would not cure any other error.
        if (locked.error().code != EWOULDBLOCK)
            return lockError(directory, locked.error());
        if (!waiting.wait)
            return Error{QStringLiteral("another Run is working in %1").arg(directory), EWOULDBLOCK};
        // `first` keeps this to one call however many polls follow.
        if (first && waiting.started)
            waiting.started();
        if (!waiting.cancelled) {
            // Nothing to ask while waiting: block until the other Run ends.
            if (const Result<void> waited = platform::lockExclusive(lock.m_directory, true); !waited)
                return lockError(directory, waited.error());
            return lock;
        }
        // The lock was tried just before, so one that came free during the sleep wins over a
        // cancel.
        if (waiting.cancelled())
            return Error{QStringLiteral("cancelled while waiting for another Run on %1").arg(directory)};
        std::this_thread::sleep_for(kPoll);
    }
}

} // namespace pm
