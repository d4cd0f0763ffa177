// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Another process holding a directory's Run lock until release(), for the tests of one Run per
// directory: it takes the lock as a Run does (an exclusive flock on the directory). The child of
// fork() in a process with threads calls nothing that allocates (another thread may have held the
// allocator's lock at the fork, and the child would wait for it forever): the path is encoded
// before, and the child only opens, locks, writes and waits.

#include <QFile>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fx {

class OtherRun {
public:
    explicit OtherRun(const QString &dir)
    {
        const QByteArray path = QFile::encodeName(dir);
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
            (void)!::write(fds[1], &ok, 1);
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        char got = 0;
        m_ready = ::read(fds[0], &got, 1) == 1 && got == '1';
        ::close(fds[0]);
    }
    ~OtherRun() { release(); }
    OtherRun(const OtherRun &) = delete;
    OtherRun &operator=(const OtherRun &) = delete;

    // Whether the other process holds the lock.
    bool ready() const { return m_ready; }
    void release()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

} // namespace fx
