// SPDX-License-Identifier: GPL-3.0-or-later
#include "kill_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <optional>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace rel {

// Runs the CLI as a child, follows its work through inotify and sends SIGKILL once a KillPoint is
// reached. DirectoryWatch turns events into four counters that only grow, and runAndKill()
// compares one of them, or the clock, with the point after each short poll. runWatched() takes the
// same path with a point set beyond the time limit. The watch has to exist before the child
// starts, or the first events would be lost.
QString KillPoint::describe() const
{
    switch (trigger) {
    case Trigger::Time:
        return QString::asprintf("at %.3f s", seconds);
    case Trigger::Placed:
        return QStringLiteral("after name %1 put in place").arg(count);
    case Trigger::Removed:
        return QStringLiteral("after name %1 taken out").arg(count);
    case Trigger::Changed:
        return QStringLiteral("after %1 names changed").arg(count);
    case Trigger::BackupEntry:
        return QStringLiteral("after entry %1 made in backup/").arg(count);
    case Trigger::BackupPlaced:
        return QStringLiteral("after copy %1 put in place in backup/").arg(count);
    }
    return {};
}

// Non-blocking, so that the read loop in poll() ends when the queue is empty; close-on-exec, so
// that the child does not inherit the descriptor.
DirectoryWatch::DirectoryWatch(const QString &dir)
    : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , m_backupPath(dir + QStringLiteral("/backup"))
{
    if (m_fd < 0)
        return;
    m_dirWatch = inotify_add_watch(m_fd, QFile::encodeName(dir).constData(),
                                   IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE);
    // Checked after the directory watch is in place: a backup/ made in between is found here or by
    // its event, and watchBackup() ignores a second call.
    if (QFileInfo::exists(m_backupPath))
        watchBackup();
}

DirectoryWatch::~DirectoryWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void DirectoryWatch::watchBackup()
{
    if (m_backupWatch >= 0)
        return;
    // The watch comes before the listing, so a name made between the two is not missed.
    m_backupWatch = inotify_add_watch(m_fd, QFile::encodeName(m_backupPath).constData(), IN_CREATE | IN_MOVED_TO);
    // What was made before the watch began.
    for (const QString &name :
         QDir(m_backupPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        ++m_backupEntries;
        m_backupPlaced += name.startsWith(QLatin1Char('.')) ? 0 : 1;
    }
}

void DirectoryWatch::poll(int ms)
{
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
        return;
    // The events are read in place through a cast, so the buffer needs their alignment.
    alignas(inotify_event) char buf[65536];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n <= 0)
            return;
        for (ssize_t off = 0; off < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buf + off);
            // Events vary in length: a 16-byte header plus a padded name, so a name field of 16
            // bytes moves the offset by 32. It advances before any continue, or the loop would
            // stall.
            off += ssize_t(sizeof(inotify_event) + e->len);
            // Events without a name, such as a queue overflow or a dropped watch, count for
            // nothing.
            if (e->len == 0)
                continue;
            const bool visible = e->name[0] != '.';
            const bool isDir = (e->mask & IN_ISDIR) != 0;
            if (e->wd == m_dirWatch) {
                if (isDir) {
                    if ((e->mask & (IN_CREATE | IN_MOVED_TO)) && qstrcmp(e->name, "backup") == 0)
                        watchBackup();
                } else if (visible && (e->mask & (IN_CREATE | IN_MOVED_TO))) {
                    // Renaming ".tmp" to "Lead.h5e" adds one here and nothing to the removed
                    // names, because the hidden half is ignored. Renaming one visible name to
                    // another adds one to both.
                    ++m_placed;
                } else if (visible && (e->mask & (IN_DELETE | IN_MOVED_FROM))) {
                    ++m_removed;
                }
            } else if (e->wd == m_backupWatch && !isDir && (e->mask & (IN_CREATE | IN_MOVED_TO))) {
                // A hidden temporary renamed into place makes two entries but only one placed
                // name.
                ++m_backupEntries;
                m_backupPlaced += visible ? 1 : 0;
            }
        }
    }
}

int DirectoryWatch::count(KillPoint::Trigger t) const
{
    switch (t) {
    case KillPoint::Trigger::Time:
        return 0;
    case KillPoint::Trigger::Placed:
        return m_placed;
    case KillPoint::Trigger::Removed:
        return m_removed;
    case KillPoint::Trigger::Changed:
        return m_placed + m_removed;
    case KillPoint::Trigger::BackupEntry:
        return m_backupEntries;
    case KillPoint::Trigger::BackupPlaced:
        return m_backupPlaced;
    }
    return 0;
}

KillOutcome runAndKill(const QStringList &args, const QString &dir, const KillPoint &point, double limitSeconds,
                       DirectoryWatch *given)
{
    KillOutcome k;
    std::optional<DirectoryWatch> own;
    if (!given)
        own.emplace(dir);
    DirectoryWatch &watch = given ? *given : *own;
    fx::Child child;
    // An unusable watch stops the trial before the child is started, and the outcome keeps started
    // false.
    if (!watch.valid() || !child.start(args)) {
        k.when = QStringLiteral("could not start");
        return k;
    }
    k.started = true;
    const double started = fx::monotonicSeconds();
    for (;;) {
        watch.poll(1);
        const double now = fx::monotonicSeconds() - started;
        // One poll can bring several events and step past the count, hence >= and not equality.
        const bool due = point.trigger == KillPoint::Trigger::Time ? now >= point.seconds
                                                                   : watch.count(point.trigger) >= point.count;
        if (due || now > limitSeconds || child.hasEnded())
            break;
    }
    // Takes in the events still queued, such as the last ones of a child that has just ended.
    watch.poll(0);
    k.at = fx::monotonicSeconds() - started;
    child.kill(SIGKILL);
    k.result = child.wait();
    // Judged by how the child ended, so one that finished before the signal does not count as
    // killed.
    k.killed = k.result.signal == SIGKILL;
    k.when = point.trigger == KillPoint::Trigger::Time ? point.describe()
                                                       : point.describe() + QString::asprintf(" (%.3f s)", k.at);
    return k;
}

fx::ChildResult runWatched(const QStringList &args, DirectoryWatch &watch, double limitSeconds)
{
    KillPoint never;
    // With a limit of 120 the point lies at 121 s, so the limit stops the child first.
    never.seconds = limitSeconds + 1;
    KillOutcome k = runAndKill(args, QString(), never, limitSeconds, &watch);
    k.result.timedOut = k.killed; // stopped by the limit, not ended
    return k.result;
}

} // namespace rel
