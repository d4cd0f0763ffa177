// SPDX-License-Identifier: GPL-3.0-or-later
// One Run per directory: a second Run waits for the first, or fails at once when asked not to wait.

#include "fs/directoryLock.h"
#include "otherRun.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace pm;

namespace {

} // namespace

// Checks the directory lock from three sides: a free directory, one held by another Run, and one
// that does not exist. The held case moves in order from refusal to a cancelled wait to success,
// because the other Run must keep its lock until the last step releases it.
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
    // The inner scope has ended, so its lock must be gone by now; with wait off, a leftover one
    // would fail here at once.
    QVERIFY(DirectoryLock::acquire(d.path(), {.started = {}, .cancelled = {}, .wait = false}));
}

void TestDirectoryLock::heldElsewhere()
{
    QTemporaryDir d;
    fx::OtherRun other(d.path());
    QVERIFY(other.ready());
    const auto busy = DirectoryLock::acquire(d.path(), {.started = {}, .cancelled = {}, .wait = false});
    QVERIFY(!busy);
    QCOMPARE(busy.error().reason, QStringLiteral("another Run is working in %1").arg(d.path()));

    // A wait that is cancelled gives up; one that is not gets the lock once the other Run ends.
    int started = 0;
    int asked = 0;
    // The count goes 1, 2, 3 and the third poll cancels, while started must still have run just
    // once.
    const auto cancelled =
        DirectoryLock::acquire(d.path(), {.started = [&] { ++started; }, .cancelled = [&] { return ++asked > 2; }});
    QVERIFY(!cancelled);
    QCOMPARE(started, 1);
    QVERIFY(cancelled.error().reason.startsWith(QLatin1String("cancelled while waiting")));
    // Without this reset the count would already be past 3, so the release below would never fire
    // and the wait would not end.
    asked = 0;
    auto lock = DirectoryLock::acquire(d.path(), {.started = {}, .cancelled = [&] {
                                                      if (++asked == 3)
                                                          other.release();
                                                      return false;
                                                  }});
    QVERIFY2(lock, qPrintable(lock ? QString() : lock.error().reason));
    // Shows that the lock came only after the release on the third poll.
    QVERIFY(asked >= 3);
}

void TestDirectoryLock::missingDirectory()
{
    QTemporaryDir d;
    const auto missing = DirectoryLock::acquire(d.filePath("missing"), {});
    QVERIFY(!missing);
    QVERIFY(missing.error().reason.contains(QLatin1String("No such file or directory")));
}

QTEST_APPLESS_MAIN(TestDirectoryLock)
#include "tst_directoryLock.moc"
