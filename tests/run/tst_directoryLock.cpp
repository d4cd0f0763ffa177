// SPDX-License-Identifier: GPL-3.0-or-later
// One Run per directory: a second Run waits for the first, or fails at once when asked not to wait.

#include "run/directoryLock.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace pm;

namespace {

// A child process that takes the lock, tells the parent through a pipe, and holds it until killed.
class Holder {
public:
    // Returns in the parent only after the child has reported, so ready() is final once
    // construction ends. If the pipe can't be made, no child exists and ready() stays false.
    explicit Holder(const QString &dir)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            // Held by a local of a scope the child never leaves, so only the child's death ends
            // it.
            auto lock = DirectoryLock::acquire(dir, {});
            const char ok = lock ? '1' : '0';
            (void)!::write(fds[1], &ok, 1);
            // pause() returns after a handled signal, hence the loop. Leaving it would let the
            // child run on into the parent's test code.
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        char got = 0;
        // Blocks until the child writes its byte. With the parent's write end closed, a failed
        // fork or a child that dies early gives end of file, and so false, instead of a hang.
        m_ready = ::read(fds[0], &got, 1) == 1 && got == '1';
        ::close(fds[0]);
    }
    ~Holder() { release(); }
    bool ready() const { return m_ready; }
    void release()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            // Makes a second call do nothing: heldElsewhere() releases from a callback and the
            // destructor calls again. The waitpid() before it ensures the child has ended when
            // this returns.
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

} // namespace

class TestDirectoryLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freeDirectory();
    void heldElsewhere();
    void missingDirectory();
};

void TestDirectoryLock::freeDirectory()
{
    QTemporaryDir d;
    {
        auto first = DirectoryLock::acquire(d.path(), {});
        QVERIFY2(first && first->held(), qPrintable(first ? QString() : first.error().reason));
    }
    // The inner scope has destroyed the first lock by now; with wait false, this attempt needs the
    // directory free at once.
    QVERIFY(DirectoryLock::acquire(d.path(), {.started = {}, .cancelled = {}, .wait = false}));
}

void TestDirectoryLock::heldElsewhere()
{
    QTemporaryDir d;
    Holder other(d.path());
    QVERIFY(other.ready());
    const auto busy = DirectoryLock::acquire(d.path(), {.started = {}, .cancelled = {}, .wait = false});
    QVERIFY(!busy);
    QCOMPARE(busy.error().reason, QStringLiteral("another Run is working in %1").arg(d.path()));

    // A wait that is cancelled gives up; one that is not gets the lock once the other Run ends.
    int started = 0;
    int asked = 0;
    // The callback answers false twice and true on the third call, while started must have run
    // just once.
    const auto cancelled = DirectoryLock::acquire(
        d.path(), {.started = [&] { ++started; }, .cancelled = [&] { return ++asked > 2; }});
    QVERIFY(!cancelled);
    QCOMPARE(started, 1);
    QVERIFY(cancelled.error().reason.startsWith(QLatin1String("cancelled while waiting")));
    asked = 0;
    auto lock = DirectoryLock::acquire(d.path(),
                                       {.started = {},
                                        .cancelled =
                                            [&] {
                                                // Frees the directory from inside the wait, on the
                                                // third poll, and still answers false so that the
                                                // wait goes on to take the lock.
                                                if (++asked == 3)
                                                    other.release();
                                                return false;
                                            }});
    QVERIFY2(lock, qPrintable(lock ? QString() : lock.error().reason));
    QVERIFY(asked >= 3);
}

void TestDirectoryLock::missingDirectory()
{
    QTemporaryDir d;
    // filePath() only builds the path; nothing creates the directory.
    const auto missing = DirectoryLock::acquire(d.filePath("missing"), {});
    QVERIFY(!missing);
    QVERIFY(missing.error().reason.contains(QLatin1String("No such file or directory")));
}

QTEST_APPLESS_MAIN(TestDirectoryLock)
#include "tst_directoryLock.moc"
