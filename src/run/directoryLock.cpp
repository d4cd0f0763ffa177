/*
 * Takes an exclusive flock on a descriptor of the directory and hands it out as a move-only
 * object; closing that descriptor gives the lock back. A first attempt never blocks, so a held
 * lock can be refused at once. A caller that accepts waiting then either sleeps inside flock or,
 * when it supplied a cancel check, alternates attempts with short pauses.
 */
#include "run/directoryLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace pm {

namespace {

constexpr long kPollNs = 50L * 1000 * 1000; // how often a cancellable wait looks again

// nanosleep writes the time left back into ts, so a signal makes the loop sleep only the remainder
// instead of starting over.
void pause()
{
    timespec ts{0, kPollNs};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

} // namespace

DirectoryLock::~DirectoryLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the descriptor releases the lock
}

DirectoryLock::DirectoryLock(DirectoryLock &&other) noexcept : m_fd(other.m_fd)
{
    // -1 marks the source as empty, so its destructor does not close the descriptor that now
    // belongs here.
    other.m_fd = -1;
}

DirectoryLock &DirectoryLock::operator=(DirectoryLock &&other) noexcept
{
    // Without this test a self-move would close its own descriptor and drop the lock.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

std::optional<DirectoryLock> DirectoryLock::acquire(const QString &directory, const Waiting &waiting, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<DirectoryLock> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QByteArray native = QFile::encodeName(directory.isEmpty() ? QStringLiteral(".") : directory);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("cannot open %1: %2").arg(directory, QString::fromLocal8Bit(std::strerror(errno))));
    // From here the descriptor has an owner, so each failing return below closes it.
    DirectoryLock lock(fd);
    for (bool first = true;; first = false) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return lock;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return fail(QStringLiteral("cannot lock %1: %2").arg(directory, QString::fromLocal8Bit(std::strerror(errno))));
        if (!waiting.wait)
            return fail(QStringLiteral("another Run is working in %1").arg(directory));
        if (first && waiting.started)
            waiting.started();
        if (!waiting.cancelled) {
            // Nothing to ask while waiting: block until the other Run ends.
            while (::flock(fd, LOCK_EX) != 0) {
                if (errno != EINTR)
                    return fail(QStringLiteral("cannot lock %1: %2")
                                    .arg(directory, QString::fromLocal8Bit(std::strerror(errno))));
            }
            return lock;
        }
        // Asked after each failed attempt and before the pause, so a cancel is noticed roughly 50
        // ms later at most, plus the time the check takes.
        if (waiting.cancelled())
            return fail(QStringLiteral("cancelled while waiting for another Run on %1").arg(directory));
        pause();
    }
}

} // namespace pm
