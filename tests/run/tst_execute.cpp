// SPDX-License-Identifier: GPL-3.0-or-later
// What a Run does before its steps and around them: a directory it cannot work in, or one another
// Run holds, is a failure that changes nothing, never a Run over no files; the temporary files a
// killed Run left are removed; backup/ as a link is never used; names too long for the file system.

#include "fixtures.h"
#include "otherRun.h"
#include "reportText.h"
#include "run/execute.h"
#include "run/undo.h"

#include <QDir>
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

// HD 500X presets converted on the HD 500 tab with backups, then the HD 500 presets edited
// (Mic 1 to 6) with backups.
RunPlan convertAndEdit()
{
    RunPlan plan = convertAll();
    plan.backup.converted = {true, true, true};
    plan.backup.edited = {true, true, true};
    plan.editKinds = {true, false, false};
    plan.edit.mic1 = std::uint8_t(6);
    return plan;
}

QStringList entries(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

class TestExecute : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unusableDirectory_data();
    void unusableDirectory();
    void directoryHeldByAnotherRun();
    void leftoversOfAKilledRunAreRemoved_data();
    void leftoversOfAKilledRunAreRemoved();
    void journalsAreNeverReachedThroughALink_data();
    void journalsAreNeverReachedThroughALink();
    void backupAsALinkIsNotUsed_data();
    void backupAsALinkIsNotUsed();
    void namesNearTheLimit();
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
    fx::OtherRun other(d.path());
    QVERIFY(other.ready());
    RunOptions o;
    o.lockWaiting.wait = false;
    const RunReport r = execute(convertAll(), d.path(), o);
    other.release();
    QCOMPARE(r.statusText, QStringLiteral("Not run: another Run is working in %1.").arg(d.path()));
    QCOMPARE(r.failures.size(), 1);
}

void TestExecute::leftoversOfAKilledRunAreRemoved_data()
{
    QTest::addColumn<bool>("dryRun");
    QTest::newRow("real") << false;
    QTest::newRow("dry run: nothing is removed") << true;
}

void TestExecute::leftoversOfAKilledRunAreRemoved()
{
    QFETCH(bool, dryRun);
    fx::Dir d;
    QVERIFY(QDir(d.path()).mkdir("backup"));
    const QStringList temporary{".pm-a1B2c3D4e5F6", ".Lead.h5e.pm-a1B2c3D4"}; // today's and earlier names
    // The user's own hidden files, and names that only look alike.
    const QStringList users{".pm-short", ".pm-a1B2c3D4e5F6x", ".pm-a1B2c3D4e5_6", ".Lead.h5e.pm-a1B2", ".notes"};
    for (const QString &n : temporary + users) {
        d.put(n, "x");
        d.put("backup/" + n, "x");
    }
    QVERIFY(QDir(d.path()).mkdir(".pm-z1Y2x3W4v5U6")); // a directory of that name is not a file of ours
    d.put("Lead.h5e", fx::familyFile(FileKind::Preset, DeviceVariant::Hd500, 1));
    RunPlan plan = convertAndEdit();
    plan.dryRun = dryRun;
    const RunReport r = execute(plan, d.path());
    QVERIFY(r.failures.isEmpty());
    QStringList expected = dryRun ? temporary + users : users;
    expected << ".pm-z1Y2x3W4v5U6" << "Lead.h5e" << "backup";
    if (!dryRun)
        expected << ".patchmorph"; // the Run's journal
    expected.sort();
    QCOMPARE(entries(d.path()), expected);
    QStringList inBackup = dryRun ? temporary + users : users;
    if (!dryRun)
        inBackup << "Lead.h5e";
    inBackup.sort();
    QCOMPARE(entries(d.file("backup")), inBackup);
}

void TestExecute::journalsAreNeverReachedThroughALink_data()
{
    QTest::addColumn<QString>("linked"); // which name is a link to the other directory, or a file
    QTest::addColumn<QString>("reason");
    QTest::newRow(".patchmorph a link") << ".patchmorph"
                                        << ".patchmorph is a symbolic link, not used";
    QTest::newRow(".patchmorph/runs a link") << ".patchmorph/runs"
                                             << ".patchmorph/runs is a symbolic link, not used";
    QTest::newRow(".patchmorph a file") << "file"
                                        << ".patchmorph exists and is not a directory";
}

// The journals' directory, or the one that holds it, a link to another directory (which holds a
// journal and names of the kind a killed Run leaves): nothing there is removed, read or written,
// and each command says why it cannot use the journals.
void TestExecute::journalsAreNeverReachedThroughALink()
{
    QFETCH(QString, linked);
    QFETCH(QString, reason);
    fx::Dir d;
    QTemporaryDir other;
    d.put("Lead.h5e", fx::familyFile(FileKind::Preset, DeviceVariant::Hd500, 1));
    RunPlan plan = convertAndEdit();
    // A journal of a Run made in another directory, and leftover-like names beside it.
    fx::Dir source;
    source.put("Lead.h5e", fx::familyFile(FileKind::Preset, DeviceVariant::Hd500, 2));
    QVERIFY(execute(plan, source.path()).ok());
    const QString runs = other.filePath("runs");
    QVERIFY(QDir().rename(source.file(".patchmorph/runs"), runs));
    const QStringList leftoverLike{".pm-a1B2c3D4e5F6", ".Lead.h5e.pm-a1B2c3D4"};
    for (const QString &n : leftoverLike) {
        fx::writeFile(other.filePath(n), "x");
        fx::writeFile(runs + "/" + n, "x");
    }
    if (linked == "file") {
        d.put(".patchmorph", "not a directory");
    } else if (linked == ".patchmorph") {
        QVERIFY(QFile::link(other.path(), d.file(".patchmorph")));
    } else {
        QVERIFY(QDir(d.path()).mkdir(".patchmorph"));
        QVERIFY(QFile::link(runs, d.file(".patchmorph/runs")));
    }
    const QStringList otherBefore = entries(other.path()) + entries(runs);

    const RunReport r = execute(plan, d.path());
    QCOMPARE(entries(other.path()) + entries(runs), otherBefore);
    QVERIFY2(fx::failureLines(r).contains(d.file(reason)), qPrintable(fx::failureLines(r)));
    QCOMPARE(r.journalNumber, 0);

    const QList<HistoryEntry> h = history(d.path());
    QCOMPARE(h.size(), 1);
    QVERIFY2(h.first().problem.contains(d.file(reason)), qPrintable(h.first().problem));
    const UndoReport u = undoRun(d.path(), UndoOptions{});
    QVERIFY2(u.report.statusText.contains(d.file(reason)), qPrintable(u.report.statusText));
    QCOMPARE(u.undoneRun, 0);
    QCOMPARE(entries(other.path()) + entries(runs), otherBefore);
}

void TestExecute::backupAsALinkIsNotUsed_data()
{
    QTest::addColumn<bool>("dryRun");
    QTest::newRow("real") << false;
    QTest::newRow("dry run") << true;
}

void TestExecute::backupAsALinkIsNotUsed()
{
    // backup/ a link to another directory that holds a file of the same name: following it would
    // put the copies outside the directory and replace that file.
    QFETCH(bool, dryRun);
    fx::Dir d;
    QTemporaryDir elsewhere;
    fx::writeFile(elsewhere.filePath("Lead.h5e"), "an unrelated file");
    QVERIFY(QFile::link(elsewhere.path(), d.file("backup")));
    const QByteArray lead = fx::familyFile(FileKind::Preset, DeviceVariant::Hd500, 2);
    const QByteArray solo = fx::familyFile(FileKind::Preset, DeviceVariant::Hd500X, 3);
    d.put("Lead.h5e", lead);
    d.put("Solo.5xe", solo);
    RunPlan plan = convertAndEdit();
    plan.dryRun = dryRun;
    const RunReport r = execute(plan, d.path());
    const QString reason = QStringLiteral("backup is a symbolic link, not used");
    QCOMPARE(r.failures, (QList<Failure>{{d.file("Solo.5xe"), reason}, {d.file("Lead.h5e"), reason}}));
    QVERIFY(r.written.isEmpty() && r.backedUp.isEmpty() && r.renamed.isEmpty());
    QCOMPARE(d.get("Lead.h5e"), lead);
    QCOMPARE(d.get("Solo.5xe"), solo);
    QCOMPARE(entries(elsewhere.path()), QStringList{"Lead.h5e"});
    QCOMPARE(fx::readFile(elsewhere.filePath("Lead.h5e")), QByteArray("an unrelated file"));
    QVERIFY(QFileInfo(d.file("backup")).isSymLink());
}

void TestExecute::namesNearTheLimit()
{
    // Names of up to 255 bytes are edited with their backup copies (the temporary names do not
    // grow with them); an HD 300 output whose name would pass the limit is reported, and the Run
    // goes on with the other files.
    fx::Dir d;
    const QString longest = QString(251, QLatin1Char('L')) + QStringLiteral(".h5e");
    const QString near = QString(247, QLatin1Char('N')) + QStringLiteral(".h5e");
    QByteArray record = fx::presetWithoutEffects(DeviceVariant::Hd500, 4, false);
    d.put(longest, record);
    d.put(near, record);
    d.put("Short.h5e", record);
    RunPlan edit = convertAndEdit();
    edit.conversions.clear();
    const RunReport edited = execute(edit, d.path());
    QVERIFY2(edited.failures.isEmpty(), qPrintable(edited.failures.value(0).reason));
    QCOMPARE(edited.backedUp.size(), 3);
    QCOMPARE(std::uint8_t(d.get(longest).at(4128)), std::uint8_t(6));

    RunPlan translate;
    translate.translateToHd300 = true;
    const RunReport r = execute(translate, d.path());
    const QString tooLong = QStringLiteral("name too long for the file system");
    QCOMPARE(r.failures.size(), 2);
    for (const Failure &f : r.failures)
        QCOMPARE(f.reason, tooLong);
    QVERIFY(d.has("Short00000.h3e"));
    QCOMPARE(entries(d.path()).filter(QStringLiteral(".h3e")), QStringList{"Short00000.h3e"});
}

QTEST_APPLESS_MAIN(TestExecute)
#include "tst_execute.moc"
