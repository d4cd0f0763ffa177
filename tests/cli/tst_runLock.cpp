// SPDX-License-Identifier: GPL-3.0-or-later
// One Run per directory from the command line: a second Run waits for the first and says so, or
// with --no-wait fails at once and changes nothing.

#include "fixtures.h"
#include "otherRun.h"

#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {


QStringList convertArgs(const fx::Dir &d, const QStringList &more = {})
{
    return QStringList{QStringLiteral("convert"), d.path(), QStringLiteral("--to"), QStringLiteral("500")} + more;
}

} // namespace

class TestRunLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noWaitFailsAtOnce();
    void waitsForTheOtherRun();
    void undoWaitingEndsOnSigterm();
};

void TestRunLock::noWaitFailsAtOnce()
{
    fx::Dir d;
    d.put("Lead.5xe", fx::familyFile(pm::FileKind::Preset, fx::X5, 1));
    const auto before = d.snapshot();
    fx::OtherRun other(d.path());
    QVERIFY(other.ready());
    QProcess p;
    p.start(QStringLiteral(PATCHMORPH_CLI_PATH), convertArgs(d, {QStringLiteral("--no-wait")}));
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(p.readAllStandardError().contains("another Run is working in"), "no reason given");
    QCOMPARE(d.snapshot(), before);
}

void TestRunLock::waitsForTheOtherRun()
{
    fx::Dir d;
    d.put("Lead.5xe", fx::familyFile(pm::FileKind::Preset, fx::X5, 1));
    fx::OtherRun other(d.path());
    QVERIFY(other.ready());
    QProcess p;
    p.start(QStringLiteral(PATCHMORPH_CLI_PATH), convertArgs(d));
    QVERIFY(p.waitForStarted());
    // The second Run says it waits, and changes nothing while the other one holds the directory.
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += p.readAllStandardError()).contains("waiting for another Run on"), 20000);
    QVERIFY(said.contains(QFile::encodeName(d.path())));
    QVERIFY(d.has("Lead.5xe"));
    other.release();
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(d.has("Lead.h5e") && !d.has("Lead.5xe"));
}

// An undo waiting for the lock and asked to end gives the wait up, ends by the signal and leaves
// the Run it would have undone in place.
void TestRunLock::undoWaitingEndsOnSigterm()
{
    fx::Dir d;
    d.put("Lead.5xe", fx::familyFile(pm::FileKind::Preset, fx::X5, 1));
    QProcess convert;
    convert.start(QStringLiteral(PATCHMORPH_CLI_PATH), convertArgs(d));
    QVERIFY(convert.waitForFinished(30000));
    QCOMPARE(convert.exitCode(), 0);
    const auto converted = d.snapshot();
    fx::OtherRun other(d.path());
    QVERIFY(other.ready());
    QProcess p;
    p.start(QStringLiteral(PATCHMORPH_CLI_PATH), {QStringLiteral("undo"), d.path()});
    QVERIFY(p.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += p.readAllStandardError()).contains("waiting for another Run on"), 20000);
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit); // ended by the signal
    const QByteArray out = p.readAllStandardOutput();
    QVERIFY2(out.startsWith("Not run: "), out.constData()); // having said why, not killed mid-wait
    other.release();
    QCOMPARE(d.snapshot(), converted);
}

QTEST_GUILESS_MAIN(TestRunLock)
#include "tst_runLock.moc"
