// SPDX-License-Identifier: GPL-3.0-or-later
// What a Run does before its steps: a directory it cannot work in, or one another Run holds, is a
// failure that changes nothing, never a Run over no files.

#include "run/execute.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace pm;

namespace {

RunPlan convertAll()
{
    RunPlan plan;
    plan.target = DeviceVariant::Hd500;
    plan.conversions = {Conversion{DeviceVariant::Hd500X, {true, true, true}}};
    return plan;
}

} // namespace

class TestExecute : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unusableDirectory_data();
    void unusableDirectory();
    void directoryHeldByAnotherRun();
};

void TestExecute::unusableDirectory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("status");
    QTest::newRow("missing") << "missing" << "No such directory: %1";
    QTest::newRow("a file") << "file.5xe" << "No such directory: %1";
    QTest::newRow("below a file") << "file.5xe/sub" << "No such directory: %1";
    if (::geteuid() != 0)
        QTest::newRow("unreadable") << "locked" << "Cannot read directory: %1";
}

void TestExecute::unusableDirectory()
{
    QFETCH(QString, name);
    QFETCH(QString, status);
    QTemporaryDir d;
    QFile f(d.filePath("file.5xe"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(QDir(d.path()).mkdir("locked"));
    QFile::setPermissions(d.filePath("locked"), QFileDevice::Permissions());
    const QString path = d.filePath(name);
    const RunReport r = execute(convertAll(), path);
    QFile::setPermissions(d.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(r.statusText, status.arg(path));
    QCOMPARE(r.failures.size(), 1);
    QCOMPARE(r.failures.first().path, path);
    QVERIFY(r.written.isEmpty() && r.backedUp.isEmpty());
}

void TestExecute::directoryHeldByAnotherRun()
{
    QTemporaryDir d;
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t child = ::fork();
    if (child == 0) {
        auto lock = DirectoryLock::acquire(d.path(), {});
        (void)!::write(ready[1], "1", 1);
        for (;;)
            ::pause();
    }
    char got = 0;
    QCOMPARE(::read(ready[0], &got, 1), ssize_t(1));
    RunOptions o;
    o.lockWaiting.wait = false;
    const RunReport r = execute(convertAll(), d.path(), o);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    QCOMPARE(r.statusText, QStringLiteral("Not run: another Run is working in %1.").arg(d.path()));
    QCOMPARE(r.failures.size(), 1);
}

QTEST_APPLESS_MAIN(TestExecute)
#include "tst_execute.moc"
