// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Another process holding a directory's Run lock until release(), for the tests of one Run per
// directory. Header only: only the tests that link the Run layer include it.

#include "run/directoryLock.h"

#include <QString>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace fx {

class OtherRun {
public:
    explicit OtherRun(const QString &dir)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            auto lock = pm::DirectoryLock::acquire(dir, {});
            const char ok = lock ? '1' : '0';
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
