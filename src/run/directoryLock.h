#pragma once
// One Run per directory at a time. A Run (an undo, and a dry run's reading too) holds an exclusive
// advisory lock on the chosen directory itself for its whole length: two windows, a window and
// the command line, or two scripts on one directory then take turns instead of interleaving their
// changes. The lock is flock(2) on the directory, so it needs no file of its own, works in a
// directory the Run may only read, and goes with the process however it ends.

#include <QString>
#include <functional>
#include <optional>

namespace pm {

class DirectoryLock {
public:
    DirectoryLock() = default;
    ~DirectoryLock();
    DirectoryLock(DirectoryLock &&other) noexcept;
    DirectoryLock &operator=(DirectoryLock &&other) noexcept;
    DirectoryLock(const DirectoryLock &) = delete;
    DirectoryLock &operator=(const DirectoryLock &) = delete;

    struct Waiting {
        // Called once when another Run holds the lock, before waiting for it.
        std::function<void()> started;
        // Asked while waiting; true gives up.
        std::function<bool()> cancelled;
        bool wait = true; // false: fail at once when the lock is held
    };

    // Takes the lock on `directory`. Fails with a reason: the directory cannot be opened, another
    // Run holds it and `wait` is false ("another Run is working in DIR"), or the wait was cancelled.
    static std::optional<DirectoryLock> acquire(const QString &directory, const Waiting &waiting, QString *error);

    bool held() const { return m_fd >= 0; }

private:
    explicit DirectoryLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace pm
