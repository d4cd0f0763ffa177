// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One Run per directory at a time. A Run (an undo, and a dry run's reading too) holds an exclusive
// advisory lock on the chosen directory itself for its whole length: two windows, a window and
// the command line, or two scripts on one directory then take turns instead of interleaving their
// changes. The lock is flock(2) on the directory, so it needs no file of its own, works in a
// directory the Run may only read, and goes with the process however it ends.

#include "fs/platform.h"
#include "fs/result.h"

#include <QString>
#include <functional>

namespace pm {

class DirectoryLock {
public:
    struct Waiting {
        // Called once when another Run holds the lock, before waiting for it.
        std::function<void()> started;
        // Asked while waiting; true gives up.
        std::function<bool()> cancelled;
        bool wait = true; // false: fail at once when the lock is held
    };

    // Takes the lock on `directory`. Fails with a reason: the directory cannot be opened, another
    // Run holds it and `wait` is false ("another Run is working in DIR"), or the wait was cancelled.
    static Result<DirectoryLock> acquire(const QString &directory, const Waiting &waiting);

    bool held() const { return m_directory.isOpen(); }

private:
    explicit DirectoryLock(platform::FileDescriptor directory)
        : m_directory(std::move(directory))
    {
    }
    platform::FileDescriptor m_directory; // closing it releases the lock
};

} // namespace pm
