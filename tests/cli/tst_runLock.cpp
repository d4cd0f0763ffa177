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

QTEST_GUILESS_MAIN(TestRunLock)
#include "tst_runLock.moc"
